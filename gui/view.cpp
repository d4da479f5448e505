/*
 * Holds a view's rectangle, flags and background bitmap, and supplies what a subclass falls back
 * on: it paints the bitmap and declines mouse and key events. A view knows only its parent, and
 * the frame is found by climbing that chain. Until attached() has set the parent, invalid() on an
 * ordinary view sets the dirty flag but finds no frame to tell.
 */
#include "gui/view.h"

#include "gui/bitmap.h"
#include "gui/draw_context.h"
#include "gui/frame.h"
#include "gui/view_container.h"

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

// The copy shares the bitmap under a reference of its own. Parent and dirty flag are not copied,
// so it starts detached and dirty.
CView::CView(const CView& other)
    : CBaseObject(other),
      size(other.size),
      mouseableArea(other.mouseableArea),
      background(other.background),
      visible(other.visible),
      mouseEnabled(other.mouseEnabled),
      transparent(other.transparent),
      wantsIdle(other.wantsIdle)
{
    if (background) {
        background->remember();
    }
}

CView::~CView()
{
    if (background) {
        background->forget();
    }
}

void CView::draw(CDrawContext* context)
{
    if (background) {
        background->draw(context, size);
    }
    setDirty(false);
}

// The update rectangle is ignored: a plain view draws whole and leaves the cutting to the clip its
// container has set.
void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&)
{
    return kMouseEventNotImplemented;
}

int32_t CView::onKeyDown(VstKeyCode&)
{
    return -1;
}

int32_t CView::onKeyUp(VstKeyCode&)
{
    return -1;
}

void CView::setViewSize(const CRect& rect, bool invalidView)
{
    if (rect == size) {
        return;
    }
    // Marked at the old place and again at the new one, so that what the view uncovers is redrawn
    // too.
    if (invalidView) {
        invalid();
    }
    size = rect;
    if (invalidView) {
        invalid();
    }
}

CRect& CView::getViewSize(CRect& rect) const
{
    rect = size;
    return rect;
}

CRect& CView::getMouseableArea(CRect& rect) const
{
    rect = mouseableArea;
    return rect;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    return parentView ? parentView->localToFrame(point) : point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    return parentView ? parentView->frameToLocal(point) : point;
}

void CView::setVisible(bool state)
{
    if (visible == state) {
        return;
    }
    // Hiding uncovers what lies beneath, so the area is redrawn from the views below.
    invalid();
    visible = state;
    setDirty(true);
}

void CView::setTransparency(bool state)
{
    transparent = state;
    setDirty(true);
}

void CView::invalid()
{
    setDirty(true);
    if (CFrame* frame = getFrame()) {
        // The corner is in the parent's coordinates: a view at (10, 5) in a container at (20, 30)
        // becomes (30, 35), before any outer container adds its own position.
        CPoint origin = size.getTopLeft();
        localToFrame(origin);
        frame->invalidRect(CRect(origin, size.getSize()));
    }
}

void CView::setBackground(CBitmap* bitmap)
{
    // The new reference is taken before the old one is dropped, or setting the bitmap already in
    // use could free it.
    if (bitmap) {
        bitmap->remember();
    }
    if (background) {
        background->forget();
    }
    background = bitmap;
    setDirty(true);
}

void CView::attached(CViewContainer* parent)
{
    parentView = parent;
    setDirty(true);
}

void CView::removed(CViewContainer*)
{
    // The frame must be looked up while the parent is still set; afterwards the climb would end at
    // this view.
    if (CFrame* frame = getFrame()) {
        frame->viewRemoved(this);
    }
    parentView = nullptr;
}

// Null when the topmost ancestor is not a frame.
CFrame* CView::getFrame() const
{
    const CView* view = this;
    while (view->parentView) {
        view = view->parentView;
    }
    return dynamic_cast<CFrame*>(const_cast<CView*>(view));
}

CView* CView::getViewAt(const CPoint& where)
{
    return visible && mouseEnabled && mouseableArea.pointInside(where) ? this : nullptr;
}
