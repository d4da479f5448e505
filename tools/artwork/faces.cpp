/*
 * Draws the movable parts of the controls, a knob face, a fader cap and a shuffle thumb, each as a
 * bitmap of the size asked for. The three functions share one course: newFace makes the surface,
 * shapes are painted from back to front, and finish writes the result and frees the cairo objects.
 * The return value is that of writeResource.
 */
#include "artwork.h"
#include "paint.h"

#include <cmath>

namespace {
cairo_surface_t* newFace(int width, int height)
{
    // With an alpha channel and transparent at first, so whatever the shapes leave uncovered stays
    // see-through.
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

bool finish(cairo_surface_t* surface, cairo_t* cr, const char* folder, int id)
{
    // Takes over both objects: the caller may use neither afterwards, whether or not the write
    // succeeds.
    cairo_destroy(cr);
    const bool ok = writeResource(surface, folder, id);
    cairo_surface_destroy(surface);
    return ok;
}
}

// A knob on the grey control face: a dark skirt with scale marks over the indicator's travel and a
// light cap on which the dark indicator line shows. The pivot sits at 55 % of the height.
bool drawKnobFace(const char* folder, int id, int width, int height)
{
    cairo_surface_t* surface = newFace(width, height);
    cairo_t* cr = cairo_create(surface);
    const double cx = width / 2.0;
    const double cy = height * 0.55;
    const double reach = width / 2.0 - 3;
    // The largest radius that fits both sideways and below the pivot. For 40 by 40 the pivot is at
    // y 22 and the skirt is min(19.5, 17.5) = 17.5.
    const double skirt = std::min(width / 2.0 - 0.5, height - cy - 0.5);

    // Scale marks from -135° to +135°, just outside the skirt where there is room.
    cairo_set_line_width(cr, 1);
    // Eleven marks 27 degrees apart; the sixth, at 0 degrees, points straight up. They gather in
    // one path, stroked once after the loop.
    for (int i = 0; i <= 10; ++i) {
        const double angle = (-135 + 27 * i) * M_PI / 180;
        const double inner = skirt - 1.5;
        const double outer = skirt + 0.5;
        cairo_move_to(cr, cx + std::sin(angle) * inner, cy - std::cos(angle) * inner);
        cairo_line_to(cr, cx + std::sin(angle) * outer, cy - std::cos(angle) * outer);
    }
    setColour(cr, rgb(210, 210, 210), 0.8);
    cairo_stroke(cr);

    // Skirt: dark, lit from above.
    cairo_arc(cr, cx, cy + 0.8, skirt - 1, 0, 2 * M_PI);
    setColour(cr, rgb(0, 0, 0), 0.5);
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - skirt, 0, cy + skirt);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.33, 0.33, 0.35);
    cairo_pattern_add_color_stop_rgb(body, 1, 0.12, 0.12, 0.13);
    // Ends at the radius where the scale marks begin, so the body does not paint over them.
    cairo_arc(cr, cx, cy, skirt - 1.5, 0, 2 * M_PI);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this releases just the one made here.
    cairo_pattern_destroy(body);

    // Cap: brushed light grey reaching the indicator's tip.
    const double cap = std::min(reach + 0.5, skirt - 2.5);
    // The bright spot sits up and to the left of the centre but wholly inside the cap, so the
    // gradient covers all of it.
    cairo_pattern_t* shine = cairo_pattern_create_radial(cx - cap * 0.35, cy - cap * 0.45, cap * 0.1, cx, cy, cap);
    cairo_pattern_add_color_stop_rgb(shine, 0, 0.97, 0.97, 0.96);
    cairo_pattern_add_color_stop_rgb(shine, 0.6, 0.80, 0.80, 0.79);
    cairo_pattern_add_color_stop_rgb(shine, 1, 0.62, 0.62, 0.61);
    cairo_arc(cr, cx, cy, cap, 0, 2 * M_PI);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    // Half a pixel inside the edge, so that the stroke of width 1 does not reach past the cap.
    cairo_arc(cr, cx, cy, cap - 0.5, 0, 2 * M_PI);
    setColour(cr, rgb(255, 255, 255), 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return finish(surface, cr, folder, id);
}

