// The entry list of an option menu, drawn over the window while it is open. Lists taller than the
// window wrap into columns. Chosen with a click, by dragging from the press that opened it and
// releasing on an entry, or with the arrow keys (a letter jumps to the next entry starting with it)
// and Return; separators are skipped; Escape, a click outside or a drag released outside closes it
// without a choice. GUI thread only.
#pragma once

#include "gui/view.h"

class COptionMenu;

class MenuPopup : public CView {
public:
    // Placed at the frame point where, moved as needed to lie inside the frame.
    MenuPopup(COptionMenu* menu, CFrame* frame, const CPoint& where);
    ~MenuPopup() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

    int32_t getHighlighted() const { return highlighted; }
    int32_t getColumns() const { return columns; }
    // The rectangle of entry index, in frame coordinates.
    CRect entryRect(int32_t index) const;
    int32_t entryAt(const CPoint& where) const;

    // Closes the list; chosen is the entry index or -1.
    void finish(int32_t chosen);

    static constexpr CCoord kRowHeight = 14;

private:
    void moveHighlight(int32_t step);
    void jumpToLetter(int32_t character);

    COptionMenu* menu;
    CFrame* popupFrame;
    int32_t highlighted = -1;
    int32_t columns = 1;
    int32_t rows = 1;
    CCoord columnWidth = 0;
    CPoint openedAt;        // where the pointer was when the list opened
    bool dragging = false;  // the press that opened the list moved while held
};
