// The editor in a real window under a virtual X server, opened by the host's editor opcode in a
// window of the host's, and used with real input events (XTest, through xdotool).
#include "controls/menus.h"
#include "editor/layout.h"
#include "editor_x11_fixture.h"

TEST_F(EditorX11Test, AMenuIsChosenAndANameTypedByRealInput)
{
    openInParent();
    // The "Window Size" menu: a click on its title, then one on "Large" in the list below it.
    const CRect title = kTopMenus[3].Rect;
    click(static_cast<int>(title.left + 10), 6);
    ASSERT_TRUE(idleUntil([&] { return editor().getFrame()->getOverlay() != nullptr; }));
    click(static_cast<int>(title.left + 20), static_cast<int>(title.bottom + 3 + 14 + 7));
    ASSERT_TRUE(idleUntil([&] { return state().WindowSize == 1; }));
    EXPECT_EQ(editor().getFrame()->getSize(), LayoutFor(1).Window);
    Lines lines = heard();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "size 780x588"), lines.end());

    // Back to "Small" by pressing on the title, dragging down to the entry and releasing there.
    const std::string window = std::to_string(parent);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(int(title.left) + 10), "6", "mousedown", "1"}));
    ASSERT_TRUE(idleUntil([&] { return editor().getFrame()->getOverlay() != nullptr; }));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(int(title.left) + 20),
                         std::to_string(int(title.bottom) + 3 + 7), "mouseup", "1"}));
    ASSERT_TRUE(idleUntil([&] { return state().WindowSize == 0; }));
    EXPECT_EQ(editor().getFrame()->getSize(), LayoutFor(0).Window);

    // The pattern name field opened for typing takes the keyboard; keys typed replace its text.
    PopupNameEdit* field = editor().PatternNameEdit;
    field->setText("Groove");
    field->setVisible(true);
    field->popup();
    idle();
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", "Fill 2"}));
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(idleUntil([&] { return !field->isEditing(); }));
    EXPECT_STREQ(field->getText(), "Fill 2");
    close();
}

TEST_F(EditorX11Test, AHostThatDestroysItsWindowBeforeClosingTheEditorLivesOn)
{
    openInParent();
    XDestroyWindow(host, parent);
    XSync(host, False);
    parent = 0;
    editor().getFrame()->setDirty(true);
    idle();
    close();
    // And the editor opens again in a new window.
    parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(host, parent);
    XSync(host, False);
    openInParent();
    EXPECT_NE(editor().getFrame(), nullptr);
    close();
    EXPECT_EQ(foreignErrors, 0);
}

TEST_F(EditorX11Test, TwoHundredOpenAndCloseCyclesLeaveNothingBehind)
{
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1) << i;
        idle();
        call(effEditClose);
    }
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(host, parent, &root, &parentOfParent, &children, &count);
    if (children) {
        XFree(children);
    }
    EXPECT_EQ(count, 0u);
}
