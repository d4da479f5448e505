// The four sliders: a plain face, a groove of two nested bars and a bitmap thumb; the value jumps to
// the click and then follows the pointer, with the thumb's centre under it. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "controls/highlightable.h"
#include "gui/bitmap.h"
#include "gui/control.h"

class CFrame;

// The input or output level of the main window, 0 to 2, vertical.
class IOSlider : public CControl {
public:
    IOSlider(CRect& size, IControlListener* listener, int tag, bool isOutput, ContextMenu* menu);
    IOSlider(const IOSlider& other);
    ~IOSlider() override;

    CBaseObject* newCopy() const override { return new IOSlider(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    ContextMenu* RightClickMenu;
    bool Dragging = false;
    bool IsOutput;
    CRect TrackRect;
    CRect LabelRect;
    CBitmap* Thumb;
};

// One sound's level in its mixer strip, 0 to 1, vertical; the bar takes the sound's colour, bright
// while the strip is highlighted.
class LevelSlider : public CControl, public IHighlightableControl {
public:
    LevelSlider(CRect& size, IControlListener* listener, int tag, int soundIndex, bool highlighted, ContextMenu* menu);
    LevelSlider(const LevelSlider& other);
    ~LevelSlider() override;

    CBaseObject* newCopy() const override { return new LevelSlider(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void SetHighlight(bool on) override;

    ContextMenu* RightClickMenu;
    int SoundIndex;
    bool Highlighted;
    CBitmap* Thumb;
};

// The dry/wet blend, 0 to 1, horizontal, between its "DRY" and "WET" labels.
class MixSlider : public CControl {
public:
    MixSlider(CRect& size, IControlListener* listener, int tag, CFrame& frame, ContextMenu* menu);
    MixSlider(const MixSlider& other);
    ~MixSlider() override;

    CBaseObject* newCopy() const override { return new MixSlider(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    ContextMenu* RightClickMenu;
    CBitmap* Thumb;
};

// The current pattern's shuffle amount, 0 to 1, horizontal.
class ShuffleSlider : public CControl {
public:
    ShuffleSlider(CRect& size, IControlListener* listener, int tag, CFrame& frame, ContextMenu* menu);
    ShuffleSlider(const ShuffleSlider& other);
    ~ShuffleSlider() override;

    CBaseObject* newCopy() const override { return new ShuffleSlider(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    ContextMenu* RightClickMenu;
    CBitmap* Thumb;
};
