/*
 * Shows a tree of views in one window and passes the window's input to them. idle() drives it:
 * window events are read first, then waiting selectors are polled, views do their idle work, and
 * the areas that became dirty are repainted. Presses, moves and keys go to the overlay while one
 * is open, otherwise to the view tree or the focus view. The hovered list holds a reference to
 * each view in it, but focusView is a bare pointer, so viewRemoved() has to clear it when its view
 * leaves the tree. Nothing is painted until open() has made a window; invalid rectangles wait
 * until then.
 */
#include "gui/frame.h"

#include "gui/draw_context.h"
#include "gui/drawing_libraries.h"
#include "gui/file_selector.h"
#include "gui/menu_popup.h"
#include "gui/notice_view.h"
#include "gui/offscreen/offscreen_window.h"
#include "gui/x11/x11_window.h"
#include "platform/trace.h"

#include <cairo.h>

#include <algorithm>

namespace {
PlatformType defaultPlatform = PlatformType::kX11Window;

// A view counts as within itself, so removing the focus view and removing one of its ancestors are
// the same case for viewRemoved().
bool isWithin(const CView* view, const CView* ancestor)
{
    for (; view; view = view->getParentView()) {
        if (view == ancestor) {
            return true;
        }
    }
    return false;
}

// Overlapping rectangles are merged so that no area is drawn twice.
void mergeOverlapping(std::vector<CRect>& rects)
{
    // The search restarts after each merge because the union can reach a rectangle that neither
    // part touched. (0,0,10,10) and (5,5,20,20) both miss (12,0,18,4), but their union (0,0,20,20)
    // overlaps it. Rectangles that only share an edge stay separate.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects.size() && !merged; ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                if (rects[i].rectOverlap(rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
}
}

// Only the width and height of the given rectangle count: (10,10,210,110) gives a frame of
// (0,0,200,100), since frame coordinates start at the window's corner.
CFrame::CFrame(const CRect& frameSize, VSTGUIEditorInterface* editor)
    : CViewContainer(CRect(0, 0, frameSize.getWidth(), frameSize.getHeight())), editor(editor)
{
}

CFrame::~CFrame()
{
    // Runs over a copy, so that the loop stays valid if a selector takes itself off the list
    // through removePendingSelector().
    for (CNewFileSelector* selector : std::vector<CNewFileSelector*>(selectors)) {
        selector->abandon();
    }
    if (overlay) {
        overlay->forget();
        overlay = nullptr;
    }
    // Cleared before the views go, so no focus pointer outlives them. The hover references are
    // dropped only after removeAll(), which keeps those views alive while the tree is taken down.
    focusView = nullptr;
    removeAll(true);
    for (CView* view : hovered) {
        view->forget();
    }
    hovered.clear();
}

void CFrame::setDefaultPlatform(PlatformType type)
{
    // The stored default is a concrete platform, because open() replaces kDefaultNative with it
    // only once.
    defaultPlatform = type == PlatformType::kDefaultNative ? PlatformType::kX11Window : type;
}

bool CFrame::open(void* parent, PlatformType type)
{
    // The libraries must be loaded before a window is made; on failure the reason is traced and no
    // window is created.
    if (std::string why; !LoadDrawingLibraries(why)) {
        DoTrace("CFrame::open() cannot open a window: %s", why.c_str());
        return false;
    }
    if (type == PlatformType::kDefaultNative) {
        type = defaultPlatform;
    }
    const int width = static_cast<int>(size.getWidth());
    const int height = static_cast<int>(size.getHeight());
    if (type == PlatformType::kOffscreen) {
        window = std::make_unique<OffscreenWindow>(width, height);
    } else {
        window = X11Window::create(reinterpret_cast<uintptr_t>(parent), width, height);
    }
    // The whole frame is queued, so the first redraw paints everything, also when the frame is
    // opened again after close().
    invalidRect(size);
    return window != nullptr;
}

// Only the window goes. The views, the focus and the queued rectangles stay, and open() may
// follow.
void CFrame::close()
{
    window.reset();
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    const CRect newSize(0, 0, width, height);
    // An unchanged size returns early, which spares a window resize and a full repaint. The child
    // views are not moved or scaled here.
    if (newSize == size) {
        return true;
    }
    size = newSize;
    mouseableArea = newSize;
    if (window) {
        window->resize(static_cast<int>(width), static_cast<int>(height));
    }
    invalidRect(size);
    return true;
}

