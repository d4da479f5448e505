/*
 * Keeps child views in drawing order and translates between the parent's coordinates and its own,
 * whose origin is the container's top left corner. Drawing walks the children forwards and hit
 * tests walk them backwards, so the view painted last is asked first. A press that a child handles
 * is remembered in mouseDownView, which steers later moves and the release to that child until the
 * gesture ends or the child is removed.
 */
#include "gui/view_container.h"

#include "gui/bitmap.h"
#include "gui/draw_context.h"

#include <algorithm>

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer()
{
    removeAll(true);
}

// On false (null, or a view that already has a parent) the reference stays with the caller. The
// view is attached before invalid(), which needs the parent to reach the frame.
bool CViewContainer::addView(CView* view)
{
    if (!view || view->isAttached()) {
        return false;
    }
    children.push_back(view);
    view->attached(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    const auto found = std::find(children.begin(), children.end(), view);
    if (found == children.end()) {
        return false;
    }
    // Redraw is requested while the view can still reach the frame through its parent. The
    // forget() below comes last, since it may delete the view.
    view->invalid();
    clearMouseDownView(view);
    view->removed(this);
    children.erase(found);
    if (withForget) {
        view->forget();
    }
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    // Taken from the back, so erasing shifts no other children.
    while (!children.empty()) {
        removeView(children.back(), withForget);
    }
    return true;
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int32_t index) const
{
    return index >= 0 && index < getNbViews() ? children[index] : nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& colour)
{
    backgroundColor = colour;
    setDirty(true);
}

void CViewContainer::draw(CDrawContext* context)
{
    drawRect(context, size);
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect&)
{
    // Runs before drawRect() moves the offset, which is why size, in the parent's coordinates, is
    // used as it stands. Transparency suppresses both the colour and the bitmap.
    if (getTransparency()) {
        return;
    }
    if (backgroundColor.alpha > 0) {
        context->setFillColor(backgroundColor);
        context->drawRect(size, kDrawFilled);
    }
    if (CBitmap* bitmap = getBackground()) {
        bitmap->draw(context, size);
    }
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CRect oldClip;
    context->getClipRect(oldClip);
    // A container at (20, 30, 120, 130) asked for (50, 50, 150, 150) under a wide clip gets the
    // area (50, 50, 120, 130), which is (30, 20, 100, 100) in its children's coordinates.
    const CRect area = updateRect.intersected(size).intersected(oldClip);
    if (area.isEmpty()) {
        return;
    }
    context->setClipRect(area);
    drawBackgroundRect(context, area);

    const CPoint oldOffset = context->getOffset();
    CPoint offset = oldOffset;
    offset += size.getTopLeft();
    context->setOffset(offset);
    const CRect localArea = CRect(area).offset(-size.left, -size.top);
    for (CView* child : children) {
        if (!child->isVisible() || !child->getViewSize().rectOverlap(localArea)) {
            continue;
        }
        // Set again for each child, because the one before may have left a different clip.
        context->setClipRect(localArea);
        child->drawRect(context, localArea);
    }
    // The offset goes back first, as the old clip was read under it.
    context->setOffset(oldOffset);
    context->setClipRect(oldClip);
    setDirty(false);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local = where;
    local.offset(-size.left, -size.top);
    // By index, held by a reference: a child's press may add or remove views of this container.
    for (int32_t i = getNbViews() - 1; i >= 0; i = std::min(i, getNbViews()) - 1) {
        CView* view = children[i];
        if (!view->isVisible() || !view->getMouseEnabled() || !view->getMouseableArea().pointInside(local)) {
            continue;
        }
        CPoint point = local;
        // The extra reference keeps the view alive if its own handler removes it. Once it is given
        // back, the view may be touched only if it is still a child.
        view->remember();
        const CMouseEventResult result = view->onMouseDown(point, buttons);
        const bool stillChild = isChild(view);
        view->forget();
        if (result == kMouseEventHandled) {
            mouseDownView = stillChild ? view : nullptr;
            return result;
        }
        if (result == kMouseDownEventHandledButDontNeedMovedOrUpEvents) {
            return result;
        }
        // An opaque view hides what lies beneath it: a click on it reaches nothing below.
        if (stillChild && !view->getTransparency()) {
            return kMouseEventNotHandled;
        }
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local = where;
    local.offset(-size.left, -size.top);
    // The child that took the press gets the moves even when the pointer has left its area.
    // Without one, only the top-most child under the point is asked, transparent or not.
    if (mouseDownView) {
        const CMouseEventResult result = mouseDownView->onMouseMoved(local, buttons);
        if (result == kMouseMoveEventHandledButDontNeedMoreEvents) {
            mouseDownView = nullptr;
        }
        return result;
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        CView* view = *child;
        if (view->isVisible() && view->getMouseEnabled() && view->getMouseableArea().pointInside(local)) {
            return view->onMouseMoved(local, buttons);
        }
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!mouseDownView) {
        return kMouseEventNotHandled;
    }
    CPoint local = where;
    local.offset(-size.left, -size.top);
    CView* view = mouseDownView;
    // Cleared before the call, so the gesture is already over when the child's handler runs, and
    // nothing here touches the view afterwards.
    mouseDownView = nullptr;
    return view->onMouseUp(local, buttons);
}

void CViewContainer::clearMouseDownView(const CView* view)
{
    if (mouseDownView == view) {
        mouseDownView = nullptr;
    }
}

// Children keep their rectangles: these are relative to the container, so they move along with it
// but are not resized.
void CViewContainer::setViewSize(const CRect& rect, bool invalidView)
{
    CView::setViewSize(rect, invalidView);
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point.offset(size.left, size.top);
    return CView::localToFrame(point);
}

// The reverse of localToFrame(): the outer containers' positions come off first, then this one's,
// turning (30, 35) back into (10, 5) for a container at (20, 30).
CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    CView::frameToLocal(point);
    point.offset(-size.left, -size.top);
    return point;
}

CView* CViewContainer::getViewAt(const CPoint& where)
{
    // A container that is hidden, mouse-disabled or missed by the point hides its whole subtree
    // from the search. Otherwise it is itself the answer when no child claims the point.
    if (!CView::getViewAt(where)) {
        return nullptr;
    }
    CPoint local = where;
    local.offset(-size.left, -size.top);
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (CView* found = (*child)->getViewAt(local)) {
            return found;
        }
    }
    return this;
}
