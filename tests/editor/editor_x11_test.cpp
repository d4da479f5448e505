// The editor in a real window under a virtual X server, opened by the host's editor opcode in a
// window of the host's, and used with real input events (XTest, through xdotool).
#include "controls/menus.h"
#include "editor_fixture.h"
#include "editor/layout.h"
#include "tests/support/virtual_display.h"

#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {
// The process-wide handler as the host installs it: the test's own reads may fail harmlessly, but
// an error of any other connection reaching it is one the editor left unhandled.
Display* hostDisplay = nullptr;
int foreignErrors = 0;
int HostErrorHandler(Display* display, XErrorEvent*)
{
    foreignErrors += display != hostDisplay;
    return 0;
}

// Runs xdotool with the arguments and waits for it; true when it succeeded.
bool Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChooserProcess tool;
    if (!tool.start(argv)) {
        return false;
    }
    for (int i = 0; i < 500 && !tool.poll(); ++i) {
        usleep(10000);
    }
    return tool.exitStatus() == 0;
}
}  // namespace

class EditorX11Test : public EditorTest {
protected:
    void SetUp() override
    {
        if (!display.start()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        }
        if (!ChooserProcess::installed("xdotool")) {
            GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
        }
        EditorTest::SetUp();
        CFrame::setDefaultPlatform(PlatformType::kX11Window);
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        hostDisplay = host;
        foreignErrors = 0;
        XSetErrorHandler(HostErrorHandler);
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(host, parent);
        XSync(host, False);
    }
    void TearDown() override
    {
        if (!host) {
            return;
        }
        EditorTest::TearDown();
        if (parent) {
            XDestroyWindow(host, parent);
        }
        XCloseDisplay(host);
    }
    void openInParent()
    {
        ASSERT_EQ(call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        for (int i = 0; i < 20; ++i) {
            idle();
            usleep(2000);
        }
    }
    // Idles as a host does until the condition holds or a second has passed.
    template <class Condition>
    bool idleUntil(Condition condition)
    {
        for (int i = 0; i < 200 && !condition(); ++i) {
            idle();
            usleep(5000);
        }
        return condition();
    }
    // A real click at a point of the parent window.
    void click(int x, int y)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(parent), std::to_string(x), std::to_string(y),
                             "click", "1"}));
    }

    VirtualDisplay display;
    Display* host = nullptr;
    Window parent = 0;
};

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
