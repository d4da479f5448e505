#include "gui/bitmap.h"

#include "gui/draw_context.h"

#include <cairo.h>

#include <cstdio>

namespace {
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
    std::snprintf(name, sizeof name, "bmp%05d.png", resource.id);
    const std::string path = toolkit::resourceFolder() + "/" + name;
    cairo_surface_t* loaded = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(loaded) == CAIRO_STATUS_SUCCESS) {
        surface = loaded;
    } else {
        cairo_surface_destroy(loaded);
    }
}

CBitmap::CBitmap(CCoord width, CCoord height)
    : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)))
{
}

CBitmap::~CBitmap()
{
    if (surface) {
        cairo_surface_destroy(surface);
    }
}

CCoord CBitmap::getWidth() const
{
    return surface ? cairo_image_surface_get_width(surface) : 0;
}

CCoord CBitmap::getHeight() const
{
    return surface ? cairo_image_surface_get_height(surface) : 0;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (!surface || !context) {
        return;
    }
    cairo_t* cr = context->getCairo();
    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    cairo_set_source_surface(cr, surface, rect.left - offset.x, rect.top - offset.y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}
