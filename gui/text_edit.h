// A label that the user can retype in the window. Taking the keyboard focus opens it with a caret;
// Return (or the focus leaving) commits the text and tells the listener, Escape restores the old
// text. GUI thread only.
#pragma once

#include "gui/text_label.h"

class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);
    CTextEdit(const CTextEdit& other);

    void setText(const char* text) override;
    bool isEditing() const { return editing; }
    // The text being typed while editing, else the text.
    const std::string& getEditText() const { return editing ? editText : text; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    bool wantsFocus() const override { return true; }
    CBaseObject* newCopy() const override { return new CTextEdit(*this); }

private:
    void finishEditing(bool commit);

    bool editing = false;
    bool cancelled = false;
    std::string editText;
    size_t caret = 0;
};
