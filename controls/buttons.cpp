/*
 * Implements three click controls that keep their state in plain members instead of the CControl
 * value. A left press updates the member first and then calls announce, so a listener that reads
 * the control during valueChanged already finds the new state. Other presses may open the shared
 * ContextMenu through PopUpContextMenu. Changes of state mark the control dirty, and draw paints
 * purely from the members and clears that mark at its end.
 */
#include "controls/buttons.h"

#include "controls/fixed_text.h"
#include "controls/palette.h"
#include "gui/draw_context.h"

#include <cmath>

namespace {
// A user's toggle or click, bracketed for the host and announced.
void announce(CControl* control)
{
    // The CControl value is not touched here, so a listener has to read the control's own state,
    // such as Lit or Ticked, to learn what changed. The begin and end calls must enclose
    // valueChanged to form one complete edit.
    control->beginEdit();
    control->valueChanged();
    control->endEdit();
}
}

LightUpBox::LightUpBox(CRect size, IControlListener* listener, int tag, const char* label, int soundIndex,
                       bool highlighted, ContextMenu* menu, bool isSolo)
    : CControl(size, listener, tag),
      RightClickMenu(menu),
      IsSolo(isSolo),
      SoundIndex(soundIndex),
      Highlighted(highlighted)
{
    // Label has 14 bytes, so a label longer than 13 characters is cut.
    CopyText(Label, label);
}

// Sets the state from the program's side: the box is marked for redraw but announce is not called,
// so a listener can push a state back without starting another edit.
void LightUpBox::MySetValue(bool on)
{
    Lit = on;
    setDirty(true);
}

void LightUpBox::SetHighlight(bool on)
{
    if (Highlighted != on) {
        Highlighted = on;
        setDirty(true);
    }
}

void LightUpBox::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    // The area that takes the mouse is held apart from the view rectangle and has to follow it, or
    // a moved control would still react at its former place.
    setMouseableArea(rect);
}

void LightUpBox::draw(CDrawContext* context)
{
    context->setFillColor(Lit ? CColor{148, 148, 148, 255} : ControlBk);
    context->drawRect(size, kDrawFilled);
    context->setFrameColor(CColor{64, 64, 64, 255});
    context->setLineWidth(1);
    context->drawRect(size, kDrawStroked);
    context->setFont(kNormalFontVerySmall);
    context->setFontColor(kWhiteCColor);
    context->drawString(Label, size, kCenterText, true);
    setDirty(false);
}

CMouseEventResult LightUpBox::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        Lit = !Lit;
        announce(this);
        setDirty(true);
        return kMouseEventHandled;
    }
    // Every press except a left one arrives here, not just the right button. The parameter index
    // of -1 leaves "Map MIDI control" out of the menu, and the last argument puts "Sound..." in.
    return PopUpContextMenu(this, RightClickMenu, where, HELP_MUTE_SOLO, -1, true);
}

CheckBox::CheckBox(CRect size, IControlListener* listener, int tag, const char* label, ContextMenu* menu,
                   int helpContext, bool offerSound)
    : CControl(size, listener, tag), RightClickMenu(menu), HelpContext(helpContext), OfferSound(offerSound)
{
    SetColor(kBlackCColor, kGreyCColor, kWhiteCColor);
    CopyText(Label, label);
    // The base constructor cannot reach this class's override, so the call is made here; without
    // it BoxRect and LabelRect would not be laid out for the first draw.
    setViewSize(size, true);
}

void CheckBox::SetColor(CColor back, CColor box, CColor fore)
{
    BackColour = back;
    BoxColour = box;
    ForeColour = fore;
}

void CheckBox::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
    // The box is a square at the right end, as wide as the control is high, and the label gets the
    // rest. A control from 0 to 80 across and 12 high has its label from 0 to 68 and its box from
    // 68 to 80.
    BoxRect = CRect(rect.right - rect.getHeight(), rect.top, rect.right, rect.bottom);
    LabelRect = CRect(rect.left, rect.top, BoxRect.left, rect.bottom);
}

