/*
 * Sets up the translucent layer with its grey box, and gives derived overlays the helpers to lay
 * out their views.
 */
#include "editor/dialog_overlay.h"

#include "gui/text_label.h"

namespace {
constexpr CColor kLayerColour{9, 5, 60, 215};
constexpr CColor kBoxColour{95, 95, 95, 255};
constexpr CColor kBoxFrameColour{142, 142, 142, 255};
}  // namespace

DialogOverlay::DialogOverlay(const CRect& size, CBitmap* background) : CViewContainer(size)
{
    setBackground(background);
    setBackgroundColor(kLayerColour);
    // Sized once, from the first size: 1000 by 600 gives 800 by 300. Later layouts only move it.
    Box = new CTextLabel(CRect(0, 0, 0.8 * size.getWidth(), 0.5 * size.getHeight()));
    Box->setBackColor(kBoxColour);
    Box->setFrameColor(kBoxFrameColour);
    addView(Box);
}

DialogOverlay::~DialogOverlay() = default;

CRect DialogOverlay::CentreBox(const CRect& rect, bool invalidate)
{
    CRect box = Box->getViewSize();
    // Relative to the overlay's own corner, so rect's left and top play no part.
    box.moveTo((rect.getWidth() - box.getWidth()) / 2, (rect.getHeight() - box.getHeight()) / 2);
    Place(Box, box, invalidate);
    return box;
}

void DialogOverlay::Place(CView* view, const CRect& rect, bool invalidate)
{
    view->setViewSize(rect, invalidate);
    view->setMouseableArea(rect);
}
