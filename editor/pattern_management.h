// The editor's handling of the 32 patterns: the pattern menu with its commands (select, "Rename",
// "Clear", "Copy", "Paste"), the in-place name field for renaming, the previous and next buttons,
// the shuffle-type menu, and the refresh of every control that shows the current pattern. Pattern
// selection goes through automation parameter 5, so the host records it; the controls follow when
// its notification comes back. GUI thread only.
#pragma once

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/menus.h"
#include "controls/sliders.h"
#include "editor/pattern_editor.h"
#include "engine/editor_host.h"
#include "engine/engine.h"

// The tags of the controls whose reports pattern management takes.
enum PatternTag : int { kPatternMenuTag = 17, kPatternNameTag = 18, kPrevPatternTag = 19, kNextPatternTag = 20 };

// What pattern management asks of the editor.
class PatternManagementOwner {
public:
    virtual ~PatternManagementOwner() = default;
    // Shows text in the window's message box with a single OK button.
    virtual void ShowError(const char* text) = 0;
};

// The editor's controls that show the current pattern, while the window is open; any may be null.
struct PatternControls {
    MyOptionMenu* PatternMenu = nullptr;
    PopupNameEdit* PatternNameEdit = nullptr;  // hidden except while renaming
    SpinButton* PrevPatternButton = nullptr;
    SpinButton* NextPatternButton = nullptr;
    MyOptionMenu* ShuffleMenu = nullptr;
    ShuffleSlider* ShuffleControl = nullptr;
    IntAdjuster* StepsAdjuster = nullptr;
    IntAdjuster* BeatsAdjuster = nullptr;
    PatternEditor* PatternView = nullptr;
};

class PatternManagement {
public:
    // Entries of the pattern menu after the 32 patterns, separator counted.
    enum MenuEntry : int { kSeparator = 32, kRename = 33, kClear = 34, kCopy = 35, kPaste = 36 };
    static constexpr const char* kPasteWithoutCopy = "You must copy a pattern before you can paste it!";

    PatternManagement(Engine& engine, EditorHost& host, PatternManagementOwner& owner);

    // The window's controls were built (open) or are gone (close, which also ends a rename).
    void Attach(const PatternControls& controls);
    void Detach();

    void PopulatePatternMenu();
    void PopulateShuffleMenu();
    void SetPatternSpinEnables();
    // After the content of the current pattern was replaced: the sequencer's shuffle, then every
    // control that shows the pattern.
    void OnPatternChange();
    // The controls only (OnPatternChange without the shuffle), for parameter 5's notification.
    void RefreshPatternControls();
    // Through the host: the engine selects pattern trunc(31 × value + 0.005).
    void SetSelectedPattern(float value);
    // The editor's parameter notification: the shuffle type (3) moves the menu's marker, the pattern
    // (5) refreshes the pattern controls; other parameters are not ours.
    void ParameterChanged(int index);

    // The controls' reports: tags 17 to 20. False for any other control.
    bool valueChanged(CControl* control);
    void PatternMenuChosen(int index);  // index counts the separator
    void CommitRename();
    void PreviousPattern();
    void NextPattern();

    bool RenamingPattern = false;

private:
    void StartRename();
    int CurrentPattern() const;

    Engine& engine;
    EditorHost& host;
    PatternManagementOwner& owner;
    PatternControls controls;
};
