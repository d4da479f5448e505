// The real window under a virtual X server: opened through the binary interface in a window made
// as a host would make it, drawn, idled, closed and reopened.
#include "tests/support/virtual_display.h"
#include "test_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {
// Lists the direct children from the bottom of the stack to the top, so an editor opened earlier
// comes first. If the query fails, count stays 0 and the list is empty.
std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    std::vector<Window> list(children, children + count);
    if (children) {
        XFree(children);
    }
    return list;
}

// Sends the press and release straight to the target, so the pointer does not move and x and y are
// relative to that window. The sync returns once the server has handled both, but the plug-in
// reads them only when it is next idled.
void sendClick(Display* display, Window target, int x, int y)
{
    XEvent event{};
    event.xbutton.display = display;
    event.xbutton.window = target;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.type = ButtonPress;
    XSendEvent(display, target, False, ButtonPressMask, &event);
    event.xbutton.type = ButtonRelease;
    XSendEvent(display, target, False, ButtonReleaseMask, &event);
    XSync(display, False);
}

Window focusOf(Display* display)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// The test's own reads may meet a window that is gone: the error fails only that read.
int ignoreHostError(Display*, XErrorEvent*)
{
    return 0;
}

// An Xlib error handler takes no user data, so the count has to be a global; the test that uses it
// sets it to 0 first.
int hostErrors = 0;
int countHostError(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// Returns the pixel's low 24 bits, so pure blue reads as 0x0000ff whatever the unused top byte
// holds. A failed read gives 0, the same as black.
unsigned long pixelOf(Display* display, Window window, int x, int y)
{
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) {
        return 0;
    }
    const unsigned long value = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return value & 0xffffff;
}
}

class X11SmokeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.start()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the real-window test is skipped";
        }
        // A null name means the display in the DISPLAY variable, so the virtual server has to be
        // running before this.
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        // Xlib's default handler would end the whole process on the first error.
        XSetErrorHandler(ignoreHostError);
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(host, parent);
        // Xlib buffers requests, so without the sync the plug-in could be given the id of a window
        // the server has not made yet.
        XSync(host, False);
        // The journal is shared by the whole process, and entries left by an earlier test would
        // end the waits for two entries too soon.
        hostJournal().clear();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped or failed, and then there may be no connection to
        // close.
        if (host) {
            XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }

    // Idles like a host until the window shows the editor's drawing.
    void idleUntilDrawn(TestEffect& effect, Window child)
    {
        // The point (150, 150) lies outside the button and the field, so it turns blue once the
        // background is drawn. The loop gives up without a failure after 200 rounds of 5 ms, about
        // a second, so a test that depends on the drawing has to check it.
        for (int i = 0; i < 200 && pixelOf(host, child, 150, 150) != 0x0000ff; ++i) {
            effect.call(effEditIdle);
            usleep(5000);
        }
    }

    VirtualDisplay display;
    Display* host = nullptr;
    Window parent = 0;
};

TEST_F(X11SmokeTest, EditorOpensAsChildDrawsAndClosesRepeatedly)
{
    TestEffect effect;
    // Repeated rounds on one effect show that a close leaves nothing behind that would spoil the
    // next open.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(effect.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        XSync(host, False);
        const std::vector<Window> children = childrenOf(host, parent);
        ASSERT_EQ(children.size(), 1u);
        idleUntilDrawn(effect, children[0]);
        EXPECT_EQ(pixelOf(host, children[0], 150, 150), 0x0000ffu);
        effect.call(effEditClose);
        XSync(host, False);
        EXPECT_TRUE(childrenOf(host, parent).empty());
    }
}

TEST_F(X11SmokeTest, AParentThatDoesNotExistFailsTheOpenAndNothingElse)
{
    TestEffect effect;
    EXPECT_EQ(effect.call(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x7ffffff})), 0);
    // Idle and close must cope with an editor whose open failed, and the same effect must still
    // open in a real parent afterwards.
    effect.call(effEditIdle);
    effect.call(effEditClose);
    ASSERT_EQ(effect.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    effect.call(effEditClose);
}

TEST_F(X11SmokeTest, EventsAreReadOnIdleAndSeveralInstancesLiveTogether)
{
    TestEffect first;
    TestEffect second;
    first.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    second.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    XSync(host, False);
    const std::vector<Window> children = childrenOf(host, parent);
    ASSERT_EQ(children.size(), 2u);
    idleUntilDrawn(first, children[0]);
    idleUntilDrawn(second, children[1]);

    // A press and release on the first editor's button, as the server would deliver them.
    const Window target = children[0];
    sendClick(host, target, 20, 20);
    // Both instances are idled, yet only one begin and one end may appear, so the click must not
    // reach the second editor.
    for (int i = 0; i < 100 && hostJournal().size() < 2; ++i) {
        first.call(effEditIdle);
        second.call(effEditIdle);
        usleep(5000);
    }
    EXPECT_EQ(hostJournal(), (std::vector<std::string>{"begin 5", "end 5"}));

    // A click on the text field, then keys typed into the window.
    sendClick(host, target, 50, 70);
    for (const KeySym symbol : {KeySym(XK_exclam), KeySym(XK_Return)}) {
        XEvent key{};
        key.xkey.type = KeyPress;
        key.xkey.display = host;
        key.xkey.window = target;
        key.xkey.keycode = XKeysymToKeycode(host, symbol);
        // A keycode names a key and not a character, so the exclamation mark needs Shift in the
        // state.
        key.xkey.state = symbol == XK_exclam ? ShiftMask : 0;
        key.xkey.same_screen = True;
        XSendEvent(host, target, False, KeyPressMask, &key);
    }
    XSync(host, False);
    TestEditor* editor = first.testEditor();
    // getText() stays at name until Return commits the edit, so the loop ends only when both keys
    // have been read.
    for (int i = 0; i < 100 && std::string(editor->field->getText()) == "name"; ++i) {
        first.call(effEditIdle);
        usleep(5000);
    }
    // The field opened with its text selected, so the key replaced it.
    EXPECT_STREQ(editor->field->getText(), "!");
    EXPECT_FALSE(editor->field->isEditing());
    first.call(effEditClose);
    second.call(effEditClose);
}

