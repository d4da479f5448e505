// The frame drawn into an image in memory: events are injected by the caller, the image can be
// read pixel by pixel or written as PNG. Used by tests, the gallery and benchmarks. GUI thread only.
#pragma once

#include "gui/platform_window.h"

#include <string>

class OffscreenWindow : public IPlatformWindow {
public:
    OffscreenWindow(int width, int height);
    ~OffscreenWindow() override;
    OffscreenWindow(const OffscreenWindow&) = delete;
    OffscreenWindow& operator=(const OffscreenWindow&) = delete;

    void processEvents(CFrame&) override {}
    cairo_surface_t* backBuffer() override { return surface; }
    void present(const std::vector<CRect>& rects) override;
    void resize(int width, int height) override;
    void setCursor(CCursorType newCursor) override { cursor = newCursor; }

    CCursorType getCursor() const { return cursor; }
    // The colour at a pixel of the last drawing; transparent black outside the image.
    CColor pixel(int x, int y) const;
    bool writePng(const std::string& path) const;
    int width() const;
    int height() const;
    // How many rectangles have been shown since the window opened.
    int presentedCount() const { return presented; }

private:
    cairo_surface_t* surface = nullptr;
    CCursorType cursor = kCursorDefault;
    int presented = 0;
};

// Injected input for a frame opened offscreen, in frame coordinates. Each call is followed by the
// frame's idle, as the host's next idle would, so the drawing is up to date afterwards.
class OffscreenDriver {
public:
    explicit OffscreenDriver(CFrame& frame);

    OffscreenWindow& window() const;
    void click(CCoord x, CCoord y, int32_t buttons = kLButton);
    void press(CCoord x, CCoord y, int32_t buttons = kLButton);
    void move(CCoord x, CCoord y, int32_t buttons = 0);
    void release(CCoord x, CCoord y, int32_t buttons = kLButton);
    void leave();
    // A key with its character (0 for none) and virtual key (0 for none).
    void key(int32_t character, uint8_t virtualKey = 0, uint8_t modifiers = 0);
    void type(const char* text);
    CColor pixel(int x, int y) const { return window().pixel(x, y); }

private:
    CFrame& frame;
};
