// The editor's drop-down menu button and its two name fields. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "controls/highlightable.h"
#include "gui/text_edit.h"

// A fixed title in a box; a left click on the box pops up the entries. The title does not follow
// the choice: the owner sets it with SetText.
class MyOptionMenu : public COptionMenu {
public:
    MyOptionMenu(CRect& size, IControlListener* listener, int tag, const char* title, bool smallFont, int titleWidth,
                 ContextMenu* menu, HelpIDEnum helpContext, int paramIndex, bool offerSound);
    MyOptionMenu(const MyOptionMenu& other) = default;

    CBaseObject* newCopy() const override { return new MyOptionMenu(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    int32_t getCurrentIndex(bool countSeparator = false) const override;

    // Neither redraws; the change shows on the next redraw.
    void SetText(const char* text);
    void SetColor(CColor back, CColor titleBack, CColor fore);

    ContextMenu* RightClickMenu;
    HelpIDEnum HelpContext;
    int ParamIndex;
    bool OfferSound;
    int TitleWidth;
    CRect TitleRect;
    char Title[24] = {};
    bool SmallFont;
    CColor BackColour;
    CColor TitleBackColour;
    CColor ForeColour;
    bool MouseOver = false;
};

// The field in which the user types a new pattern name.
class PopupNameEdit : public CTextEdit {
public:
    PopupNameEdit(CRect& size, IControlListener* listener, int tag, ContextMenu* menu);
    PopupNameEdit(const PopupNameEdit& other) = default;

    CBaseObject* newCopy() const override { return new PopupNameEdit(*this); }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    // Opens the field for typing unless it already has the keyboard.
    void popup();

    ContextMenu* RightClickMenu;
};

// A sound's editable name; only the highlighted (selected) sound's name opens for typing.
class SoundNameEdit : public CTextEdit, public IHighlightableControl {
public:
    SoundNameEdit(CRect& size, IControlListener* listener, int tag, int soundIndex, bool soundColoured,
                  bool highlighted, ContextMenu* menu);
    SoundNameEdit(const SoundNameEdit& other) = default;

    CBaseObject* newCopy() const override { return new SoundNameEdit(*this); }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    void SetHighlight(bool on) override;

    void SetColors();

    ContextMenu* RightClickMenu;
    bool SoundColoured;
    bool Highlighted;
    int SoundIndex;
};
