// The rotary control of the mixer strips: a bitmap face with an indicator line, its name above and
// its value text below; dragged vertically, 160 pixels for the whole range. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "controls/fixed_text.h"
#include "controls/highlightable.h"
#include "gui/bitmap.h"
#include "gui/control.h"

class Knob : public CControl, public IHighlightableControl {
public:
    Knob(CRect& size, IControlListener* listener, int tag, int soundIndex, const char* name, const char* units,
         bool highlighted, ContextMenu* menu, int helpContext, int paramIndex);
    Knob(const Knob& other);
    ~Knob() override;

    CBaseObject* newCopy() const override { return new Knob(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void SetHighlight(bool on) override;

    // The value (clamped) and the text shown under the face; neither redraws by itself.
    using CControl::setValue;
    void setValue(float value, const char* text);

    ContextMenu* RightClickMenu;
    int SoundIndex;
    int HelpContext;
    int ParamIndex;
    int TextHeight = 10;
    char DisplayText[20] = {};
    char Name[20] = {};
    char Units[20] = {};
    char ValueText[20] = {};
    bool Dragging = false;
    int DragStartY = 0;
    float DragStartValue = 0;
    bool Highlighted;
    CBitmap* SmallFace;
    CBitmap* LargeFace;
};

// A line of the given width and colour; the context's line width is left as it was.
void DrawThickLine(CDrawContext* context, CPoint& from, CPoint& to, double width, const CColor& colour);
