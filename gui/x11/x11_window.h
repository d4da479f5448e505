// The frame's window on X11: a child of the host's window on a display connection of its own, drawn
// from a back buffer so that redraws never flicker. Events are read only when the frame asks (on the
// host's idle); only the open, the close and a change of the keyboard focus wait for the server. X
// errors of the window's own connection are handled here for its whole life. GUI thread only.
#pragma once

#include "gui/platform_window.h"

#include <cstdint>
#include <memory>

typedef struct _XDisplay Display;

class X11Window : public IPlatformWindow {
public:
    // parent 0 makes a top-level window. Null when no display can be opened.
    static std::unique_ptr<X11Window> create(uintptr_t parent, int width, int height);
    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    void processEvents(CFrame& frame) override;
    cairo_surface_t* backBuffer() override { return back; }
    void present(const std::vector<CRect>& rects) override;
    void resize(int width, int height) override;
    void setCursor(CCursorType cursor) override;
    void setKeyboardFocus(bool take) override;
    // The server destroyed the window (with the host's window that held it).
    bool isDestroyed() const { return destroyed; }

    unsigned long windowId() const { return window; }
    Display* display() const { return connection; }

private:
    X11Window(Display* display, unsigned long window, int width, int height);
    // Hands the keyboard back to the window that had it; false when that window cannot take it.
    bool giveBackTo(unsigned long previous);

    Display* connection;
    unsigned long window;
    unsigned long handCursor = 0;
    unsigned long colormap = 0;
    void* gc = nullptr;
    cairo_surface_t* back = nullptr;
    unsigned long focusBefore = 0;
    int width;
    int height;
    bool destroyed = false;
    bool hasKeyboard = false;
};
