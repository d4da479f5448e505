/*
 * Shows the entries of an option menu as a list over the frame and lets the user pick one by mouse
 * or keyboard. The constructor fixes the rows, columns and position; drawing and hit testing both
 * go through entryRect(), so they agree on where an entry lies. The handlers move the highlight,
 * and each way of closing the list from here ends in finish(), which takes the overlay down and
 * hands the menu the chosen index, or -1 for none.
 */
#include "gui/menu_popup.h"

#include "gui/draw_context.h"
#include "gui/frame.h"
#include "gui/option_menu.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
constexpr CCoord kPadding = 3;
constexpr CCoord kTextInset = 8;
constexpr CColor kListBack{236, 236, 236, 255};
constexpr CColor kListFrame{40, 40, 40, 255};
constexpr CColor kHighlightBack{40, 80, 160, 255};
constexpr CColor kSeparatorColour{170, 170, 170, 255};
constexpr CColor kDisabledText{150, 150, 150, 255};
}

MenuPopup::MenuPopup(COptionMenu* menu, CFrame* frame, const CPoint& where)
    : CView(CRect()), menu(menu), popupFrame(frame)
{
    const CRect frameRect = frame->getSize();
    // Held until the destructor, because the entries are read from the menu as long as the list
    // exists.
    menu->remember();
    const int32_t count = menu->getNbEntries();
    CCoord widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        widest = std::max(widest, CDrawContext::measureString(kNormalFontSmall, menu->getEntry(i)->getTitle().c_str()));
    }
    // Too many rows for the window: the list wraps into side-by-side columns.
    const int32_t fitRows = std::max(1, static_cast<int32_t>((frameRect.getHeight() - 2 * kPadding) / kRowHeight));
    // Both divisions round up. With 25 entries and room for 10 rows there are 3 columns, and the
    // entries are then spread evenly over 9 rows each.
    columns = (count + fitRows - 1) / fitRows;
    rows = (count + columns - 1) / columns;
    columnWidth = std::ceil(widest) + 2 * kTextInset;
    // The 2 is a pixel of frame on either side. Columns that do not fit are narrowed to equal
    // whole widths.
    if (columns * columnWidth + 2 > frameRect.getWidth()) {
        columnWidth = std::floor((frameRect.getWidth() - 2) / columns);
    }
    CRect list(0, 0, columns * columnWidth + 2, rows * kRowHeight + 2 * kPadding);
    // Shifts the list back inside the window: 80 wide, asked for at 150 in a window of 200, it
    // starts at 120. A list larger than the window starts at the left or top edge.
    list.moveTo(std::clamp(where.x, frameRect.left, std::max(frameRect.left, frameRect.right - list.getWidth())),
                std::clamp(where.y, frameRect.top, std::max(frameRect.top, frameRect.bottom - list.getHeight())));
    size = list;
    mouseableArea = frameRect;
    const int32_t current = menu->getCurrentIndex(true);
    const CMenuItem* item = menu->getEntry(current);
    highlighted = item && item->isEnabled() ? current : -1;
    // Kept as the point from which onMouseMoved() measures a drag.
    frame->getCurrentMouseLocation(openedAt);
}

MenuPopup::~MenuPopup()
{
    menu->forget();
}

// Entries run down each column first: with 9 rows, index 12 is column 1, row 3.
CRect MenuPopup::entryRect(int32_t index) const
{
    const int32_t column = index / rows;
    const int32_t row = index % rows;
    return CRect(size.left + 1 + column * columnWidth, size.top + kPadding + row * kRowHeight,
                 size.left + 1 + (column + 1) * columnWidth, size.top + kPadding + (row + 1) * kRowHeight);
}

// Also returns separators and disabled entries, so callers check isEnabled() before they act on
// the index.
int32_t MenuPopup::entryAt(const CPoint& where) const
{
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        if (entryRect(i).pointInside(where)) {
            return i;
        }
    }
    return -1;
}

void MenuPopup::draw(CDrawContext* context)
{
    context->setFillColor(kListBack);
    context->setFrameColor(kListFrame);
    context->setLineWidth(1);
    context->drawRect(size, kDrawFilledAndStroked);
    context->setFont(kNormalFontSmall);
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const CMenuItem* item = menu->getEntry(i);
        const CRect row = entryRect(i);
        if (item->isSeparator()) {
            context->setFrameColor(kSeparatorColour);
            // Rounded down, so the line's coordinate is a whole number.
            const CCoord y = std::floor(row.top + row.getHeight() / 2);
            context->drawLine(CPoint(row.left + 4, y), CPoint(row.right - 4, y));
            continue;
        }
        if (i == highlighted) {
            context->setFillColor(kHighlightBack);
            context->drawRect(row, kDrawFilled);
        }
        // Disabled comes first, so such an entry is grey even if highlighted.
        context->setFontColor(!item->isEnabled() ? kDisabledText : i == highlighted ? kWhiteCColor : kBlackCColor);
        context->drawString(item->getTitle().c_str(), CRect(row).inset(kTextInset, 0), kLeftText);
    }
    setDirty(false);
}

