/*
 * Lets a label be retyped in place, working on a separate copy of the text until editing ends.
 * takeFocus fills that copy and selects it, keys and clicks change it along with the caret and
 * anchor, and finishEditing copies it back or drops it and tells the listener. Caret and anchor
 * are byte offsets into UTF-8 text and are moved by whole characters. The scroll offset is brought
 * up to date while drawing, and caretAt relies on it to map a click to the text.
 */
#include "gui/text_edit.h"

#include "gui/frame.h"

#include <cmath>

CTextEdit::CTextEdit(const CRect& size, IControlListener* newListener, int32_t newTag, const char* text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style)
{
    setListener(newListener);
    setTag(newTag);
}

// Copies the label part alone; the editing members keep their defaults, so a copy of an open field
// starts closed with the committed text.
CTextEdit::CTextEdit(const CTextEdit& other) : CTextLabel(other) {}

namespace {
// UTF-8 bytes after the first of a character have the form 10xxxxxx. The helpers below skip them
// so that a character is not split.
bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t previousCharacter(const std::string& text, size_t at)
{
    while (at > 0 && isContinuation(text[--at])) {
    }
    return at;
}

// The step may read text[size()], which std::string defines as a zero character; that is no
// continuation byte, so the loop stops there. For the bytes 61 C3 A9, offset 1 moves to 3.
size_t nextCharacter(const std::string& text, size_t at)
{
    while (at < text.size() && isContinuation(text[++at])) {
    }
    return std::min(at, text.size());
}

CCoord widthOf(CFontRef font, const std::string& text)
{
    return CDrawContext::measureString(font, text.c_str());
}
}

void CTextEdit::setText(const char* newText)
{
    CTextLabel::setText(newText);
    if (editing) {
        // Text set from outside replaces what was being typed, and the caret goes to its end.
        // Copying the stored text also covers a null argument, if the base turned it into an empty
        // string.
        editText = text;
        caret = anchor = editText.size();
    }
}

void CTextEdit::draw(CDrawContext* context)
{
    if (!editing) {
        CTextLabel::draw(context);
        return;
    }
    context->setFillColor(backColor);
    context->drawRect(size, kDrawFilled);
    context->setFrameColor(fontColor);
    context->setLineWidth(1);
    context->drawRect(size, kDrawStroked);
    context->setFont(font);
    const CRect area = textArea();
    // The caret stays inside the field: the text scrolls by whole pixels as it moves.
    const CCoord caretX = context->getStringWidth(editText.substr(0, caret).c_str());
    const CCoord fullWidth = context->getStringWidth(editText.c_str());
    // One pixel is kept free for the caret. In an area 94 wide with no scroll, a caret at 120.4
    // passes 93, so the scroll becomes ceil(27.4) = 28 and the caret lands at 92.4.
    if (caretX - scroll > area.getWidth() - 1) {
        scroll = std::ceil(caretX - area.getWidth() + 1);
    } else if (caretX < scroll) {
        scroll = std::floor(caretX);
    }
    // After a deletion the old scroll may be too large; the clamp pulls the text back so that it
    // fills the field, and a text that fits gets 0.
    scroll = std::clamp(scroll, CCoord(0), std::max(CCoord(0), std::ceil(fullWidth - area.getWidth() + 1)));
    CRect clip;
    context->getClipRect(clip);
    context->setClipRect(clip.intersected(area));
    const CCoord origin = area.left - scroll;
    if (getSelectionStart() != getSelectionEnd()) {
        const CCoord from = origin + context->getStringWidth(editText.substr(0, getSelectionStart()).c_str());
        const CCoord to = origin + context->getStringWidth(editText.substr(0, getSelectionEnd()).c_str());
        context->setFillColor(fontColor);
        context->drawRect(CRect(from, size.top + 2, to, size.bottom - 2), kDrawFilled);
    }
    // The selected part is drawn in the back colour over its highlight.
    const CRect line(origin, size.top, origin + fullWidth + 1, size.bottom);
    context->setFontColor(fontColor);
    context->drawString(editText.c_str(), line, kLeftText, antialias);
    if (getSelectionStart() != getSelectionEnd()) {
        const CCoord from = origin + context->getStringWidth(editText.substr(0, getSelectionStart()).c_str());
        const CCoord to = origin + context->getStringWidth(editText.substr(0, getSelectionEnd()).c_str());
        // The whole line is drawn a second time, clipped to the selection, so its letters sit
        // exactly over the first pass.
        context->setClipRect(clip.intersected(area).intersected(CRect(from, size.top, to, size.bottom)));
        context->setFontColor(backColor);
        context->drawString(editText.c_str(), line, kLeftText, antialias);
    } else {
        const CCoord x = std::floor(origin + caretX) + 0.5;
        context->setFrameColor(fontColor);
        context->drawLine(CPoint(x, size.top + 2), CPoint(x, size.bottom - 2));
    }
    // Puts back the caller's clip, which was narrowed above for the text.
    context->setClipRect(clip);
    setDirty(false);
}

