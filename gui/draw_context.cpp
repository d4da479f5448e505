/*
 * Draws shapes, text and bitmaps on a borrowed cairo context. Colours, font and line settings are
 * kept here and handed to cairo just before painting, while offset and clip go to it at once. The
 * clip is stored in surface coordinates but given in offset ones, so setOffset has to come before
 * the setClipRect that relies on it. The constructor's save and the destructor's restore bracket
 * all of this, so cr must outlive the object.
 */
#include "gui/draw_context.h"

#include "gui/bitmap.h"

#include <cairo.h>

#include <cmath>

CDrawContext::CDrawContext(cairo_t* cr, const CRect& surfaceRect)
    : cr(cr), surfaceRect(surfaceRect), clipRect(surfaceRect), font(kNormalFont)
{
    cairo_save(cr);
    applyClip();
}

CDrawContext::~CDrawContext()
{
    cairo_restore(cr);
}

// A size of 0 or less, or a negative style, leaves that choice to the font itself.
void CDrawContext::setFont(CFontRef newFont, CCoord size, int32_t style)
{
    font = newFont ? newFont : kNormalFont;
    fontSize = size;
    fontStyle = style;
}

CCoord CDrawContext::getFontSize() const
{
    return fontSize > 0 ? fontSize : font->getSize();
}