CMouseEventResult MenuPopup::onMouseDown(CPoint& where, const CButtonState&)
{
    // A press outside the list closes it without a choice; one on a disabled entry or separator
    // leaves it open.
    if (!size.pointInside(where)) {
        finish(-1);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    const int32_t index = entryAt(where);
    const CMenuItem* item = menu->getEntry(index);
    if (item && item->isEnabled()) {
        finish(index);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult MenuPopup::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    // A few pixels of play, so that a click that trembles is not taken for a drag.
    if (buttons.isLeftButton() && std::abs(where.x - openedAt.x) + std::abs(where.y - openedAt.y) > 3) {
        dragging = true;
    }
    const int32_t index = entryAt(where);
    const CMenuItem* item = menu->getEntry(index);
    // Over a gap, a separator or a disabled entry the last highlight stays.
    const int32_t next = item && item->isEnabled() ? index : highlighted;
    if (next != highlighted) {
        highlighted = next;
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult MenuPopup::onMouseUp(CPoint& where, const CButtonState&)
{
    // Without a drag this is the release of the click that opened the list, so the list stays
    // open. After a drag the release chooses, or cancels outside the list.
    if (!dragging) {
        return kMouseEventHandled;
    }
    dragging = false;
    if (!size.pointInside(where)) {
        finish(-1);
        return kMouseEventHandled;
    }
    const int32_t index = entryAt(where);
    const CMenuItem* item = menu->getEntry(index);
    if (item && item->isEnabled()) {
        finish(index);
    }
    return kMouseEventHandled;
}

void MenuPopup::moveHighlight(int32_t step)
{
    const int32_t count = menu->getNbEntries();
    // With no highlight the start lies just outside the list, so a step of 1 lands on the first
    // entry and -1 on the last.
    int32_t index = highlighted < 0 ? (step > 0 ? -1 : count) : highlighted;
    // Steps past either end wrap; separators and disabled entries are passed over.
    for (int32_t tries = 0; tries < count; ++tries) {
        // The remainder of a negative number is negative in C++, hence the second one: from 0, a
        // step of -1 among 5 entries gives -1, then 4.
        index = ((index + step) % count + count) % count;
        if (menu->getEntry(index)->isEnabled()) {
            highlighted = index;
            setDirty(true);
            return;
        }
        // After a column jump onto an entry that cannot be chosen, the search goes on one by one
        // in the same direction, so it reaches every entry within count tries. If none is enabled,
        // the highlight is unchanged.
        step = step > 0 ? 1 : -1;
    }
}

// Returns 1 for each key, used or not.
int32_t MenuPopup::onKeyDown(VstKeyCode& key)
{
    switch (key.virt) {
    case VKEY_UP:
        moveHighlight(-1);
        return 1;
    case VKEY_DOWN:
        moveHighlight(1);
        return 1;
    case VKEY_LEFT:
        // A step of one column is a step of rows entries; it wraps by index, so the row can change
        // at the ends.
        moveHighlight(-rows);
        return 1;
    case VKEY_RIGHT:
        moveHighlight(rows);
        return 1;
    case VKEY_HOME:
        // Clearing the highlight makes the search start from the edge of the list.
        highlighted = -1;
        moveHighlight(1);
        return 1;
    case VKEY_END:
        highlighted = -1;
        moveHighlight(-1);
        return 1;
    case VKEY_RETURN:
    case VKEY_ENTER:
        // With nothing highlighted this passes -1 and closes without a choice.
        finish(highlighted);
        return 1;
    case VKEY_ESCAPE:
        finish(-1);
        return 1;
    default:
        jumpToLetter(key.character);
        return 1;
    }
}

void MenuPopup::jumpToLetter(int32_t character)
{
    if (character <= ' ' || character > 0x7e) {
        return;
    }
    // The next choosable entry after the highlighted one whose title starts with the letter.
    const int32_t count = menu->getNbEntries();
    const int lower = std::tolower(character);
    for (int32_t step = 1; step <= count; ++step) {
        // Starts after the highlight, or at entry 0 when there is none. The last step comes back
        // to the highlighted entry, so repeating a letter cycles through its matches.
        const int32_t index = (std::max(highlighted, -1) + step + count) % count;
        const CMenuItem* item = menu->getEntry(index);
        if (item->isEnabled() && !item->getTitle().empty() &&
            std::tolower(static_cast<unsigned char>(item->getTitle()[0])) == lower) {
            highlighted = index;
            setDirty(true);
            return;
        }
    }
}

void MenuPopup::finish(int32_t chosen)
{
    // closeOverlay() drops the frame's reference and may destroy this popup, and with it the
    // popup's hold on the menu. The local pointer and the extra reference keep the menu usable
    // afterwards, so no member may be read after that call. The menu is told last, when the frame
    // has no overlay and can show a new one.
    COptionMenu* owner = menu;
    owner->remember();
    popupFrame->closeOverlay(this);
    owner->popupClosed(chosen);
    owner->forget();
}
