/*
 * Draws a titled button and turns a press and release into a value change. The press opens an edit
 * and remembers the value, moves with the button held lower or raise the button as the pointer
 * enters or leaves, and the release decides whether it was a click. The edit is closed on release
 * either way, so beginEdit and endEdit stay paired.
 */
#include "gui/text_button.h"

#include "gui/draw_context.h"

CTextButton::CTextButton(const CRect& size, IControlListener* newListener, int32_t newTag, const char* newTitle,
                         Style newStyle)
    : CControl(size, newListener, newTag), title(newTitle ? newTitle : ""), style(newStyle), font(kNormalFont)
{
}

void CTextButton::setTitle(const char* newTitle)
{
    title = newTitle ? newTitle : "";
    setDirty(true);
}

void CTextButton::setFont(CFontRef newFont)
{
    font = newFont ? newFont : kNormalFont;
    setDirty(true);
}

void CTextButton::setTextColor(const CColor& colour)
{
    textColor = colour;
    setDirty(true);
}

void CTextButton::draw(CDrawContext* context)
{
    // An on/off button stays drawn down while its value is above vmin, even when the mouse is not
    // holding it.
    const bool down = pressed || (style == kOnOffStyle && value > vmin);
    context->setFillColor(down ? CColor{150, 150, 150, 255} : CColor{214, 214, 214, 255});
    context->setFrameColor(CColor{60, 60, 60, 255});
    context->setLineWidth(1);
    context->drawRect(size, kDrawFilledAndStroked);
    context->setFrameColor(down ? CColor{110, 110, 110, 255} : kWhiteCColor);
    context->drawLine(CPoint(size.left + 1, size.top + 1), CPoint(size.right - 1, size.top + 1));
    context->setFont(font);
    context->setFontColor(textColor);
    context->drawString(title.c_str(), size, kCenterText);
    setDirty(false);
}

CMouseEventResult CTextButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return kMouseEventNotHandled;
    }
    pressed = true;
    valueAtPress = value;
    beginEdit();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        // Dragging out raises the button and dragging back in lowers it again; a redraw is
        // requested just when that state flips.
        const bool inside = size.pointInside(where);
        if (inside != pressed) {
            pressed = inside;
            setDirty(true);
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp(CPoint& where, const CButtonState&)
{
    // Must be worked out before pressed is cleared. A release outside changes no value.
    const bool clicked = pressed && size.pointInside(where);
    pressed = false;
    setDirty(true);
    if (clicked) {
        // A kick reports the press with its maximum and falls back silently; an on/off button flips.
        if (style == kKickStyle) {
            value = vmax;
            valueChanged();
            // The value returns to vmin after the listener was told, with no second call, so one
            // click gives one notification.
            value = vmin;
        } else {
            // Flips from the value held at the press, so a change made elsewhere while the mouse
            // was down does not reverse the result. With a range of 0 to 1, a press at 1 gives 0.
            value = valueAtPress > vmin ? vmin : vmax;
            valueChanged();
        }
    }
    endEdit();
    return kMouseEventHandled;
}