void CheckBox::draw(CDrawContext* context)
{
    context->setLineWidth(1);
    context->setFillColor(BackColour);
    context->setFrameColor(BackColour);
    context->drawRect(size, kDrawFilledAndStroked);
    // The face has just been painted over the box too, so a box of the same colour needs no second
    // fill.
    if (!(BoxColour == BackColour)) {
        context->setFillColor(BoxColour);
        context->drawRect(BoxRect, kDrawFilled);
    }
    // The outline takes the text colour under the pointer and the face colour otherwise.
    context->setFrameColor(MouseOver ? ForeColour : BackColour);
    context->drawRect(BoxRect, kDrawStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(ForeColour);
    context->drawString(Label, LabelRect, kRightText, true);
    if (Ticked) {
        const CRect& b = BoxRect;
        const CCoord w = b.getWidth();
        const CCoord h = b.getHeight();
        context->setFrameColor(ForeColour);
        // The tick is two strokes that meet at this point. In a 12 by 12 box at the origin they
        // run from (3, 6) to (6, 9) and on to (10, 2).
        const CPoint bend(b.left + w / 2, b.bottom - h / 4);
        context->drawLine(CPoint(b.left + w / 4, b.top + h / 2), bend);
        context->drawLine(bend, CPoint(b.right + 1 - w / 4, b.top + h / 4 - 1));
    }
    setDirty(false);
}

CMouseEventResult CheckBox::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        // Flipped before announce, because the listener may read MyGetValue during the call.
        Ticked = !Ticked;
        announce(this);
        setDirty(true);
        return kMouseEventHandled;
    }
    if (buttons.isRightButton()) {
        return PopUpContextMenu(this, RightClickMenu, where, HelpContext, -1, OfferSound);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CheckBox::onMouseEntered(CPoint&, const CButtonState&)
{
    MouseOver = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CheckBox::onMouseExited(CPoint&, const CButtonState&)
{
    MouseOver = false;
    setDirty(true);
    return kMouseEventHandled;
}

SpinButton::SpinButton(CRect size, IControlListener* listener, int tag, bool pointsUp, ContextMenu* menu,
                       int helpContext, int paramIndex)
    : CControl(size, listener, tag), RightClickMenu(menu), HelpContext(helpContext), ParamIndex(paramIndex), PointsUp(pointsUp)
{
    setViewSize(size, true);
}

void SpinButton::Enable(bool on)
{
    if (Enabled != on) {
        Enabled = on;
        setDirty(true);
    }
}

void SpinButton::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

void SpinButton::draw(CDrawContext* context)
{
    const CRect& v = size;
    context->setLineWidth(1);
    // The lighter fill and the white hover frame both depend on Enabled, so a disabled button
    // shows neither, whatever the other two flags hold.
    context->setFillColor(Enabled && WasClicked ? CColor{128, 128, 128, 255} : CColor{95, 95, 95, 255});
    context->setFrameColor(Enabled && MouseOver ? kWhiteCColor : CColor{95, 95, 95, 255});
    context->drawRect(v, kDrawFilledAndStroked);
    context->setFrameColor(Enabled ? kWhiteCColor : CColor{142, 142, 142, 255});
    // Cut to a whole pixel: edges at 10 and 25 give 17, not 17.5. Column g starts the left arms
    // and g + 1 the right ones, which makes the tip two pixels wide.
    const CCoord g = std::trunc((v.left + v.right) / 2);
    const CCoord d = PointsUp ? 1 : -1;
    const CCoord y0 = PointsUp ? v.top + 2 : v.bottom - 2;
    // Two arrowheads, each of two adjacent lines. Pointing up with the top at 0, the tips lie at
    // 2, 3, 6 and 7 and the arms end five pixels lower; pointing down, d mirrors all of this from
    // the bottom edge.
    for (const CCoord y : {y0, y0 + d, y0 + 4 * d, y0 + 5 * d}) {
        context->drawLine(CPoint(g, y), CPoint(g - 5, y + 5 * d));
        context->drawLine(CPoint(g + 1, y), CPoint(g + 6, y + 5 * d));
    }
    setDirty(false);
}

CMouseEventResult SpinButton::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Tested before the buttons are told apart, so a disabled button does not open the context
    // menu either.
    if (!Enabled) {
        return kMouseEventNotHandled;
    }
    if (buttons.isLeftButton()) {
        // Set ahead of announce, so that a listener already finds it true.
        WasClicked = true;
        announce(this);
        setDirty(true);
        return kMouseEventHandled;
    }
    if (buttons.isRightButton()) {
        return PopUpContextMenu(this, RightClickMenu, where, HelpContext, ParamIndex, false);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult SpinButton::onMouseEntered(CPoint&, const CButtonState&)
{
    // Tracked even while the button is disabled, so that a button enabled under a resting pointer
    // gets its hover frame with the redraw that Enable asks for.
    MouseOver = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult SpinButton::onMouseExited(CPoint&, const CButtonState&)
{
    MouseOver = false;
    setDirty(true);
    return kMouseEventHandled;
}