size_t CTextEdit::caretAt(CCoord x) const
{
    // The character boundary nearest to x, in the field's scrolled text.
    const CCoord target = x - textArea().left + scroll;
    size_t best = 0;
    CCoord bestDistance = std::abs(target);
    // Offset 0 is the starting candidate, and an empty text skips the loop because nextCharacter
    // returns 0. With boundaries at 0, 7 and 14 and a target of 10, the distances 10, 3 and 4 pick
    // the middle one; a tie keeps the earlier.
    for (size_t at = nextCharacter(editText, 0); at > 0; at = nextCharacter(editText, at)) {
        const CCoord distance = std::abs(widthOf(font, editText.substr(0, at)) - target);
        if (distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
        // Needed to end the loop: at the end of the text nextCharacter returns the same offset
        // again.
        if (at >= editText.size()) {
            break;
        }
    }
    return best;
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return kMouseEventNotHandled;
    }
    if (editing) {
        caret = anchor = caretAt(where.x);
        setDirty(true);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (CFrame* frame = getFrame()) {
        // Focus is requested through the frame because onKeyDown later asks the frame whether this
        // view holds it.
        frame->setFocusView(this);
    } else {
        takeFocus();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    // A repeated call while open must not overwrite what has been typed.
    if (editing) {
        return;
    }
    editing = true;
    cancelled = false;
    editText = text;
    anchor = 0;
    caret = editText.size();
    scroll = 0;
    setDirty(true);
}

void CTextEdit::looseFocus()
{
    // The flag is set by Escape and cleared by takeFocus, so losing focus for another reason
    // commits.
    finishEditing(!cancelled);
}

void CTextEdit::finishEditing(bool commit)
{
    if (!editing) {
        return;
    }
    // Cleared before the listener is called, so if the listener moves the focus, a second call
    // returns at once and does not notify again.
    editing = false;
    if (commit) {
        text = editText;
    }
    setDirty(true);
    // The listener hears of every end of editing, a cancelled one with the text unchanged, since
    // it is how it learns that the field closed.
    beginEdit();
    valueChanged();
    endEdit();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editing) {
        return -1;
    }
    // Records the decision for looseFocus, then gives up the focus if the frame says this view has
    // it; otherwise editing is ended directly.
    const auto leave = [this](bool commit) {
        cancelled = !commit;
        if (CFrame* frame = getFrame(); frame && frame->getFocusView() == this) {
            frame->setFocusView(nullptr);
        } else {
            finishEditing(commit);
        }
    };
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_TAB:
        leave(true);
        return 1;
    case VKEY_ESCAPE:
        leave(false);
        return 1;
    case VKEY_BACK:
        // Without a selection, the character before the caret is selected first, so both cases
        // share one removal. At offset 0 the selection stays empty and nothing is removed.
        if (anchor == caret) {
            anchor = previousCharacter(editText, caret);
        }
        replaceSelection("");
        break;
    case VKEY_DELETE:
        if (anchor == caret) {
            anchor = nextCharacter(editText, caret);
        }
        replaceSelection("");
        break;
    case VKEY_LEFT:
        // With a selection, the key drops it and goes to its near edge without a further step:
        // bytes 2 to 5 selected put the caret at 2.
        caret = anchor != caret ? getSelectionStart() : previousCharacter(editText, caret);
        anchor = caret;
        break;
    case VKEY_RIGHT:
        caret = anchor != caret ? getSelectionEnd() : nextCharacter(editText, caret);
        anchor = caret;
        break;
    case VKEY_HOME:
        caret = anchor = 0;
        break;
    case VKEY_END:
        caret = anchor = editText.size();
        break;
    default: {
        const int32_t c = key.virt == VKEY_SPACE ? ' ' : key.character;
        // Control characters are reported as not handled and leave the selection as it was.
        if (c < 32 || c == 127) {
            return -1;
        }
        std::string bytes;
        // Encodes the character as UTF-8: 0xE9 takes two bytes, C3 A9, and 0x20AC takes three, E2
        // 82 AC.
        if (c < 0x80) {
            bytes = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            bytes = {static_cast<char>(0xE0 | ((c >> 12) & 0x0F)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        }
        replaceSelection(bytes);
    }
    }
    setDirty(true);
    return 1;
}

void CTextEdit::replaceSelection(const std::string& bytes)
{
    // The start is saved because the new caret is counted from it; an empty selection makes this a
    // plain insertion.
    const size_t start = getSelectionStart();
    editText.replace(start, getSelectionEnd() - start, bytes);
    caret = anchor = start + bytes.size();
}
