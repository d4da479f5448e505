/*
 * Loads numbered PNG images in two steps and paints them through cairo. The constructor for a
 * resource reads just the size from the file's header, and the first getSurface, which draw also
 * calls, decodes the pixels. path and surface carry the state between the two: a path without a
 * surface is still to be decoded, and the path is emptied after the attempt, so a failed decode is
 * not repeated.
 */
#include "gui/bitmap.h"

#include "gui/draw_context.h"

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {
// Created on the first call, so it is ready whatever the order of static initialisation.
std::string& folder()
{
    static std::string path;
    return path;
}
}

namespace toolkit {
void init(const std::string& resourceFolder)
{
    folder() = resourceFolder;
}

void exit()
{
    folder().clear();
}

const std::string& resourceFolder()
{
    return folder();
}
}

CBitmap::CBitmap(const CResourceDescription& resource) : resourceId(resource.id)
{
    char name[32];
    // Ids are padded to five digits: 7 gives bmp00007.png.
    std::snprintf(name, sizeof name, "bmp%05d.png", resource.id);
    path = toolkit::resourceFolder() + "/" + name;
    ReadSize();
}

CBitmap::CBitmap(CCoord width, CCoord height)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)))
{
    this->width = cairo_image_surface_get_width(surface);
    this->height = cairo_image_surface_get_height(surface);
}

CBitmap::~CBitmap()
{
    if (surface) {
        cairo_surface_destroy(surface);
    }
}

// A PNG file starts with its signature and then its header chunk, which gives the size as two
// big-endian 32-bit numbers; the decoder refuses any other start.
void CBitmap::ReadSize()
{
    static constexpr unsigned char kStart[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                                 0,    0,   0,   13,  'I',  'H',  'D', 'R'};
    unsigned char header[24] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    const bool read = file && std::fread(header, 1, sizeof header, file) == sizeof header;
    if (file) {
        std::fclose(file);
    }
    const auto number = [&](int at) {
        // Bytes 0, 0, 1, 44 give 256 + 44 = 300. The width stands at byte 16 of the file, the
        // height at byte 20.
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) |
               uint32_t{header[at + 3]};
    };
    // Sizes beyond what an image surface holds fail like a damaged file.
    constexpr uint32_t kLargest = 32767;
    if (!read || std::memcmp(header, kStart, sizeof kStart) != 0 || number(16) == 0 || number(16) > kLargest ||
        number(20) == 0 || number(20) > kLargest) {
        path.clear();
        return;
    }
    width = static_cast<int>(number(16));
    height = static_cast<int>(number(20));
}

cairo_surface_t* CBitmap::getSurface()
{
    if (!surface && !path.empty()) {
        cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
        // The size must still match the header read earlier, since the file may have been replaced
        // in between; a mismatch counts as a failed decode.
        if (cairo_surface_status(loaded) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(loaded) == width &&
            cairo_image_surface_get_height(loaded) == height) {
            surface = loaded;
        } else {
            cairo_surface_destroy(loaded);
            width = height = 0;
        }
        path.clear();
    }
    return surface;
}

CCoord CBitmap::getWidth() const
{
    return width;
}

CCoord CBitmap::getHeight() const
{
    return height;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!context || !getSurface()) {
        return;
    }
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    // The image is shifted so that its pixel at offset lands on the rect's corner: with left 10
    // and offset.x 40, its origin lies at -30.
    cairo_set_source_surface(cr, surface, rect.left - offset.x, rect.top - offset.y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}