bool CFrame::getSize(CRect& rect) const
{
    rect = size;
    return true;
}

void CFrame::idle()
{
    if (window) {
        window->processEvents(*this);
    }
    for (CNewFileSelector* selector : std::vector<CNewFileSelector*>(selectors)) {
        selector->poll();
    }
    runIdle(this);
    redrawDirty();
}

void CFrame::runIdle(CView* view)
{
    // Held while it works: a view's idle may remove it or its siblings.
    view->remember();
    if (view->getWantsIdle()) {
        view->onIdle();
    }
    if (CViewContainer* container = view->asViewContainer()) {
        // The count is read again on each round, because idle work may shorten the list while it
        // is being walked.
        for (int32_t i = 0; i < container->getNbViews(); ++i) {
            runIdle(container->getView(i));
        }
    }
    view->forget();
}

void CFrame::invalidRect(const CRect& rect)
{
    // Parts outside the frame are cut off, and a rectangle wholly outside is not queued.
    const CRect clipped = rect.intersected(size);
    if (!clipped.isEmpty()) {
        invalidRects.push_back(clipped);
    }
}

// Child rectangles are relative to their container, so origin carries the container's position in
// the frame. A child at (5,5) in a container at (10,20) is queued at (15,25). A dirty container is
// queued whole and not searched further, since its rectangle is redrawn with what lies in it.
void CFrame::collectDirty(CViewContainer* container, const CPoint& origin, std::vector<CRect>& rects,
                          std::vector<CView*>& views)
{
    for (int32_t i = 0; i < container->getNbViews(); ++i) {
        CView* child = container->getView(i);
        if (!child->isVisible()) {
            continue;
        }
        if (child->isDirty()) {
            rects.push_back(CRect(child->getViewSize()).offset(origin).intersected(size));
            views.push_back(child);
        } else if (CViewContainer* inner = child->asViewContainer()) {
            CPoint innerOrigin = origin;
            innerOrigin += child->getViewSize().getTopLeft();
            collectDirty(inner, innerOrigin, rects, views);
        }
    }
}

void CFrame::redrawDirty()
{
    // Without a window the queue is left as it is, for the first redraw after open().
    if (!window) {
        return;
    }
    std::vector<CRect> rects;
    std::vector<CView*> views;
    // Taking the queue by swap leaves it empty, so rectangles invalidated during drawing are kept
    // for the next pass.
    rects.swap(invalidRects);
    if (CView::isDirty()) {
        rects.push_back(size);
    }
    collectDirty(this, CPoint(), rects, views);
    if (overlay && overlay->isDirty()) {
        rects.push_back(overlay->getViewSize().intersected(size));
    }
    std::erase_if(rects, [](const CRect& r) { return r.isEmpty(); });
    if (rects.empty()) {
        return;
    }
    mergeOverlapping(rects);

    // The inner block ends the drawing context before the cairo object it draws on is destroyed.
    // The overlay is drawn last in each rectangle, with the clip set again, so that it stays on
    // top.
    cairo_t* cr = cairo_create(window->backBuffer());
    {
        CDrawContext context(cr, size);
        for (const CRect& rect : rects) {
            context.setClipRect(rect);
            drawRect(&context, rect);
            if (overlay && overlay->getViewSize().rectOverlap(rect)) {
                context.setClipRect(rect);
                overlay->drawRect(&context, rect);
            }
        }
    }
    cairo_destroy(cr);
    // Flags are cleared only after all rectangles are drawn, and just for the views collected
    // above.
    for (CView* view : views) {
        view->setDirty(false);
    }
    if (overlay) {
        overlay->setDirty(false);
    }
    CView::setDirty(false);
    window->present(rects);
}

