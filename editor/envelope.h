// The graph editor of one breakpoint envelope of the selected sound: points joined by lines over
// the plot, axis arrows and two edge labels. A left press drags a point, or adds one on free plot
// area; a right press deletes an inner point. Edits go straight into the sound's EnvelopeData,
// which the audio thread reads while notes play; the control reports nothing to its listener and
// automates nothing. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "gui/control.h"
#include "state/state.h"

class Envelope : public CControl {
public:
    Envelope(CRect size, IControlListener* listener, int tag, ExternalStateData_v2* state, EnvelopeEnum env,
             ContextMenu* menu, int help);
    Envelope(const Envelope& other) = default;

    CBaseObject* newCopy() const override { return new Envelope(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    // Also ends any drag.
    void setViewSize(const CRect& rect, bool invalid = true) override;

    // Where point i is drawn, in the parent's coordinates.
    void GetControlPointPos(CPoint& out, int i) const;
    // Moves point DragPoint towards where under the ordering and floor rules; DragPoint follows it.
    void SetControlPointPos(const CPoint& where);
    bool IsPointDeletable() const;
    // Targets the editor at the selected sound's envelope again and redraws it.
    void ValueChanged();

    ContextMenu* RightClickMenu;
    HelpIDEnum HelpContext;
    CRect PlotRect;
    EnvelopeEnum EnvType;
    ExternalStateData_v2* ExternalState;
    EnvelopeData* EnvData;
    int DragPoint = -1;

private:
    void AddPointAt(const CPoint& where);
    void DeleteDragPoint();
    void DrawLabels(CDrawContext* context, int sound) const;
};

// A line from origin by (dx, dy) with a head of two strokes size pixels long at its tip; leaves the
// context's line style solid and its frame colour colour.
void DrawArrow(CDrawContext* context, const CPoint& origin, int dx, int dy, const CColor& colour, int size);
