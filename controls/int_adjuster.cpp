/*
 * Steps a number by mouse clicks and keeps its display text matched to it. onMouseDown works out
 * the wanted value, setValue has CControl store it within vmin and vmax and then builds
 * ValueString from what was stored, and draw merely paints that text. Limits and unit texts must
 * therefore be in place before setValue runs, an order the constructor keeps.
 */
#include "controls/int_adjuster.h"

#include "controls/fixed_text.h"
#include "controls/palette.h"
#include "platform/trace.h"
#include "gui/draw_context.h"
#include "platform/integer_text.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

std::string decimal(int n)
{
    // The longest 32-bit value, -2147483648, needs 12 bytes with its terminator.
    char text[16];
    myitoa(n, text);
    return text;
}

// Thousandths grow their step with their size: 1 below 100, 10 from 100, 100 from 1000. The size
// is the smaller of the old value and the value a plain step would give, so a click up from a
// threshold and the click back down land where they started, and a click never changes direction.
int thousandthsFactor(float oldValue, float plainNew)
{
    // From 100 a click up uses 100 and gives 110, and the click back compares 110 with 109 and
    // returns to 100. From 100 down the smaller value is 99, so the step is 1, and 99 goes back up
    // to 100.
    const float size = std::min(oldValue, plainNew);
    if (size >= 1000) {
        return 100;
    }
    if (size >= 100) {
        return 10;
    }
    return 1;
}
}

IntAdjuster::IntAdjuster(CRect size, IControlListener* listener, int tag, int minimum, int maximum,
                         const char* caption, const char* caption2, const char* pluralUnit, const char* singularUnit,
                         int valueWidth, IntAdjusterType kind, ContextMenu* menu, int helpContext, int paramIndex,
                         bool offerSound)
    : CControl(size, listener, tag),
      RightClickMenu(menu),
      HelpContext(helpContext),
      ParamIndex(paramIndex),
      OfferSound(offerSound),
      ValueWidth(valueWidth),
      Kind(kind)
{
    CopyText(Caption, caption);
    CopyText(Caption2, caption2);
    CopyText(PluralUnit, pluralUnit);
    CopyText(SingularUnit, singularUnit);
    vmin = static_cast<float>(minimum);
    vmax = static_cast<float>(maximum);
    SetColor(ControlBk, ControlBk, kWhiteCColor);
    // Depends on the limits and units set above: 0 is clamped into the range, so a range of 1 to
    // 16 starts at 1, and the first text already carries its unit.
    setValue(0);
    setViewSize(size, true);
}

void IntAdjuster::SetColor(CColor back, CColor valueBack, CColor fore)
{
    BackColour = back;
    ValueBackColour = valueBack;
    ForeColour = fore;
    setDirty(true);
}

void IntAdjuster::setValue(float newValue)
{
    CControl::setValue(newValue);
    DoTrace("IntAdjuster::setValue() val = %f", newValue);
    // Taken from the stored value and not from newValue, so the text shows the number after
    // clamping. The cast drops any fraction.
    const int n = static_cast<int>(value);
    std::string text;
    switch (Kind) {
    case IA_NOTE:
        // 61 gives index 1 and octave 5, hence "C#5" and the unit. Adding 12 before the second
        // remainder keeps the index between 0 and 11 for a negative number too.
        text = std::string(kNoteNames[((n % 12) + 12) % 12]) + decimal(n / 12) + PluralUnit;
        break;
    case IA_THOUSANDTHS: {
        const int magnitude = std::abs(n);
        // The digits come from the magnitude and the sign is written separately, as -250 / 1000 is
        // 0 and would lose it: -250 reads "-0.250" and 1250 reads "1.250". The singular unit is
        // used at exactly 1000.
        char fraction[4] = {char('0' + magnitude / 100 % 10), char('0' + magnitude / 10 % 10), char('0' + magnitude % 10), 0};
        text = (n < 0 ? "-" : "") + decimal(magnitude / 1000) + "." + fraction + (value == 1000 ? SingularUnit : PluralUnit);
        break;
    }
    case IA_SEMITONES:
    case IA_PLAIN:
        // Only exactly 1 takes the singular unit; 0 and -1 take the plural. The two kinds differ
        // in their modifier step, not in their text.
        text = decimal(n) + (value == 1 ? SingularUnit : PluralUnit);
        break;
    }
    // ValueString has 12 bytes, so number and unit together are cut after 11 characters.
    CopyText(ValueString, text.c_str());
}

