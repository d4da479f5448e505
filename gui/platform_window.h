// What a frame needs from the window system: a surface to draw into and the events of the window.
// The X11 window and the offscreen image implement it. GUI thread only.
#pragma once

#include "gui/events.h"
#include "gui/geometry.h"

#include <vector>

typedef struct _cairo_surface cairo_surface_t;
class CFrame;

class IPlatformWindow {
public:
    virtual ~IPlatformWindow() = default;
    // Reads what happened to the window and passes it to the frame's platform entry points.
    virtual void processEvents(CFrame& frame) = 0;
    // The back buffer the frame draws into; it has the frame's size.
    virtual cairo_surface_t* backBuffer() = 0;
    // Shows the given parts of the back buffer.
    virtual void present(const std::vector<CRect>& rects) = 0;
    virtual void resize(int width, int height) = 0;
    virtual void setCursor(CCursorType cursor) = 0;
    // Takes the keyboard from the host while a view that types is open (true), gives it back after.
    virtual void setKeyboardFocus(bool) {}
};
