// The editor in a real window under a virtual X server, opened by the host's editor opcode in a
// window of the host's, and driven with real input events (XTest, through xdotool).
#pragma once

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/chooser_process.h"
#include "tests/support/xdotool.h"
#include "tests/support/virtual_display.h"

#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

// The process-wide handler as the host installs it: the test's own reads may fail harmlessly, but
// an error of any other connection reaching it is one the editor left unhandled.
inline Display* hostDisplay = nullptr;
inline int foreignErrors = 0;
inline int HostErrorHandler(Display* display, XErrorEvent*)
{
    foreignErrors += display != hostDisplay;
    return 0;
}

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
