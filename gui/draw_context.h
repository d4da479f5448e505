// Drawing onto a cairo surface. One-pixel lines and frames fall on whole pixels: a frame of a
// rectangle covers its first and last row and column, inside the rectangle. Coordinates are those of
// the view being drawn (the context's offset maps them to the surface). GUI thread only.
#pragma once

#include "gui/font.h"
#include "gui/geometry.h"

typedef struct _cairo cairo_t;
class CBitmap;

enum CDrawStyle {
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked,
};

enum CHoriTxtAlign {
    kLeftText = 0,
    kCenterText,
    kRightText,
};

// Lines and shapes are drawn aliased unless asked otherwise, so that one-pixel lines, diagonals
// included, keep their exact colour; text has its own antialias flag.
enum CDrawMode {
    kAliasing = 0,
    kAntiAliasing = 1,
};

enum CLineStyle {
    kLineSolid = 0,
    kLineOnOffDash,
};

class CDrawContext {
public:
    // Draws through cr, which stays the caller's; the whole surface of size is the first clip.
    CDrawContext(cairo_t* cr, const CRect& surfaceRect);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setFrameColor(const CColor& colour) { frameColor = colour; }
    void setFillColor(const CColor& colour) { fillColor = colour; }
    void setFontColor(const CColor& colour) { fontColor = colour; }
    CColor getFrameColor() const { return frameColor; }
    CColor getFillColor() const { return fillColor; }
    CColor getFontColor() const { return fontColor; }

    void setLineWidth(CCoord width) { lineWidth = width; }
    CCoord getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    void setDrawMode(CDrawMode mode) { drawMode = mode; }
    CDrawMode getDrawMode() const { return drawMode; }

    // The font object is shared; a size of 0 keeps the font's own size.
    void setFont(CFontRef font, CCoord size = 0, int32_t style = -1);
    CFontRef getFont() const { return font; }
    CCoord getFontSize() const;
    CCoord getFontAscent() const;
    CCoord getFontDescent() const;
    CCoord getStringWidth(const char* text) const;
    // Width of text in font, without a surface to draw on (layout before drawing).
    static CCoord measureString(CFontRef font, const char* text);

    // Clip rectangles are in view coordinates; setClipRect replaces the clip, it does not narrow it.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& colour);
    void drawLine(const CPoint& from, const CPoint& to);
    void moveTo(const CPoint& point) { penPosition = point; }
    void lineTo(const CPoint& point);
    // Text vertically centred in rect, aligned horizontally as asked, clipped to rect.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText, bool antialias = true);
    // Text with its baseline at point.
    void drawString(const char* text, const CPoint& point, bool antialias = true);
    void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset = CPoint(), float alpha = 1.f);

    // Views are drawn in their parent's coordinates; containers move the origin for their children.
    void setOffset(const CPoint& offset);
    CPoint getOffset() const { return offset; }

    cairo_t* getCairo() const { return cr; }

private:
    void applySource(const CColor& colour) const;
    void applyFont() const;
    void applyClip();
    void strokeCurrentPath() const;
    void applyDrawMode() const;

    cairo_t* cr;
    CRect surfaceRect;
    CRect clipRect;  // in surface coordinates
    CPoint offset;
    CPoint penPosition;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kWhiteCColor;
    CCoord lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    CDrawMode drawMode = kAliasing;
    CFontRef font = nullptr;
    CCoord fontSize = 0;
    int32_t fontStyle = -1;
};