void CDrawContext::applyFont() const
{
    // The style is read at each use, so a change to a shared font shows everywhere.
    const int32_t style = fontStyle >= 0 ? fontStyle : font->getStyle();
    cairo_select_font_face(cr, font->getName().c_str(),
                           (style & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (style & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, getFontSize());
}

CCoord CDrawContext::getFontAscent() const
{
    applyFont();
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    return extents.ascent;
}

CCoord CDrawContext::getFontDescent() const
{
    applyFont();
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    return extents.descent;
}

CCoord CDrawContext::getStringWidth(const char* text) const
{
    if (!text || !*text) {
        return 0;
    }
    applyFont();
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The advance, not the inked width, so trailing spaces count.
    return extents.x_advance;
}

CCoord CDrawContext::measureString(CFontRef font, const char* text)
{
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    CCoord width = 0;
    {
        // The inner scope ends the context first: its destructor restores cr, which must still
        // exist then.
        CDrawContext context(cr, CRect(0, 0, 1, 1));
        context.setFont(font);
        width = context.getStringWidth(text);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return width;
}

void CDrawContext::setOffset(const CPoint& newOffset)
{
    offset = newOffset;
    // Cleared first because cairo_translate adds to the current matrix; a new offset replaces the
    // old one.
    cairo_identity_matrix(cr);
    cairo_translate(cr, offset.x, offset.y);
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // With offset (100, 50), a clip of (10, 10, 60, 60) becomes (110, 60, 160, 110) and is then
    // cut to the surface. A later setOffset does not move it.
    clipRect = CRect(clip).offset(offset).intersected(surfaceRect);
    applyClip();
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = clipRect;
    clip.offset(-offset.x, -offset.y);
    return clip;
}

void CDrawContext::resetClipRect()
{
    clipRect = surfaceRect;
    applyClip();
}

void CDrawContext::applyClip()
{
    // cairo_clip can only narrow the clip, so the old one is reset first. The rectangle is in
    // surface coordinates and needs the identity matrix; the translation is put back afterwards.
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, clipRect.left, clipRect.top, clipRect.getWidth(), clipRect.getHeight());
    cairo_clip(cr);
    cairo_translate(cr, offset.x, offset.y);
}

void CDrawContext::applySource(const CColor& colour) const
{
    cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0);
}

void CDrawContext::applyDrawMode() const
{
    cairo_set_antialias(cr, drawMode == kAntiAliasing ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CDrawContext::strokeCurrentPath() const
{
    applyDrawMode();
    applySource(frameColor);
    cairo_set_line_width(cr, lineWidth);
    if (lineStyle == kLineOnOffDash) {
        const double dash = std::max(1.0, lineWidth);
        cairo_set_dash(cr, &dash, 1, 0);
    } else {
        // cairo keeps the dash pattern of an earlier stroke until it is cleared.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_stroke(cr);
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    if (style != kDrawStroked) {
        cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        applySource(fillColor);
        applyDrawMode();
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        // The stroke lies inside the rectangle, on whole pixels.
        const CCoord half = lineWidth / 2;
        // With line width 1, a rectangle from 0 to 10 gets a path from 0.5 to 9.5, whose stroke
        // covers 0 to 10.
        cairo_rectangle(cr, rect.left + half, rect.top + half, rect.getWidth() - lineWidth, rect.getHeight() - lineWidth);
        strokeCurrentPath();
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    const auto ellipse = [this](const CRect& r) {
        // A scale of 0 would put the cairo context into an error state, and it would draw nothing
        // from then on.
        if (r.getWidth() <= 0 || r.getHeight() <= 0) {
            return false;
        }
        cairo_save(cr);
        cairo_translate(cr, r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
        cairo_scale(cr, r.getWidth() / 2, r.getHeight() / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The path survives the restore but the scale does not; left in place, it would stretch
        // the pen along with the ellipse.
        cairo_restore(cr);
        return true;
    };
    if (style != kDrawStroked && ellipse(rect)) {
        applySource(fillColor);
        applyDrawMode();
        cairo_fill(cr);
    }
    if (style != kDrawFilled && ellipse(CRect(rect).inset(lineWidth / 2, lineWidth / 2))) {
        strokeCurrentPath();
    }
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& colour)
{
    cairo_rectangle(cr, std::floor(point.x), std::floor(point.y), 1, 1);
    applySource(colour);
    cairo_fill(cr);
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to)
{
    // Odd widths are centred on pixel centres across the line, so that straight lines cover whole
    // pixels from the first point up to (not including) the last.
    const bool odd = std::fmod(std::round(lineWidth), 2.0) == 1.0;
    // At width 1, a horizontal line from (2, 5) to (8, 5) runs along y = 5.5 and fills row 5 from
    // column 2 to 7; a sloped line shifts by half a pixel both ways.
    const CCoord shiftX = odd && from.x == to.x ? 0.5 : odd && from.y != to.y ? 0.5 : 0;
    const CCoord shiftY = odd && from.y == to.y ? 0.5 : odd && from.x != to.x ? 0.5 : 0;
    cairo_move_to(cr, from.x + shiftX, from.y + shiftY);
    cairo_line_to(cr, to.x + shiftX, to.y + shiftY);
    strokeCurrentPath();
}

void CDrawContext::lineTo(const CPoint& point)
{
    drawLine(penPosition, point);
    penPosition = point;
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    if (!text || !*text || rect.isEmpty()) {
        return;
    }
    applyFont();
    cairo_font_extents_t fontExtents;
    cairo_font_extents(cr, &fontExtents);
    cairo_text_extents_t textExtents;
    cairo_text_extents(cr, text, &textExtents);

    CCoord x = rect.left;
    if (align == kCenterText) {
        x = rect.left + (rect.getWidth() - textExtents.x_advance) / 2;
    } else if (align == kRightText) {
        x = rect.right - textExtents.x_advance;
    }
    // Centres ascent plus descent in the rectangle: height 20, ascent 12 and descent 4 put the
    // baseline 14 below the top, with 2 left above and below.
    const CCoord baseline = rect.top + (rect.getHeight() + fontExtents.ascent - fontExtents.descent) / 2;

    cairo_save(cr);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_clip(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    applySource(fontColor);
    cairo_move_to(cr, std::round(x), std::round(baseline));
    cairo_show_text(cr, text);
    // cairo_show_text leaves a current point behind, and the path is not part of what
    // cairo_restore resets; an arc drawn next would begin with a line from there.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void CDrawContext::drawString(const char* text, const CPoint& point, bool antialias)
{
    const CCoord width = getStringWidth(text);
    const CCoord ascent = getFontAscent();
    const CCoord descent = getFontDescent();
    // A box exactly ascent plus descent high makes the centring in the other overload return
    // point.y as the baseline; the extra unit of width leaves room for rounding x.
    drawString(text, CRect(point.x, point.y - ascent, point.x + width + 1, point.y + descent), kLeftText, antialias);
}

void CDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& bitmapOffset, float alpha)
{
    if (bitmap) {
        bitmap->draw(this, rect, bitmapOffset, alpha);
    }
}
