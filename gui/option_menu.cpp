/*
 * Keeps a list of entries and the index of the current one, with the control's value following
 * that index. Opening the list returns at once; the choice comes back later through popupClosed,
 * which updates the entry, tells the listener and then runs the callback given to popup. Indices
 * count separators unless a caller asks otherwise, and vmax is kept at the last index as entries
 * come and go.
 */
#include "gui/option_menu.h"

#include "gui/frame.h"
#include "gui/menu_popup.h"

#include <cstring>

CMenuItem::CMenuItem(const char* newTitle, int32_t newFlags) : title(newTitle ? newTitle : ""), flags(newFlags)
{
    if (title == "-") {
        flags |= kSeparator;
    }
}

COptionMenu::COptionMenu(const CRect& size, IControlListener* newListener, int32_t newTag, CBitmap* background,
                         CBitmap*, int32_t newStyle)
    : CParamDisplay(size, background, newStyle)
{
    setListener(newListener);
    setTag(newTag);
    vmax = 0;
}

CMenuItem* COptionMenu::addEntry(const char* title, int32_t index, int32_t itemFlags)
{
    // An index inside the list inserts before that entry. The returned pointer points into the
    // vector, so it holds good until entries are next added or removed.
    auto at = index < 0 || index >= getNbEntries() ? entries.end() : entries.begin() + index;
    at = entries.insert(at, CMenuItem(title, itemFlags));
    vmax = static_cast<float>(entries.size() - 1);
    return &*at;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    entries.erase(entries.begin() + index);
    vmax = entries.empty() ? 0.f : static_cast<float>(entries.size() - 1);
    // If the current entry was last and is gone, the new last one takes over; removing the sole
    // entry gives 0 - 1 = -1, meaning none.
    if (currentIndex >= getNbEntries()) {
        currentIndex = getNbEntries() - 1;
    }
    return true;
}

bool COptionMenu::removeAllEntry()
{
    entries.clear();
    currentIndex = -1;
    vmax = 0;
    value = 0;
    setDirty(true);
    return true;
}

const CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    return index >= 0 && index < getNbEntries() ? &entries[index] : nullptr;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    if (countSeparator || currentIndex < 0) {
        return currentIndex;
    }
    int32_t index = currentIndex;
    // With entries A, separator, B and B current, the stored index 2 loses one for the separator
    // and 1 is returned.
    for (int32_t i = 0; i < currentIndex; ++i) {
        if (entries[i].isSeparator()) {
            --index;
        }
    }
    return index;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    if (!countSeparator) {
        // Turns a position among the real entries into a list index: in A, separator, B, position
        // 1 skips the separator and becomes index 2.
        for (int32_t i = 0, counted = 0; i < getNbEntries(); ++i) {
            if (entries[i].isSeparator()) {
                continue;
            }
            if (counted++ == index) {
                index = i;
                break;
            }
        }
    }
    if (index < 0 || index >= getNbEntries()) {
        return false;
    }
    currentIndex = index;
    value = static_cast<float>(index);
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float newValue)
{
    CParamDisplay::setValue(newValue);
    if (!entries.empty()) {
        // Uses the stored value, not the argument, so the index agrees with what the base class
        // kept. The fraction is cut: 1.9 selects entry 1.
        currentIndex = static_cast<int32_t>(value);
    }
}

bool COptionMenu::popup(CFrame* frame, const CPoint& frameLocation, const Callback& callback)
{
    if (!frame || entries.empty()) {
        return false;
    }
    pendingCallback = callback;
    frame->showOverlay(new MenuPopup(this, frame, frameLocation));
    return true;
}

bool COptionMenu::popup()
{
    CPoint below(size.left, size.bottom);
    localToFrame(below);
    return popup(getFrame(), below);
}

void COptionMenu::popupClosed(int32_t chosen)
{
    lastResult = chosen;
    // The member is emptied before the callback runs, so a callback that opens this menu again can
    // store a new one without losing it. A dismissal drops the callback here too.
    Callback callback = std::move(pendingCallback);
    pendingCallback = nullptr;
    // The range is tested again because entries may have changed while the list was open. A
    // disabled entry, separator or title counts as a dismissal.
    if (chosen < 0 || chosen >= getNbEntries() || !entries[chosen].isEnabled()) {
        lastResult = -1;
        return;
    }
    beginEdit();
    // The entry is set before valueChanged, so a listener that reads the menu finds the new
    // choice.
    setCurrent(chosen);
    valueChanged();
    endEdit();
    if (callback) {
        callback(this);
    }
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton()) {
        return kMouseEventNotHandled;
    }
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

std::string COptionMenu::displayText() const
{
    const CMenuItem* current = getEntry(currentIndex);
    return current ? current->getTitle() : std::string();
}