void CFrame::setFocusView(CView* view)
{
    if (view == focusView) {
        return;
    }
    CView* old = focusView;
    // The new focus is stored before either view is told. If looseFocus() or takeFocus() moves the
    // focus again, that inner call wins, and the checks below keep this one from acting on an
    // outdated view.
    focusView = view;
    if (old) {
        old->looseFocus();
    }
    if (view && focusView == view) {
        view->takeFocus();
    }
    // The window holds the keyboard only while a view that types has the focus, so that the
    // host's shortcuts keep working everywhere else.
    if (window && focusView == view) {
        window->setKeyboardFocus(view && view->wantsFocus());
    }
}

bool CFrame::isCovered(const CView* view) const
{
    // The frame's child that holds the view, then any visible opaque sibling above it over it.
    const CView* top = view;
    // Climbs to the direct child of the frame. A view that is not in this frame ends at null and
    // counts as not covered.
    while (top && top->getParentView() != this) {
        top = top->getParentView();
    }
    if (!top) {
        return false;
    }
    CPoint origin = view->getViewSize().getTopLeft();
    view->localToFrame(origin);
    const CRect area(origin, view->getViewSize().getSize());
    bool above = false;
    for (const CView* child : children) {
        if (child == top) {
            above = true;
        } else if (above && child->isVisible() && !child->getTransparency() &&
                   child->getViewSize().rectOverlap(area)) {
            return true;
        }
    }
    return false;
}

CPoint& CFrame::getCurrentMouseLocation(CPoint& where) const
{
    where = mouseLocation;
    return where;
}

void CFrame::setCursor(CCursorType type)
{
    cursor = type;
    if (window) {
        window->setCursor(type);
    }
}

void CFrame::beginEdit(int32_t tag)
{
    if (editor) {
        editor->beginEdit(tag);
    }
}

void CFrame::endEdit(int32_t tag)
{
    if (editor) {
        editor->endEdit(tag);
    }
}

void CFrame::showOverlay(CView* view)
{
    if (overlay) {
        // A menu list is closed through finish(-1), so that its menu learns that nothing was
        // chosen; other overlays are simply closed.
        if (auto* menu = dynamic_cast<MenuPopup*>(overlay)) {
            menu->finish(-1);
        } else {
            closeOverlay(overlay);
        }
    }
    // The frame takes over the caller's reference without adding one; closeOverlay() or the
    // destructor gives it back.
    overlay = view;
    view->setDirty(true);
    // The overlay takes every event until it closes: nothing beneath stays hovered meanwhile.
    updateHover(CPoint(-1e9, -1e9), CButtonState());
}

void CFrame::closeOverlay(CView* view)
{
    // A view that is no longer the overlay is ignored, so a late or repeated close cannot release
    // another one.
    if (!view || view != overlay) {
        return;
    }
    // The area is queued first because forget() may destroy the view.
    invalidRect(view->getViewSize());
    overlay = nullptr;
    view->forget();
}

void CFrame::showNotice(const char* text)
{
    showOverlay(new NoticeView(this, text));
}

void CFrame::addPendingSelector(CNewFileSelector* selector)
{
    selectors.push_back(selector);
}

void CFrame::removePendingSelector(CNewFileSelector* selector)
{
    std::erase(selectors, selector);
}

void CFrame::platformMouseDown(const CPoint& where, const CButtonState& buttons)
{
    mouseLocation = where;
    modifiers = buttons.getModifierState();
    CPoint point = where;
    if (overlay) {
        overlay->onMouseDown(point, buttons);
        return;
    }
    if (focusView) {
        // The focus view's rectangle is moved into frame coordinates, and a press outside it takes
        // the focus away before the press is delivered.
        CPoint origin = focusView->getViewSize().getTopLeft();
        focusView->localToFrame(origin);
        if (!CRect(origin, focusView->getViewSize().getSize()).pointInside(where)) {
            setFocusView(nullptr);
        }
    }
    // Only kMouseEventHandled starts a gesture. A view that answers that it needs no moves or
    // release leaves mouseDown false.
    mouseDown = onMouseDown(point, buttons) == kMouseEventHandled;
}

