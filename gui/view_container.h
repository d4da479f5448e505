// A view that owns and draws child views; later children lie on top. The container passes a press
// to the top-most child under the point, and on to the ones beneath only while the children it
// passes are transparent; it keeps sending the rest of that gesture to the child that took it.
// GUI thread only.
#pragma once

#include "gui/view.h"

#include <vector>

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;
    CViewContainer(const CViewContainer&) = delete;
    CViewContainer& operator=(const CViewContainer&) = delete;

    // Takes over the caller's reference to view.
    virtual bool addView(CView* view);
    // Drops the container's reference when withForget, else hands it to the caller.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;

    void setBackgroundColor(const CColor& colour);
    CColor getBackgroundColor() const { return backgroundColor; }

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    // Draws the container's own background (colour and bitmap) in its rectangle.
    virtual void drawBackgroundRect(CDrawContext* context, const CRect& updateRect);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;

    void setViewSize(const CRect& rect, bool invalid = true) override;
    CPoint& localToFrame(CPoint& point) const override;
    CPoint& frameToLocal(CPoint& point) const override;
    CView* getViewAt(const CPoint& where) override;
    CViewContainer* asViewContainer() override { return this; }
    const CViewContainer* asViewContainer() const override { return this; }

    // The child that took the current press, if any.
    CView* getMouseDownView() const { return mouseDownView; }
    void clearMouseDownView(const CView* view);

protected:
    std::vector<CView*> children;

private:
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
};
