// An integer shown as text in a value box beside a caption; a left click on the box steps it down,
// a right click up, a modifier makes the step large. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "gui/control.h"

enum IntAdjusterType {
    IA_NOTE = 0,
    IA_SEMITONES = 1,
    IA_THOUSANDTHS = 2,
    IA_PLAIN = 3,
};

class IntAdjuster : public CControl {
public:
    IntAdjuster(CRect size, IControlListener* listener, int tag, int minimum, int maximum, const char* caption,
                const char* caption2, const char* pluralUnit, const char* singularUnit, int valueWidth,
                IntAdjusterType kind, ContextMenu* menu, int helpContext, int paramIndex, bool offerSound);
    IntAdjuster(const IntAdjuster& other) = default;

    CBaseObject* newCopy() const override { return new IntAdjuster(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    // Clamps, traces and rebuilds the text; does not redraw.
    void setValue(float value) override;

    void SetColor(CColor back, CColor valueBack, CColor fore);

    ContextMenu* RightClickMenu;
    int HelpContext;
    int ParamIndex;
    bool OfferSound;
    int ValueWidth;
    IntAdjusterType Kind;
    bool MouseOver = false;
    CRect CaptionRect;
    CRect Caption2Rect;
    CRect ValueRect;
    char PluralUnit[16] = {};
    char SingularUnit[16] = {};
    char Caption[16] = {};
    char Caption2[16] = {};
    char ValueString[12] = {};
    CColor BackColour;
    CColor ValueBackColour;
    CColor ForeColour;
};