void CFrame::platformMouseMoved(const CPoint& where, const CButtonState& buttons)
{
    mouseLocation = where;
    modifiers = buttons.getModifierState();
    CPoint point = where;
    if (overlay) {
        overlay->onMouseMoved(point, buttons);
        return;
    }
    // During a gesture hover is frozen, so no other view gets enter or exit calls while the
    // pointer is dragged across it.
    if (mouseDown && getMouseDownView()) {
        onMouseMoved(point, buttons);
        return;
    }
    updateHover(where, buttons);
    onMouseMoved(point, buttons);
}

void CFrame::platformMouseUp(const CPoint& where, const CButtonState& buttons)
{
    mouseLocation = where;
    modifiers = buttons.getModifierState();
    CPoint point = where;
    // The release ends the gesture of the view that took the press, even under an open list.
    if (mouseDown) {
        mouseDown = false;
        onMouseUp(point, buttons);
        // Hover was frozen during the gesture, so it is brought up to date here; under an overlay
        // it stays empty.
        if (!overlay) {
            updateHover(where, CButtonState());
        }
        return;
    }
    if (overlay) {
        overlay->onMouseUp(point, buttons);
    }
}

void CFrame::platformMouseExited()
{
    if (!mouseDown) {
        updateHover(CPoint(-1e9, -1e9), CButtonState());
    }
}

bool CFrame::platformKeyDown(VstKeyCode key)
{
    if (overlay) {
        overlay->onKeyDown(key);
        return true;
    }
    // A covered view loses the focus at the first key pressed, not at the moment it is covered.
    if (focusView && isCovered(focusView)) {
        setFocusView(nullptr);
    }
    return focusView && focusView->onKeyDown(key) == 1;
}

bool CFrame::platformKeyUp(VstKeyCode key)
{
    if (overlay) {
        return true;
    }
    return focusView && !isCovered(focusView) && focusView->onKeyUp(key) == 1;
}

// Returns the chain of views under a point, outermost first. Children are tried from last to
// first, because later ones are drawn on top. On entering a container the point is made relative
// to it: (15,25) becomes (5,5) inside one at (10,20).
std::vector<CView*> CFrame::viewsUnder(const CPoint& where) const
{
    std::vector<CView*> chain;
    const CViewContainer* container = this;
    CPoint local = where;
    while (container) {
        CView* found = nullptr;
        for (int32_t i = container->getNbViews() - 1; i >= 0; --i) {
            CView* child = container->getView(i);
            if (child->isVisible() && child->getMouseEnabled() && child->getMouseableArea().pointInside(local)) {
                found = child;
                break;
            }
        }
        if (!found) {
            break;
        }
        chain.push_back(found);
        container = found->asViewContainer();
        if (container) {
            local.offset(-found->getViewSize().left, -found->getViewSize().top);
        }
    }
    return chain;
}

void CFrame::updateHover(const CPoint& where, const CButtonState& buttons)
{
    const std::vector<CView*> now = viewsUnder(where);
    const auto localPoint = [&where](CView* view) {
        CPoint point = where;
        return view->frameToLocal(point);
    };
    // Exits run from the innermost view outwards, entries from the outermost inwards.
    for (auto view = hovered.rbegin(); view != hovered.rend(); ++view) {
        if (std::find(now.begin(), now.end(), *view) == now.end()) {
            CPoint point = localPoint(*view);
            (*view)->onMouseExited(point, buttons);
        }
    }
    // The old references are held until the new list is complete, so a view in both lists never
    // loses its last reference in between.
    std::vector<CView*> previous;
    previous.swap(hovered);
    for (CView* view : now) {
        view->remember();
        hovered.push_back(view);
        if (std::find(previous.begin(), previous.end(), view) == previous.end()) {
            CPoint point = localPoint(view);
            view->onMouseEntered(point, buttons);
        }
    }
    for (CView* view : previous) {
        view->forget();
    }
}

void CFrame::viewRemoved(CView* view)
{
    // The focus is dropped without looseFocus(), and the hover entries without an exit call;
    // entries outside the removed subtree keep their order.
    if (focusView && isWithin(focusView, view)) {
        focusView = nullptr;
    }
    std::vector<CView*> kept;
    for (CView* hoveredView : hovered) {
        if (isWithin(hoveredView, view)) {
            hoveredView->forget();
        } else {
            kept.push_back(hoveredView);
        }
    }
    hovered.swap(kept);
}
