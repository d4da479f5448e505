// The base of everything drawn in a frame. A view's rectangle is in its parent container's
// coordinates, and so are the points of the mouse events it gets. Views never draw on the spot:
// changes mark them dirty and the frame redraws them on its idle call. GUI thread only.
#pragma once

#include "gui/base_object.h"
#include "gui/events.h"
#include "gui/geometry.h"
#include "vst/aeffect.h"

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    CView(const CView& other);
    ~CView() override;

    virtual void draw(CDrawContext* context);
    // Draws the view where it meets updateRect (both in the parent's coordinates).
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // Keys reach the view with the keyboard focus: 1 handled, -1 not.
    virtual int32_t onKeyDown(VstKeyCode& key);
    virtual int32_t onKeyUp(VstKeyCode& key);
    // Called on every idle of the frame while the view wants idle.
    virtual void onIdle() {}

    virtual void setViewSize(const CRect& rect, bool invalid = true);
    virtual CRect& getViewSize(CRect& rect) const;
    const CRect& getViewSize() const { return size; }
    virtual void setMouseableArea(const CRect& rect) { mouseableArea = rect; }
    virtual CRect& getMouseableArea(CRect& rect) const;
    const CRect& getMouseableArea() const { return mouseableArea; }
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }

    // Conversions between the parent's coordinates and the frame's.
    virtual CPoint& localToFrame(CPoint& point) const;
    virtual CPoint& frameToLocal(CPoint& point) const;

    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state);
    bool getTransparency() const { return transparent; }

    virtual void setDirty(bool state = true) { dirty = state; }
    virtual bool isDirty() const { return dirty; }
    // Marks the view's whole rectangle for redraw, also where it was transparent.
    void invalid();

    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    void setWantsIdle(bool state) { wantsIdle = state; }
    bool getWantsIdle() const { return wantsIdle; }

    // The keyboard focus, given and taken by the frame.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    virtual bool wantsFocus() const { return false; }

    // Set by the container when the view is added and cleared when it is removed.
    virtual void attached(CViewContainer* parent);
    virtual void removed(CViewContainer* parent);
    bool isAttached() const { return parentView != nullptr; }
    CViewContainer* getParentView() const { return parentView; }
    CFrame* getFrame() const;

    // The view as a container, or null: the frame walks the tree with it on every idle.
    virtual CViewContainer* asViewContainer() { return nullptr; }
    virtual const CViewContainer* asViewContainer() const { return nullptr; }

    // The deepest visible, mouse-enabled view whose mouseable area holds where (parent coordinates).
    virtual CView* getViewAt(const CPoint& where);

protected:
    CRect size;
    CRect mouseableArea;

private:
    CViewContainer* parentView = nullptr;
    CBitmap* background = nullptr;
    bool visible = true;
    bool mouseEnabled = true;
    bool transparent = false;
    bool dirty = true;
    bool wantsIdle = false;
};
