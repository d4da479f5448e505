/*
 * Builds a menu button and two name fields that choose between their base class's mouse handling
 * and a right-click menu opened with PopUpContextMenu. The mouse area is separate from the view
 * rectangle, so each setViewSize override sets both. MyOptionMenu also derives TitleRect there,
 * which draw paints and onMouseDown tests. Highlighting decides whether a sound's name field takes
 * a left click, and SetColors turns the same flags into colours.
 */
#include "controls/menus.h"

#include "controls/fixed_text.h"
#include "controls/palette.h"
#include "gui/frame.h"

#include <algorithm>

// A titleWidth of 0 or less makes the title box as wide as the whole view.
MyOptionMenu::MyOptionMenu(CRect& size, IControlListener* listener, int tag, const char* title, bool smallFont,
                           int titleWidth, ContextMenu* menu, HelpIDEnum helpContext, int paramIndex, bool offerSound)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0),
      RightClickMenu(menu),
      HelpContext(helpContext),
      ParamIndex(paramIndex),
      OfferSound(offerSound),
      TitleWidth(titleWidth > 0 ? titleWidth : static_cast<int>(size.getWidth())),
      SmallFont(smallFont)
{
    // Called here because the base constructor cannot reach this override; without it TitleRect
    // would stay empty. It reads TitleWidth, which is already initialised.
    setViewSize(size, true);
    SetText(title);
    SetColor(ControlBk, ControlBk, kWhiteCColor);
}

void MyOptionMenu::SetText(const char* text)
{
    CopyText(Title, text);
}

void MyOptionMenu::SetColor(CColor back, CColor titleBack, CColor fore)
{
    BackColour = back;
    TitleBackColour = titleBack;
    ForeColour = fore;
}

int32_t MyOptionMenu::getCurrentIndex(bool countSeparator) const
{
    return COptionMenu::getCurrentIndex(countSeparator);
}

// TitleRect is in the same coordinates as rect, so it must be worked out again on each move: a
// left edge of 10 and a TitleWidth of 60 give a box from 10 to 70.
void MyOptionMenu::setViewSize(const CRect& rect, bool invalid)
{
    COptionMenu::setViewSize(rect, invalid);
    setMouseableArea(rect);
    TitleRect = CRect(rect.left, rect.top, rect.left + TitleWidth, rect.bottom);
}

void MyOptionMenu::draw(CDrawContext* context)
{
    context->setLineWidth(1);
    context->setFillColor(BackColour);
    context->setFrameColor(BackColour);
    context->drawRect(size, kDrawFilledAndStroked);
    context->setFillColor(TitleBackColour);
    context->drawRect(TitleRect, kDrawFilled);
    // The outline takes the text colour only while hovered; otherwise it is drawn in the back
    // colour, which covers the hover outline.
    context->setFrameColor(MouseOver ? ForeColour : BackColour);
    context->drawRect(TitleRect, kDrawStroked);
    context->setFont(SmallFont ? kNormalFontVerySmall : kNormalFont);
    context->setFontColor(ForeColour);
    context->drawString(Title, TitleRect, kCenterText, true);
    setDirty(false);
}

// Only the title box reacts to the left button, even when the view is wider. Any other button
// opens the context menu, if there is one.
CMouseEventResult MyOptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        return TitleRect.pointInside(where) ? COptionMenu::onMouseDown(where, buttons) : kMouseEventNotHandled;
    }
    if (!RightClickMenu) {
        return kMouseEventNotHandled;
    }
    return PopUpContextMenu(this, RightClickMenu, where, HelpContext, ParamIndex, OfferSound);
}

CMouseEventResult MyOptionMenu::onMouseEntered(CPoint&, const CButtonState&)
{
    MouseOver = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult MyOptionMenu::onMouseExited(CPoint&, const CButtonState&)
{
    MouseOver = false;
    setDirty(true);
    return kMouseEventHandled;
}

PopupNameEdit::PopupNameEdit(CRect& size, IControlListener* listener, int tag, ContextMenu* menu)
    : CTextEdit(size, listener, tag, "", nullptr, 0), RightClickMenu(menu)
{
    setFont(kNormalFontVerySmall);
}

// Focus goes through the frame when the view is attached to one. A field that already has the
// focus is left alone, so typing in progress is not restarted.
void PopupNameEdit::popup()
{
    CFrame* frame = getFrame();
    if (!frame) {
        takeFocus();
    } else if (frame->getFocusView() != this) {
        frame->setFocusView(this);
    }
}

void PopupNameEdit::draw(CDrawContext* context)
{
    CTextEdit::draw(context);
}

CMouseEventResult PopupNameEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isRightButton()) {
        // 5 is the parameter number that the editor also gives the pattern menu and its arrows.
        return PopUpContextMenu(this, RightClickMenu, where, HELP_PATTERN, 5, false);
    }
    return CTextEdit::onMouseDown(where, buttons);
}

void PopupNameEdit::setViewSize(const CRect& rect, bool invalid)
{
    CTextEdit::setViewSize(rect, invalid);
    setMouseableArea(rect);
}

// The sound index is clamped to 0 to 3 before SetColors uses it to index the palette: 7 becomes 3
// and -1 becomes 0.
SoundNameEdit::SoundNameEdit(CRect& size, IControlListener* listener, int tag, int soundIndex, bool soundColoured,
                             bool highlighted, ContextMenu* menu)
    : CTextEdit(size, listener, tag, nullptr, nullptr, 0),
      RightClickMenu(menu),
      SoundColoured(soundColoured),
      Highlighted(highlighted),
      SoundIndex(std::clamp(soundIndex, 0, 3))
{
    setFont(kNormalFontVerySmall);
    SetColors();
}

// Must run again after a change of SoundColoured, Highlighted or SoundIndex. The highlight shows
// in the background only for a sound-coloured field.
void SoundNameEdit::SetColors()
{
    setFrameColor(CColor{64, 64, 64, 255});
    setFontColor(SoundColoured ? LightSoundCol[SoundIndex] : kWhiteCColor);
    setBackColor(SoundColoured && Highlighted ? CColor{64, 64, 64, 255} : ControlBk);
}

void SoundNameEdit::SetHighlight(bool on)
{
    if (Highlighted != on) {
        Highlighted = on;
        SetColors();
        setDirty(true);
    }
}

CMouseEventResult SoundNameEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (buttons.isLeftButton()) {
        // A left click on a field that is not highlighted is reported as handled but opens
        // nothing.
        return Highlighted ? CTextEdit::onMouseDown(where, buttons) : kMouseEventHandled;
    }
    if (buttons.isRightButton()) {
        return PopUpContextMenu(this, RightClickMenu, where, HELP_SOUND_NAME, -1, true);
    }
    return kMouseEventNotHandled;
}

void SoundNameEdit::setViewSize(const CRect& rect, bool invalid)
{
    CTextEdit::setViewSize(rect, invalid);
    setMouseableArea(rect);
}