void IntAdjuster::setViewSize(const CRect& rect, bool invalid)
{
    CControl::setViewSize(rect, invalid);
    setMouseableArea(rect);
    const CCoord h = rect.getHeight();
    if (!Caption2[0]) {
        ValueRect = CRect(rect.right - ValueWidth, rect.top, rect.right, rect.bottom);
        CaptionRect = CRect(rect.left, rect.top, ValueRect.left, rect.bottom);
    } else {
        // With two captions the value box takes the middle half of the height and the captions
        // share the left side. At a height of 40 the box spans 10 to 30 and the captions meet at
        // 20.
        ValueRect = CRect(rect.right - ValueWidth, rect.top + h / 4, rect.right, rect.bottom - h / 4);
        CaptionRect = CRect(rect.left, rect.top, ValueRect.left, rect.top + h / 2);
        Caption2Rect = CRect(rect.left, rect.top + h / 2, ValueRect.left, rect.bottom);
    }
}

void IntAdjuster::draw(CDrawContext* context)
{
    context->setLineWidth(1);
    context->setFillColor(BackColour);
    context->setFrameColor(BackColour);
    context->drawRect(size, kDrawFilledAndStroked);
    if (!(ValueBackColour == BackColour)) {
        context->setFillColor(ValueBackColour);
        context->drawRect(ValueRect, kDrawFilled);
    }
    context->setFrameColor(MouseOver ? ForeColour : BackColour);
    context->drawRect(ValueRect, kDrawStroked);
    context->setFont(kNormalFontSmall);
    context->setFontColor(ForeColour);
    context->drawString(Caption, CaptionRect, kCenterText, true);
    if (Caption2[0]) {
        context->drawString(Caption2, Caption2Rect, kCenterText, true);
    }
    context->drawString(ValueString, ValueRect, kCenterText, true);
    setDirty(false);
}

CMouseEventResult IntAdjuster::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    // Inside the value box every button steps the value, the left one down and others up, so the
    // context menu opens only from a right press outside the box.
    if (ValueRect.pointInside(where)) {
        const int dir = buttons.isLeftButton() ? -1 : 1;
        const bool modifier = (buttons & (kShift | kControl | kAlt)) != 0;
        // A modifier moves notes and semitones by an octave of 12 and other kinds by 10.
        int amount = modifier ? (Kind == IA_NOTE || Kind == IA_SEMITONES ? 12 : 10) : 1;
        const float old = value;
        if (Kind == IA_THOUSANDTHS) {
            // The factor multiplies the modifier's step: 1500 thousandths clicked up with Shift
            // moves by 10 * 100 to 2500.
            amount *= thousandthsFactor(old, old + static_cast<float>(dir));
        }
        const float newValue = old + static_cast<float>(dir * amount);
        beginEdit();
        DoTrace("IntAdjuster::onMouseDown() dir = %d, amount = %d, oldIntVal = %d, newValue = %d", dir, amount,
                static_cast<int>(old), static_cast<int>(newValue));
        // newValue may lie outside the range; setValue clamps it. At a limit the value stays put,
        // yet the edit is still reported.
        setValue(newValue);
        valueChanged();
        endEdit();
        return kMouseEventHandled;
    }
    if (buttons.isRightButton()) {
        return PopUpContextMenu(this, RightClickMenu, where, HelpContext, ParamIndex, OfferSound);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult IntAdjuster::onMouseEntered(CPoint&, const CButtonState&)
{
    MouseOver = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult IntAdjuster::onMouseExited(CPoint&, const CButtonState&)
{
    MouseOver = false;
    setDirty(true);
    return kMouseEventHandled;
}
