// Click controls: the lit "Solo"/"Mute" boxes, the labelled tick box and the pattern step button.
// The two toggles keep their state themselves (MyGetValue/MySetValue); the step button only reports
// clicks. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "controls/highlightable.h"
#include "gui/control.h"

class LightUpBox : public CControl, public IHighlightableControl {
public:
    LightUpBox(CRect size, IControlListener* listener, int tag, const char* label, int soundIndex, bool highlighted,
               ContextMenu* menu, bool isSolo);
    LightUpBox(const LightUpBox& other) = default;

    CBaseObject* newCopy() const override { return new LightUpBox(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void SetHighlight(bool on) override;

    void MySetValue(bool on);
    bool MyGetValue() const { return Lit; }

    ContextMenu* RightClickMenu;
    bool IsSolo;
    int SoundIndex;
    bool Highlighted;
    bool Lit = false;
    char Label[14] = {};
};

class CheckBox : public CControl {
public:
    CheckBox(CRect size, IControlListener* listener, int tag, const char* label, ContextMenu* menu, int helpContext,
             bool offerSound);
    CheckBox(const CheckBox& other) = default;

    CBaseObject* newCopy() const override { return new CheckBox(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    // Colours in the order face, box, text; they show on the next redraw.
    void SetColor(CColor back, CColor box, CColor fore);
    // Sets the state without telling the listener or redrawing.
    void MySetValue(bool on) { Ticked = on; }
    bool MyGetValue() const { return Ticked; }

    ContextMenu* RightClickMenu;
    int HelpContext;
    bool OfferSound;
    bool Ticked = false;
    bool MouseOver = false;
    CRect LabelRect;
    CRect BoxRect;
    char Label[12] = {};
    CColor BackColour;
    CColor BoxColour;
    CColor ForeColour;
};

class SpinButton : public CControl {
public:
    SpinButton(CRect size, IControlListener* listener, int tag, bool pointsUp, ContextMenu* menu, int helpContext,
               int paramIndex);
    SpinButton(const SpinButton& other) = default;

    CBaseObject* newCopy() const override { return new SpinButton(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    // A disabled button takes no presses and draws greyed out.
    void Enable(bool on);

    ContextMenu* RightClickMenu;
    int HelpContext;
    int ParamIndex;
    bool PointsUp;
    bool Enabled = false;
    bool MouseOver = false;
    bool WasClicked = false;
};
