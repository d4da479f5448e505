// Points, rectangles and colours of the widget layer. Coordinates are pixels, y grows downwards;
// a rectangle covers [left, right) × [top, bottom). Any thread.
#pragma once

#include <algorithm>
#include <cstdint>

using CCoord = double;

struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    CPoint() = default;
    CPoint(CCoord x, CCoord y) : x(x), y(y) {}

    // Changes the point in place and returns it, so calls can be chained; the same holds for the
    // operators below.
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& operator+=(const CPoint& p) { return offset(p.x, p.y); }
    CPoint& operator-=(const CPoint& p) { return offset(-p.x, -p.y); }
    bool operator==(const CPoint& p) const { return x == p.x && y == p.y; }
};

// Edges are stored as given and never put in order, so right may be less than left; isEmpty()
// treats that as empty.
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    CRect() = default;
    CRect(CCoord left, CCoord top, CCoord right, CCoord bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    // The second argument is a size, not a corner: (10,20) with (30,40) gives (10,20,40,60).
    CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    CCoord getWidth() const { return right - left; }
    CCoord getHeight() const { return bottom - top; }
    CCoord width() const { return getWidth(); }
    CCoord height() const { return getHeight(); }
    CPoint getTopLeft() const { return {left, top}; }
    CPoint getSize() const { return {getWidth(), getHeight()}; }
    bool isEmpty() const { return right <= left || bottom <= top; }

    // The left edge stays and the right one moves; setHeight() likewise keeps the top.
    CRect& setWidth(CCoord w)
    {
        right = left + w;
        return *this;
    }
    CRect& setHeight(CCoord h)
    {
        bottom = top + h;
        return *this;
    }
    CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    CRect& offset(const CPoint& p) { return offset(p.x, p.y); }
    // Moves the top left corner to the given point and keeps the size.
    CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    // Moves all four edges, so the width shrinks by twice dx. Negative values enlarge the
    // rectangle, and large ones can turn its edges round.
    CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    // Clamps each edge on its own, so a rectangle wholly outside collapses onto the border:
    // (50,0,70,10) bound to (0,0,40,40) becomes (40,0,40,10). The std::max calls keep the upper
    // limit from falling below the lower, which std::clamp requires.
    CRect& bound(const CRect& r)
    {
        left = std::clamp(left, r.left, std::max(r.left, r.right));
        right = std::clamp(right, r.left, std::max(r.left, r.right));
        top = std::clamp(top, r.top, std::max(r.top, r.bottom));
        bottom = std::clamp(bottom, r.top, std::max(r.top, r.bottom));
        return *this;
    }
    // Without a common area the result is all zeros, so its position means nothing.
    CRect intersected(const CRect& r) const
    {
        CRect out(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right), std::min(bottom, r.bottom));
        if (out.isEmpty()) {
            return {};
        }
        return out;
    }
    // An empty rectangle adds nothing; otherwise a default one would stretch every union to the
    // origin.
    CRect united(const CRect& r) const
    {
        if (isEmpty()) {
            return r;
        }
        if (r.isEmpty()) {
            return *this;
        }
        return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right), std::max(bottom, r.bottom)};
    }
    // Rectangles that only touch do not overlap: [0,10) and [10,20) share no pixel.
    bool rectOverlap(const CRect& r) const { return !intersected(r).isEmpty(); }
    // The right and bottom edges are outside, so a point on the border of two adjoining rows
    // belongs to just one.
    bool pointInside(const CPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const CRect& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
};

// Four 8-bit channels; alpha 255 is opaque.
struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    // Compares alpha too, and the colour channels even at alpha 0, so transparent black differs
    // from kTransparentCColor.
    bool operator==(const CColor&) const = default;
};

constexpr CColor MakeCColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return CColor{r, g, b, a};
}

inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};
inline constexpr CColor kYellowCColor{255, 255, 0, 255};
