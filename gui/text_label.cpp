/*
 * Draws text displays in two layers, a background and then the text, under the control of style
 * bits. CParamDisplay shows whatever displayText returns, by default its value as a number, while
 * CTextLabel shows a stored string through drawText, and CMultiLineTextLabel has its own drawText
 * that splits it into lines. Setters store a property and mark the view dirty, and the draw
 * methods clear that mark at the end.
 */
#include "gui/text_label.h"

#include "gui/bitmap.h"

#include <cstdio>

// Starts with no listener and tag 0; a derived control that reports changes sets both itself.
CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), font(kNormalFontSmall), style(style)
{
}

CParamDisplay::CParamDisplay(const CParamDisplay& other) = default;

void CParamDisplay::setFont(CFontRef newFont)
{
    // Null selects the default small font, so the drawing code has a font to use.
    font = newFont ? newFont : kNormalFontSmall;
    setDirty(true);
}

void CParamDisplay::setFontColor(const CColor& colour)
{
    fontColor = colour;
    setDirty(true);
}

void CParamDisplay::setBackColor(const CColor& colour)
{
    backColor = colour;
    setDirty(true);
}

void CParamDisplay::setFrameColor(const CColor& colour)
{
    frameColor = colour;
    setDirty(true);
}

void CParamDisplay::setShadowColor(const CColor& colour)
{
    shadowColor = colour;
    setDirty(true);
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    horiAlign = align;
    setDirty(true);
}

void CParamDisplay::setTextInset(const CPoint& inset)
{
    textInset = inset;
    setDirty(true);
}

void CParamDisplay::setStyle(int32_t newStyle)
{
    style = newStyle;
    setDirty(true);
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    // This bit drops the fill, frame and bitmap together; the text has its own bit, kNoTextStyle.
    if (style & kNoDrawStyle) {
        return;
    }
    if (!getTransparency()) {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
        // The plain outline is left out for both 3D styles as well as for kNoFrame.
        if (!(style & kNoFrame) && !(style & (k3DIn | k3DOut))) {
            context->setFrameColor(frameColor);
            context->setLineWidth(1);
            context->drawRect(size, kDrawStroked);
        }
    }
    // Drawn after the fill so that it lies on top, and also when the view is transparent.
    if (CBitmap* bitmap = getBackground()) {
        bitmap->draw(context, size);
    }
}

void CParamDisplay::drawPlainText(CDrawContext* context, const char* text)
{
    if ((style & kNoTextStyle) || !text || !*text) {
        return;
    }
    const CRect area = CRect(size).inset(textInset.x, textInset.y);
    context->setFont(font);
    // The shadow goes first, one pixel right and down, so the text covers it where they overlap.
    if (style & kShadowText) {
        context->setFontColor(shadowColor);
        context->drawString(text, CRect(area).offset(1, 1), horiAlign, antialias);
    }
    context->setFontColor(fontColor);
    context->drawString(text, area, horiAlign, antialias);
}

std::string CParamDisplay::displayText() const
{
    char text[32];
    // Two decimals, so 0.5 shows as "0.50". snprintf cuts a longer number to 31 characters plus
    // the terminator, so a huge value cannot overrun the buffer.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void CParamDisplay::draw(CDrawContext* context)
{
    drawBack(context);
    drawPlainText(context, displayText().c_str());
    setDirty(false);
}

CTextLabel::CTextLabel(const CRect& size, const char* newText, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(newText ? newText : "")
{
}

void CTextLabel::setText(const char* newText)
{
    // Copying first turns null into an empty string and allows newText to point into the current
    // text. An unchanged text causes no redraw.
    const std::string updated = newText ? newText : "";
    if (updated != text) {
        text = updated;
        setDirty(true);
    }
}

void CTextLabel::draw(CDrawContext* context)
{
    drawBack(context);
    drawText(context, text.c_str());
    setDirty(false);
}

void CTextLabel::drawText(CDrawContext* context, const char* lineText)
{
    drawPlainText(context, lineText);
}

CMultiLineTextLabel::CMultiLineTextLabel(const CRect& size, const char* text, CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style)
{
}

void CMultiLineTextLabel::drawText(CDrawContext* context, const char* allText)
{
    if ((style & kNoTextStyle) || !allText || !*allText) {
        return;
    }
    // The font has to be set before the ascent and descent are read, since the line height comes
    // from them.
    context->setFont(font);
    context->setFontColor(fontColor);
    const CCoord lineHeight = context->getFontAscent() + context->getFontDescent();
    CRect line = CRect(size).inset(textInset.x, textInset.y);
    line.setHeight(lineHeight);
    const std::string all = allText;
    size_t start = 0;
    // Breaks come from newline characters alone. "A\n\nB" has size 4 and gives "A", an empty line
    // and "B", after which start is 5 and the loop ends. Clamping find's result to the size
    // handles the last line, which has no newline after it.
    while (start <= all.size()) {
        const size_t end = std::min(all.find('\n', start), all.size());
        context->drawString(all.substr(start, end - start).c_str(), line, horiAlign, antialias);
        // Moves down for empty lines too, so blank lines in the text keep their height.
        line.offset(0, lineHeight);
        start = end + 1;
    }
}
