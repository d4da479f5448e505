/*
 * Holds the two window layouts and paints the window background for either of them. drawBackground
 * works from back to front on one cairo surface: base gradient and grain, header, sunk wells,
 * raised plates, the columns on the sound plate and the logo last. Later shapes cover earlier
 * ones, so the order matters. Positions come from the Layout, and a control moved there takes its
 * panel along.
 */
#include "artwork.h"
#include "paint.h"

#include <cmath>
#include <cstdint>

const Layout& smallLayout()
{
    // Built on the first call and kept, so the returned reference stays valid. The values are
    // matched to Layout by position: a field added or moved there must be added or moved here too.
    // The columns count from the pane's corner: the third ends at 168 + 217 = 385, just above the
    // logo at 386.
    static const Layout layout{620, 468,
                               {54, 25, 569, 137},
                               {6, 167, 66, 437},
                               62,
                               {50, 444, 570, 464},
                               {317, 5, 565, 21},
                               {11, 25, 42, 140},
                               {578, 8, 609, 140},
                               {58, 138, 250, 152},
                               {368, 139, 564, 152},
                               {264, 168, 612, 436},
                               {498, 386, 610, 434},
                               {{5, 20, 116, 264}, {117, 20, 232, 264}, {233, 4, 344, 217}}};
    return layout;
}

const Layout& largeLayout()
{
    // The same fit as in the small layout: the third column ends at 211 + 275 = 486, above the
    // logo at 488.
    static const Layout layout{780, 588,
                               {54, 25, 726, 178},
                               {6, 207, 80, 557},
                               78,
                               {50, 564, 730, 584},
                               {477, 5, 722, 21},
                               {11, 25, 42, 180},
                               {738, 8, 769, 180},
                               {58, 179, 250, 193},
                               {528, 179, 724, 193},
                               {328, 211, 772, 556},
                               {628, 488, 765, 552},
                               {{5, 20, 148, 341}, {149, 20, 296, 341}, {297, 4, 440, 275}}};
    return layout;
}

namespace {
const Rgb kLegend = rgb(171, 155, 129);
const Rgb kWell = rgb(12, 11, 24);

// Fine horizontal grain, the same on every build.
void brushedGrain(cairo_t* cr, int width, int height)
{
    // The fixed seed is what makes the grain repeat.
    uint32_t seed = 12345;
    cairo_set_line_width(cr, 1);
    for (int y = 0; y < height; ++y) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The top eight bits
        // give a shade from 0 to 1.
        seed = seed * 1664525u + 1013904223u;
        const double shade = (seed >> 24) / 255.0;
        // Half a pixel down, so that the line of width 1 fills one pixel row instead of blurring
        // over two.
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, width, y + 0.5);
        // Opacity stays between 0.018 and 0.028, strongest for shades near 0 or 1.
        setColour(cr, shade > 0.5 ? rgb(255, 255, 255) : rgb(0, 0, 0), 0.018 + 0.02 * std::fabs(shade - 0.5));
        cairo_stroke(cr);
    }
}

void well(cairo_t* cr, const Box& box, double margin, double radius = 3)
{
    // The margin is added on all four sides, so the size grows by twice as much: the small
    // layout's topControls, 248 by 16, become 252 by 20 with a margin of 2.
    recessedPanel(cr, box.left - margin, box.top - margin, box.width() + 2 * margin, box.height() + 2 * margin,
                  radius, kWell);
}

void legend(cairo_t* cr, const char* line, double cx, double baseline)
{
    text(cr, line, cx, baseline, 8, true, kLegend, 1.5);
}

