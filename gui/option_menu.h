// A drop-down menu: a control whose value is the index of the chosen entry. popup() shows the
// entries as a list drawn over the window; the choice arrives on a later event, sets the current
// entry and tells the listener. GUI thread only.
#pragma once

#include "gui/text_label.h"

#include <functional>
#include <string>
#include <vector>

class CMenuItem {
public:
    enum Flags : int32_t {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kChecked = 1 << 1,
        kSeparator = 1 << 3,
        kTitle = 1 << 4,
    };

    CMenuItem(const char* title, int32_t flags = kNoFlags);

    const std::string& getTitle() const { return title; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    bool isEnabled() const { return (flags & (kDisabled | kSeparator | kTitle)) == 0; }
    bool isChecked() const { return (flags & kChecked) != 0; }
    int32_t getFlags() const { return flags; }

private:
    std::string title;
    int32_t flags;
};

class COptionMenu : public CParamDisplay {
public:
    using Callback = std::function<void(COptionMenu*)>;

    COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
                CBitmap* background = nullptr, CBitmap* backgroundWhenClicked = nullptr, int32_t style = 0);
    COptionMenu(const COptionMenu& other) = default;

    // Inserts at index (-1 or past the end appends); the title "-" makes a separator.
    CMenuItem* addEntry(const char* title, int32_t index = -1, int32_t itemFlags = CMenuItem::kNoFlags);
    void addSeparator(int32_t index = -1) { addEntry("-", index); }
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    const CMenuItem* getEntry(int32_t index) const;

    // The current entry; without countSeparator, separators before it are not counted.
    virtual int32_t getCurrentIndex(bool countSeparator = false) const;
    bool setCurrent(int32_t index, bool countSeparator = true);
    void setValue(float value) override;
    // The index of the entry chosen in the last pop-up, -1 when it was dismissed.
    int32_t getLastResult() const { return lastResult; }

    // Opens the list at a frame point; false when the menu is not in a frame or has no entries and
    // no frame was given. The callback runs after a choice (not after a dismissal).
    bool popup(CFrame* frame, const CPoint& frameLocation, const Callback& callback = nullptr);
    // Opens the list below the control.
    bool popup();

    // Called by the list when it closes: index of the chosen entry (separators counted) or -1.
    void popupClosed(int32_t chosen);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CBaseObject* newCopy() const override { return new COptionMenu(*this); }

protected:
    std::string displayText() const override;

private:
    std::vector<CMenuItem> entries;
    int32_t currentIndex = -1;
    int32_t lastResult = -1;
    Callback pendingCallback;
};
