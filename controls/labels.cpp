/*
 * Draws two kinds of label: one that breaks its text at newlines and centres the block, and one
 * that behaves like a link. MultiLineLabel splits the text whenever it is set, and its drawText
 * paints the stored Lines, using the text passed in only to decide whether to draw.
 * HyperlinkButton tracks the pointer for its cursor and colour and announces a press of any button
 * as one complete edit.
 */
#include "controls/labels.h"

#include "gui/draw_context.h"
#include "gui/frame.h"

MultiLineLabel::MultiLineLabel(const CRect& size, const char* text, CBitmap* background, int style)
    : CTextLabel(size, text, background, style)
{
    // The base constructor cannot reach the setText override, so the first text is split here.
    split(text);
}

void MultiLineLabel::setText(const char* text)
{
    CTextLabel::setText(text);
    split(text);
}

void MultiLineLabel::split(const char* text)
{
    Lines.clear();
    if (!text) {
        return;
    }
    const std::string all = text;
    size_t start = 0;
    // An empty line in the middle is kept, while a final newline adds none: "a\n\nb" gives three
    // lines and "a\n" gives one.
    while (start < all.size()) {
        const size_t end = all.find('\n', start);
        if (end == std::string::npos) {
            Lines.push_back(all.substr(start));
            break;
        }
        Lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
}

void MultiLineLabel::drawText(CDrawContext* context, const char* text)
{
    if ((style & kNoTextStyle) || !text || !*text) {
        return;
    }
    const CRect r = CRect(size).inset(textInset.x, textInset.y);
    CRect remembered;
    context->getClipRect(remembered);
    // Intersected with the clip already set, so the label cannot paint outside what its caller
    // allowed. The former clip is put back at the end.
    context->setClipRect(r.intersected(remembered));
    context->setFont(font);
    const CCoord lineHeight = (context->getFontAscent() + context->getFontDescent()) * 1.5;
    const CCoord block = static_cast<CCoord>(Lines.size()) * lineHeight;
    const CCoord y0 = r.top + (r.getHeight() - block) / 2;
    const auto drawLines = [&](CCoord dx, CCoord dy) {
        for (size_t i = 0; i < Lines.size(); ++i) {
            const CRect line(r.left + dx, y0 + i * lineHeight + dy, r.right + dx, y0 + (i + 1) * lineHeight + dy);
            context->drawString(Lines[i].c_str(), line, horiAlign, true);
        }
    };
    // The shadow goes first, one pixel right and down, so that the text covers it.
    if (style & kShadowText) {
        context->setFontColor(shadowColor);
        drawLines(1, 1);
    }
    context->setFontColor(fontColor);
    drawLines(0, 0);
    context->setClipRect(remembered);
}

HyperlinkButton::HyperlinkButton(const CRect& size, IControlListener* newListener, int newTag, const char* text,
                                 CBitmap* background, int style)
    : CTextLabel(size, text, background, style)
{
    // A tag of 0 or a null listener leaves the label unconnected.
    if (newTag != 0 && newListener) {
        setTag(newTag);
        setListener(newListener);
    }
}

void HyperlinkButton::SetCursor()
{
    // A label outside a frame has no cursor to set.
    if (CFrame* frame = getFrame()) {
        frame->setCursor(MouseOver ? kCursorHand : kCursorDefault);
    }
}

CMouseEventResult HyperlinkButton::onMouseDown(CPoint&, const CButtonState&)
{
    SetCursor();
    beginEdit();
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult HyperlinkButton::onMouseMoved(CPoint&, const CButtonState&)
{
    SetCursor();
    return kMouseEventHandled;
}

CMouseEventResult HyperlinkButton::onMouseEntered(CPoint&, const CButtonState&)
{
    MouseOver = true;
    SetCursor();
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult HyperlinkButton::onMouseExited(CPoint&, const CButtonState&)
{
    MouseOver = false;
    SetCursor();
    setDirty(true);
    return kMouseEventHandled;
}

void HyperlinkButton::drawText(CDrawContext* context, const char* text)
{
    if ((style & kNoTextStyle) || !text || !*text) {
        return;
    }
    // The hover colour is put in fontColor just for the drawing call; without the restore it would
    // remain after the pointer has left.
    const CColor plain = fontColor;
    if (MouseOver) {
        fontColor = HighlightColour;
    }
    drawPlainText(context, text);
    fontColor = plain;
}