// A fader cap: a metal block with grip grooves and a bright centre line marking the value.
bool drawFaderCap(const char* folder, int id, int width, int height)
{
    cairo_surface_t* surface = newFace(width, height);
    cairo_t* cr = cairo_create(surface);
    // At most 3, and less on a low cap: a height of 8 gives 2.
    const double radius = std::min(3.0, height / 4.0);
    // The inset of half a pixel keeps the whole outline within the bitmap and sharp on its
    // straight edges.
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, radius);
    cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(metal, 0, 0.86, 0.86, 0.88);
    cairo_pattern_add_color_stop_rgb(metal, 0.45, 0.62, 0.62, 0.66);
    cairo_pattern_add_color_stop_rgb(metal, 0.55, 0.50, 0.50, 0.55);
    cairo_pattern_add_color_stop_rgb(metal, 1, 0.72, 0.72, 0.76);
    cairo_set_source(cr, metal);
    // Keeps the path, which the outline below strokes; a plain fill would leave nothing to stroke.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(metal);
    setColour(cr, rgb(20, 20, 30));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // A square cap counts as vertical and gets no grooves.
    const bool horizontal = width > height;
    cairo_set_line_width(cr, 1);
    if (horizontal) {
        // Grooves come in mirrored pairs and stop short of the centre line. A width of 30 gives x
        // 4.5, 7.5 and 10.5, with partners at 25.5, 22.5 and 19.5.
        for (double x = 4.5; x < width / 2.0 - 3; x += 3) {
            cairo_move_to(cr, x, 3);
            cairo_line_to(cr, x, height - 3);
            cairo_move_to(cr, width - x, 3);
            cairo_line_to(cr, width - x, height - 3);
        }
        setColour(cr, rgb(60, 60, 70), 0.6);
        // Strokes the grooves now, so that the white set further down colours the centre line
        // alone.
        cairo_stroke(cr);
        cairo_move_to(cr, width / 2.0, 2);
        cairo_line_to(cr, width / 2.0, height - 2);
    } else {
        // On the middle of a pixel row for odd and even heights: 12 and 13 both give 6.5.
        const double mid = std::floor(height / 2.0) + 0.5;
        cairo_move_to(cr, 2, mid);
        cairo_line_to(cr, width - 2, mid);
    }
    setColour(cr, rgb(255, 255, 255));
    cairo_set_line_width(cr, horizontal ? 2 : 1);
    cairo_stroke(cr);
    return finish(surface, cr, folder, id);
}

// The shuffle thumb: a slim amber marker.
bool drawShuffleThumb(const char* folder, int id, int width, int height)
{
    cairo_surface_t* surface = newFace(width, height);
    cairo_t* cr = cairo_create(surface);
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 2);
    // Shades from left to right, unlike the fader cap's gradient, which runs downwards.
    cairo_pattern_t* amber = cairo_pattern_create_linear(0, 0, width, 0);
    cairo_pattern_add_color_stop_rgb(amber, 0, 0.95, 0.80, 0.45);
    cairo_pattern_add_color_stop_rgb(amber, 1, 0.70, 0.52, 0.20);
    cairo_set_source(cr, amber);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(amber);
    setColour(cr, rgb(40, 25, 5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Uses the line width of 1 set for the outline; an odd width such as 9 puts the marker on a
    // pixel centre, at 4.5.
    cairo_move_to(cr, width / 2.0, 3);
    cairo_line_to(cr, width / 2.0, height - 3);
    setColour(cr, rgb(255, 245, 220));
    cairo_stroke(cr);
    return finish(surface, cr, folder, id);
}
