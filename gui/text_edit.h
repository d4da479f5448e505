// A label that the user can retype in the window. Taking the keyboard focus opens it with its whole
// text selected, so that typing replaces it; a click in the open field places the caret, and a text
// wider than the field scrolls to keep the caret in view. Return (or the focus leaving) commits the
// text and tells the listener, Escape restores the old text. GUI thread only.
#pragma once

#include "gui/text_label.h"

#include <algorithm>

class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);
    CTextEdit(const CTextEdit& other);

    void setText(const char* text) override;
    bool isEditing() const { return editing; }
    // The text being typed while editing, else the text.
    const std::string& getEditText() const { return editing ? editText : text; }
    // Byte offsets into the edit text; the selection runs between the anchor and the caret.
    size_t getCaret() const { return caret; }
    size_t getSelectionStart() const { return std::min(anchor, caret); }
    size_t getSelectionEnd() const { return std::max(anchor, caret); }
    // How far the text is scrolled left to keep the caret in view, in pixels.
    CCoord getScroll() const { return scroll; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    bool wantsFocus() const override { return true; }
    CBaseObject* newCopy() const override { return new CTextEdit(*this); }

private:
    void finishEditing(bool commit);
    void replaceSelection(const std::string& bytes);
    size_t caretAt(CCoord x) const;
    CRect textArea() const { return CRect(size).inset(3, 0); }

    bool editing = false;
    bool cancelled = false;
    std::string editText;
    size_t caret = 0;
    size_t anchor = 0;
    CCoord scroll = 0;
};