TEST_F(X11SmokeTest, TheKeyboardIsTakenOnlyWhileATextFieldIsOpen)
{
    TestEffect effect;
    // The parent holds the keyboard from the start, so the checks below can tell whether the
    // editor took it and gave it back. X accepts only a viewable window here, which the map and
    // sync in SetUp provide.
    XSetInputFocus(host, parent, RevertToParent, CurrentTime);
    effect.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    XSync(host, False);
    const Window child = childrenOf(host, parent).at(0);
    idleUntilDrawn(effect, child);
    TestEditor* editor = effect.testEditor();

    sendClick(host, child, 20, 20);
    for (int i = 0; i < 100 && hostJournal().size() < 2; ++i) {
        effect.call(effEditIdle);
        usleep(5000);
    }
    EXPECT_EQ(focusOf(host), parent) << "a click on a button took the host's keyboard";

    sendClick(host, child, 50, 70);
    for (int i = 0; i < 100 && !editor->field->isEditing(); ++i) {
        effect.call(effEditIdle);
        usleep(5000);
    }
    ASSERT_TRUE(editor->field->isEditing());
    EXPECT_EQ(focusOf(host), child);
    // The virtual key travels in the value argument; index would hold a character.
    effect.call(effEditKeyDown, 0, VKEY_RETURN);
    effect.call(effEditIdle);
    EXPECT_FALSE(editor->field->isEditing());
    EXPECT_EQ(focusOf(host), parent);
    effect.call(effEditClose);
}

TEST_F(X11SmokeTest, TheKeyboardLeavesAClosedFieldEvenWhenItsFormerHolderIsGone)
{
    TestEffect effect;
    const Window other = XCreateSimpleWindow(host, DefaultRootWindow(host), 500, 0, 100, 100, 0, 0, 0);
    XMapWindow(host, other);
    XSetInputFocus(host, other, RevertToParent, CurrentTime);
    effect.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    XSync(host, False);
    const Window child = childrenOf(host, parent).at(0);
    idleUntilDrawn(effect, child);
    TestEditor* editor = effect.testEditor();
    sendClick(host, child, 50, 70);
    for (int i = 0; i < 100 && !editor->field->isEditing(); ++i) {
        effect.call(effEditIdle);
        usleep(5000);
    }
    ASSERT_TRUE(editor->field->isEditing());
    // The window that had the keyboard goes while the field is open, so the focus cannot be handed
    // back to it.
    XDestroyWindow(host, other);
    XSync(host, False);
    effect.call(effEditKeyDown, 0, VKEY_RETURN);
    EXPECT_FALSE(editor->field->isEditing());
    // PointerRoot is X's setting in which keys go to whatever window is under the pointer.
    EXPECT_EQ(focusOf(host), Window(PointerRoot));
    effect.call(effEditClose);
}

TEST_F(X11SmokeTest, AHostThatDestroysItsWindowFirstLivesOnAndKeepsItsErrorHandler)
{
    TestEffect effect;
    hostErrors = 0;
    // Counting takes the place of ignoring, so an X error that reaches the host's handler during
    // the plug-in's calls shows up.
    const XErrorHandler before = XSetErrorHandler(countHostError);
    effect.call(effEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    XSync(host, False);
    idleUntilDrawn(effect, childrenOf(host, parent).at(0));
    // Destroying the parent destroys the editor's child window with it.
    XDestroyWindow(host, parent);
    XSync(host, False);
    // TearDown destroys parent, so it needs a window that exists.
    parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 10, 10, 0, 0, 0);
    // Idles, a redraw and the close all meet a window that is gone.
    effect.testEditor()->getFrame()->setDirty(true);
    effect.call(effEditIdle);
    effect.call(effEditClose);
    // XSetErrorHandler returns the handler it replaces, so this both restores the old one and
    // shows that the plug-in left the host's in place.
    EXPECT_EQ(XSetErrorHandler(before), countHostError);
    EXPECT_EQ(hostErrors, 0);

    // The host's own errors still reach its handler.
    XSetErrorHandler(countHostError);
    // No window has this id, so the server answers with an error. Errors arrive later than the
    // call, and the sync makes sure it is counted before the handler changes.
    XMapWindow(host, 0x7ffffff);
    XSync(host, False);
    XSetErrorHandler(before);
    EXPECT_EQ(hostErrors, 1);
}
