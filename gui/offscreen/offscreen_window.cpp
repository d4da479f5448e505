/*
 * Replaces a real window with a cairo image in memory and feeds a frame scripted input. The window
 * owns the surface it hands out as back buffer, and pixel and writePng read that same surface, so
 * present has nothing to copy and just counts. The driver calls the frame's platform entry points
 * and then idle, so a click gets one idle after the press and another after the release.
 */
#include "gui/offscreen/offscreen_window.h"

#include "gui/frame.h"

#include <cairo.h>

OffscreenWindow::OffscreenWindow(int width, int height)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height))
{
}

OffscreenWindow::~OffscreenWindow()
{
    cairo_surface_destroy(surface);
}

void OffscreenWindow::present(const std::vector<CRect>& rects)
{
    presented += static_cast<int>(rects.size());
}

void OffscreenWindow::resize(int newWidth, int newHeight)
{
    // The old image is painted at the top left of the new one before it is destroyed; growing
    // leaves the added area black, shrinking cuts the image. A pointer taken earlier from
    // backBuffer is invalid afterwards.
    cairo_surface_t* resized = cairo_image_surface_create(CAIRO_FORMAT_RGB24, newWidth, newHeight);
    cairo_t* cr = cairo_create(resized);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    surface = resized;
}

int OffscreenWindow::width() const
{
    return cairo_image_surface_get_width(surface);
}

int OffscreenWindow::height() const
{
    return cairo_image_surface_get_height(surface);
}

CColor OffscreenWindow::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        return CColor{0, 0, 0, 0};
    }
    // Cairo requires a flush before its memory is read directly. The stride counts bytes, so the
    // row is found with a byte pointer and then read as 32-bit pixels: 0x00102030 gives red 16,
    // green 32, blue 48.
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    return CColor{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 255};
}

bool OffscreenWindow::writePng(const std::string& path) const
{
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

OffscreenDriver::OffscreenDriver(CFrame& frame) : frame(frame) {}

OffscreenWindow& OffscreenDriver::window() const
{
    // The cast is unchecked: the frame must have been opened on an OffscreenWindow.
    return *static_cast<OffscreenWindow*>(frame.getPlatformWindow());
}

void OffscreenDriver::press(CCoord x, CCoord y, int32_t buttons)
{
    // The pointer reaches the point before it is pressed there, as a real one does.
    frame.platformMouseMoved(CPoint(x, y), CButtonState(buttons & (kShift | kControl | kAlt)));
    frame.platformMouseDown(CPoint(x, y), CButtonState(buttons));
    frame.idle();
}

void OffscreenDriver::move(CCoord x, CCoord y, int32_t buttons)
{
    frame.platformMouseMoved(CPoint(x, y), CButtonState(buttons));
    frame.idle();
}

void OffscreenDriver::release(CCoord x, CCoord y, int32_t buttons)
{
    frame.platformMouseUp(CPoint(x, y), CButtonState(buttons));
    frame.idle();
}

void OffscreenDriver::click(CCoord x, CCoord y, int32_t buttons)
{
    press(x, y, buttons);
    release(x, y, buttons);
}

void OffscreenDriver::leave()
{
    frame.platformMouseExited();
    frame.idle();
}

void OffscreenDriver::key(int32_t character, uint8_t virtualKey, uint8_t modifiers)
{
    frame.platformKeyDown(VstKeyCode{character, virtualKey, modifiers});
    frame.idle();
}

void OffscreenDriver::type(const char* text)
{
    for (; *text; ++text) {
        key(static_cast<unsigned char>(*text));
    }
}
