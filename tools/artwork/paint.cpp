/*
 * Supplies the cairo drawing steps that the bitmaps are made of, and saves a finished surface as a
 * numbered PNG. roundedRect only adds a path; recessedPanel and raisedPlate lay several such paths
 * over each other and use up each one with a fill or stroke. The source colour stays set on the
 * context, so each step sets its own before painting.
 */
#include "paint.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void setColour(cairo_t* cr, Rgb colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    // Without a new sub-path cairo would join the first arc to any current point by a line. The
    // arcs run clockwise from the top right, and closing the path draws the top edge.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

void recessedPanel(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill)
{
    // With x 10 and w 100 the light shape spans 9 to 111, the dark one 9 to 110 and the fill 10 to
    // 110, so the light edge shows on the right and the dark one on the left.
    roundedRect(cr, x - 1, y - 1, w + 2, h + 2, radius + 1);
    setColour(cr, rgb(255, 255, 255), 0.10);
    cairo_fill(cr);
    roundedRect(cr, x - 1, y - 1, w + 1, h + 1, radius + 1);
    setColour(cr, rgb(0, 0, 0), 0.55);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, radius);
    setColour(cr, fill);
    cairo_fill(cr);
}

void raisedPlate(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb top, Rgb bottom)
{
    roundedRect(cr, x + 1, y + 2, w, h, radius);
    setColour(cr, rgb(0, 0, 0), 0.45);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, radius);
    fillVertical(cr, y, y + h, top, bottom);
    // Half a unit in, the one-unit stroke covers whole pixels instead of blurring over two.
    roundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
    setColour(cr, rgb(255, 255, 255), 0.12);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void text(cairo_t* cr, const char* line, double cx, double baseline, double size, bool bold, Rgb colour,
          double spacing)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    double width = 0;
    const size_t count = std::strlen(line);
    for (size_t i = 0; i < count; ++i) {
        const char glyph[2] = {line[i], 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph, &extents);
        width += extents.x_advance + (i + 1 < count ? spacing : 0);
    }
    double x = cx - width / 2;
    setColour(cr, colour);
    for (size_t i = 0; i < count; ++i) {
        const char glyph[2] = {line[i], 0};
        cairo_text_extents_t extents;
        cairo_text_extents(cr, glyph, &extents);
        // Only the drawn position is rounded; x keeps its fraction, so rounding errors do not add
        // up along the line.
        cairo_move_to(cr, std::round(x), baseline);
        cairo_show_text(cr, glyph);
        x += extents.x_advance + spacing;
    }
    // Showing text leaves a current point behind, which the next path must not start from.
    cairo_new_path(cr);
}

bool writeResource(cairo_surface_t* surface, const char* folder, int id)
{
    char path[4096];
    std::snprintf(path, sizeof path, "%s/bmp%05d.png", folder, id);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    if (!written) {
        std::fprintf(stderr, "tolvane-artwork: cannot write %s\n", path);
    }
    return written;
}