// The product's mark: a ring of sixteen steps, four lit in the sounds' colours, and the name.
void logo(cairo_t* cr, const Box& area)
{
    const double size = area.height() * 0.72;
    const double cx = area.left + size / 2 + 3;
    const double cy = area.top + area.height() / 2;
    const double ring = size / 2;
    cairo_arc(cr, cx, cy, ring, 0, 2 * M_PI);
    setColour(cr, rgb(8, 6, 20));
    cairo_fill(cr);
    const Rgb lit[4] = {rgb(0, 220, 0), rgb(200, 200, 0), rgb(255, 0, 0), rgb(0, 90, 255)};
    for (int step = 0; step < 16; ++step) {
        const double angle = step * M_PI / 8;
        // Step 0 is at the top and the steps run clockwise; the cosine is subtracted because y
        // grows downwards. Steps 0, 4, 8 and 12 are lit, at the top, right, bottom and left.
        const double x = cx + std::sin(angle) * ring * 0.72;
        const double y = cy - std::cos(angle) * ring * 0.72;
        cairo_arc(cr, x, y, ring * 0.11, 0, 2 * M_PI);
        if (step % 4 == 0) {
            setColour(cr, lit[step / 4]);
        } else {
            setColour(cr, rgb(70, 68, 96));
        }
        // Filling also clears the path, so the next arc is not joined to this dot by a line.
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, ring * 0.3, 0, 2 * M_PI);
    setColour(cr, rgb(208, 190, 145));
    cairo_fill(cr);

    const double textLeft = cx + ring + 5;
    const double textCentre = (textLeft + area.right - 2) / 2;
    // The smaller of a height limit and a width limit. In the small layout they are 17.28 and
    // about 12.04, so the width decides.
    const double nameSize = std::min(area.height() * 0.36, (area.right - 2 - textLeft) / 5.6);
    text(cr, "TOLVANE", textCentre, cy + nameSize * 0.25, nameSize, true, rgb(208, 190, 145), 1);
    text(cr, "DRUM MACHINE", textCentre, cy + nameSize * 0.25 + area.height() * 0.28, area.height() * 0.15, false,
         kLegend, 1.2);
}
}

bool drawBackground(const char* folder, int id, const Layout& layout)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    cairo_t* cr = cairo_create(surface);

    cairo_rectangle(cr, 0, 0, layout.width, layout.height);
    fillVertical(cr, 0, layout.height, rgb(46, 44, 66), rgb(20, 19, 33));
    brushedGrain(cr, layout.width, layout.height);

    // Header with the menus and the tempo controls.
    cairo_rectangle(cr, 0, 0, layout.width, 24);
    fillVertical(cr, 0, 24, rgb(24, 23, 38), rgb(14, 13, 24));
    cairo_rectangle(cr, 0, 24, layout.width, 1);
    setColour(cr, rgb(255, 255, 255), 0.08);
    cairo_fill(cr);
    // Fixed coordinates, the same for both layouts.
    well(cr, Box{0, 0, 260, 12}, 0, 0);
    well(cr, layout.topControls, 2);

    well(cr, layout.pattern, 3);
    well(cr, layout.inLevel, 2);
    well(cr, layout.outLevel, 2);
    well(cr, layout.shuffleRow, 2);
    well(cr, layout.patternRow, 2);
    well(cr, layout.mix, 2);

    // Mixer: one plate behind the four strips, named above them.
    const Box strips{layout.firstStrip.left, layout.firstStrip.top, layout.firstStrip.right + 3 * layout.stripStep,
                     layout.firstStrip.bottom};
    // The box behind the strips ends at the right edge of the fourth one, 66 + 3 * 62 = 252 in the
    // small layout; the plate reaches 3 pixels further on each side.
    raisedPlate(cr, strips.left - 3, strips.top - 3, strips.width() + 6, strips.height() + 6, 4, rgb(52, 52, 60),
                rgb(34, 34, 42));
    legend(cr, "M I X E R", strips.left + strips.width() / 2, strips.top - 6);

    // Sound pane: a plate with a sunk column for each group of settings, and the logo below the
    // oscillator column.
    const Box& pane = layout.pane;
    // Starts 16 pixels below the pane's top and gives up the same height, so the bottom edge stays
    // on the pane's.
    raisedPlate(cr, pane.left, pane.top + 16, pane.width(), pane.height() - 16, 4, rgb(60, 60, 70), rgb(40, 40, 50));
    // Uses the strips' top, not the pane's, to share a baseline with the mixer's legend.
    legend(cr, "S O U N D", pane.left + pane.width() / 2, strips.top - 6);
    for (const Box& column : layout.paneColumns) {
        // The third column begins at 4, above the plate; the minimum of 20 lines it up with the
        // other two.
        const Box absolute{pane.left + column.left, pane.top + std::max(column.top, 20.0), pane.left + column.right,
                           pane.top + column.bottom};
        recessedPanel(cr, absolute.left, absolute.top, absolute.width(), absolute.height(), 3, rgb(70, 70, 80));
    }
    logo(cr, layout.logo);

    // The context goes first; the surface is still needed for writing.
    cairo_destroy(cr);
    const bool ok = writeResource(surface, folder, id);
    cairo_surface_destroy(surface);
    return ok;
}
