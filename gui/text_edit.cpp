#include "gui/text_edit.h"

#include "gui/frame.h"

CTextEdit::CTextEdit(const CRect& size, IControlListener* newListener, int32_t newTag, const char* text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style)
{
    setListener(newListener);
    setTag(newTag);
}

CTextEdit::CTextEdit(const CTextEdit& other) : CTextLabel(other) {}

void CTextEdit::setText(const char* newText)
{
    CTextLabel::setText(newText);
    if (editing) {
        editText = text;
        caret = editText.size();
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
    context->setFontColor(fontColor);
    const CRect area = CRect(size).inset(3, 0);
    context->drawString(editText.c_str(), area, kLeftText, antialias);
    const CCoord x = area.left + context->getStringWidth(editText.substr(0, caret).c_str());
    context->drawLine(CPoint(x, size.top + 2), CPoint(x, size.bottom - 2));
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return kMouseEventNotHandled;
    }
    if (CFrame* frame = getFrame()) {
        frame->setFocusView(this);
    } else {
        takeFocus();
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus()
{
    if (editing) {
        return;
    }
    editing = true;
    cancelled = false;
    editText = text;
    caret = editText.size();
    setDirty(true);
}

void CTextEdit::looseFocus()
{
    finishEditing(!cancelled);
}

void CTextEdit::finishEditing(bool commit)
{
    if (!editing) {
        return;
    }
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
        if (caret > 0) {
            // Whole UTF-8 sequences are removed.
            size_t start = caret - 1;
            while (start > 0 && (static_cast<unsigned char>(editText[start]) & 0xC0) == 0x80) {
                --start;
            }
            editText.erase(start, caret - start);
            caret = start;
        }
        break;
    case VKEY_DELETE:
        if (caret < editText.size()) {
            size_t end = caret + 1;
            while (end < editText.size() && (static_cast<unsigned char>(editText[end]) & 0xC0) == 0x80) {
                ++end;
            }
            editText.erase(caret, end - caret);
        }
        break;
    case VKEY_LEFT:
        while (caret > 0 && (static_cast<unsigned char>(editText[--caret]) & 0xC0) == 0x80) {
        }
        break;
    case VKEY_RIGHT:
        while (caret < editText.size() && (static_cast<unsigned char>(editText[++caret]) & 0xC0) == 0x80) {
        }
        break;
    case VKEY_HOME:
        caret = 0;
        break;
    case VKEY_END:
        caret = editText.size();
        break;
    default: {
        const int32_t c = key.virt == VKEY_SPACE ? ' ' : key.character;
        if (c < 32 || c == 127) {
            return -1;
        }
        std::string bytes;
        if (c < 0x80) {
            bytes = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            bytes = {static_cast<char>(0xE0 | ((c >> 12) & 0x0F)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F))};
        }
        editText.insert(caret, bytes);
        caret += bytes.size();
    }
    }
    setDirty(true);
    return 1;
}
