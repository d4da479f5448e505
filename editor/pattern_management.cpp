/*
 * Fills the pattern controls from the shared state and turns their reports into host or engine
 * calls. A menu choice or a spin button sends a value between 0 and 1 to the host, and the
 * controls move when ParameterChanged reports PATTERN and runs RefreshPatternControls. Clear,
 * paste and rename go directly to the engine, and the affected controls are refreshed straight
 * afterwards. Attach supplies the control pointers and Detach nulls them, which turns later
 * refreshes into no-ops. RenamingPattern holds the spin buttons back while the name field stands
 * in for the menu.
 */
#include "editor/pattern_management.h"

#include <mutex>
#include <string>

#include "gui/frame.h"
#include "platform/trace.h"
#include "state/relaxed.h"

namespace {

// The order must match MenuEntry: these entries are numbered from kSeparator, so "-" is 32,
// "Rename" 33 and "Paste" 36.
constexpr const char* PatternMenuOptionStr[] = {"-", "Rename", "Clear", "Copy", "Paste"};
constexpr const char* kCurrentMarker = " <-";

// Accepts null, so callers can pass a control pointer without testing whether the window is open.
void Redraw(CView* view)
{
    if (view) {
        view->setDirty(true);
    }
}

}  // namespace

PatternManagement::PatternManagement(Engine& engine, EditorHost& host, PatternManagementOwner& owner)
    : engine(engine), host(host), owner(owner)
{
}

void PatternManagement::Attach(const PatternControls& built)
{
    controls = built;
    RenamingPattern = false;
}

void PatternManagement::Detach()
{
    controls = PatternControls{};
    RenamingPattern = false;
}

int PatternManagement::CurrentPattern() const
{
    return Relaxed(engine.GetExternalState()->CurrentPattern);
}

void PatternManagement::PopulatePatternMenu()
{
    TraceScope scope("PopulatePatternMenu");
    MyOptionMenu* menu = controls.PatternMenu;
    if (!menu) {
        return;
    }
    // The names are copied under the loaders' lock, so that a state being loaded is never read half-way.
    std::lock_guard loader(engine.GetLoaderLock());
    const ExternalStateData_v2& state = *engine.GetExternalState();
    const int current = CurrentPattern();
    menu->removeAllEntry();
    for (int i = 0; i < kNumPatterns; ++i) {
        char name[sizeof state.Patterns[i].Name];
        CopyText(name, sizeof name, state.Patterns[i].Name);
        // Entry numbers 0 to 31 are the pattern indexes themselves; PatternMenuChosen relies on
        // this to tell a selection from a command.
        menu->addEntry((std::string(name) + (i == current ? kCurrentMarker : "")).c_str(), i, 0);
    }
    int index = kSeparator;
    for (const char* title : PatternMenuOptionStr) {
        menu->addEntry(title, index++, 0);
    }
    // The open list starts at the current pattern.
    menu->setCurrent(current);
    // The text on the closed menu is the bare name, without the marker its entry carries.
    menu->SetText(state.Patterns[current].Name);
    Redraw(menu);
}

void PatternManagement::PopulateShuffleMenu()
{
    TraceScope scope("PopulateShuffleMenu");
    MyOptionMenu* menu = controls.ShuffleMenu;
    if (!menu) {
        return;
    }
    const int type = Relaxed(engine.GetExternalState()->getPattern().ShuffleType);
    menu->removeAllEntry();
    // The marker is part of the entry's text, so the entries are rebuilt to move it. A type other
    // than 0 or 1 marks neither.
    menu->addEntry(type == 0 ? "Beat <-" : "Beat", 0, 0);
    menu->addEntry(type == 1 ? "Step <-" : "Step", 1, 0);
}

void PatternManagement::SetPatternSpinEnables()
{
    TraceScope scope("SetPatternSpinEnables");
    const int current = CurrentPattern();
    if (controls.PrevPatternButton) {
        controls.PrevPatternButton->Enable(current > 0);
    }
    if (controls.NextPatternButton) {
        controls.NextPatternButton->Enable(current < kNumPatterns - 1);
    }
}

void PatternManagement::OnPatternChange()
{
    TraceScope scope("OnPatternChange");
    engine.ShuffleChanged();
    RefreshPatternControls();
}

void PatternManagement::RefreshPatternControls()
{
    const PatternData_v2& pattern = engine.GetExternalState()->getPattern();
    PopulateShuffleMenu();
    if (controls.ShuffleControl) {
        controls.ShuffleControl->setValue(Relaxed(pattern.ShuffleAmount));
        Redraw(controls.ShuffleControl);
    }
    PopulatePatternMenu();
    Redraw(controls.PatternView);
    if (controls.StepsAdjuster) {
        controls.StepsAdjuster->setValue(static_cast<float>(Relaxed(pattern.StepsPerBeat)));
        Redraw(controls.StepsAdjuster);
    }
    if (controls.BeatsAdjuster) {
        controls.BeatsAdjuster->setValue(static_cast<float>(Relaxed(pattern.Beats)));
        Redraw(controls.BeatsAdjuster);
    }
    SetPatternSpinEnables();
}

void PatternManagement::SetSelectedPattern(float value)
{
    TraceScope scope("SetSelectedPattern");
    host.AutomateParameter(PATTERN, value);
}

void PatternManagement::ParameterChanged(int index)
{
    if (index == SHUFFLE_TYPE) {
        PopulateShuffleMenu();
    } else if (index == PATTERN) {
        RefreshPatternControls();
    }
}

bool PatternManagement::valueChanged(CControl* control)
{
    if (!control) {
        return false;
    }
    switch (control->getTag()) {
    case kPatternMenuTag:
        // Passing true counts the separator. Without it each command would come back one lower,
        // "Rename" as 32, and miss its case.
        PatternMenuChosen(static_cast<COptionMenu*>(control)->getCurrentIndex(true));
        return true;
    case kPatternNameTag:
        CommitRename();
        return true;
    case kPrevPatternTag:
        PreviousPattern();
        return true;
    case kNextPatternTag:
        NextPattern();
        return true;
    default:
        return false;
    }
}

void PatternManagement::PatternMenuChosen(int index)
{
    if (index >= 0 && index < kNumPatterns) {
        // 31 is the highest pattern index, so the value spans 0 to 1. Index 5 gives 5/31, about
        // 0.1613, which the engine turns back into trunc(5.005) = 5.
        SetSelectedPattern(static_cast<float>(index) / 31.0f);
        return;
    }
    switch (index) {
    case kRename:
        StartRename();
        break;
    case kClear:
        engine.ClearPattern();
        PopulateShuffleMenu();
        PopulatePatternMenu();
        Redraw(controls.PatternView);
        break;
    case kCopy:
        engine.CopyPattern();
        break;
    case kPaste:
        if (engine.PastePattern()) {
            OnPatternChange();
        } else {
            owner.ShowError(kPasteWithoutCopy);
        }
        break;
    // The separator (32) and a negative index, meaning nothing was chosen, end here without
    // effect.
    default:
        break;
    }
}

void PatternManagement::StartRename()
{
    MyOptionMenu* menu = controls.PatternMenu;
    PopupNameEdit* field = controls.PatternNameEdit;
    // Both controls are needed: hiding the menu without a field to commit would leave nothing to
    // bring it back.
    if (!menu || !field) {
        return;
    }
    menu->setVisible(false);
    field->setText(engine.GetExternalState()->getPattern().Name);
    field->setVisible(true);
    if (CFrame* frame = field->getFrame()) {
        frame->setFocusView(field);
    }
    // Stops the previous and next buttons from selecting another pattern. RenamePattern is given
    // only the text, not the pattern the rename began on.
    RenamingPattern = true;
    Redraw(menu);
}

void PatternManagement::CommitRename()
{
    PopupNameEdit* field = controls.PatternNameEdit;
    if (!field) {
        return;
    }
    field->setVisible(false);
    Redraw(field);
    if (controls.PatternMenu) {
        controls.PatternMenu->setVisible(true);
        Redraw(controls.PatternMenu);
    }
    RenamingPattern = false;
    engine.RenamePattern(field->getText());
    // Must follow RenamePattern, because the entries and the closed text are read back from the
    // state.
    PopulatePatternMenu();
    Redraw(field);
}

void PatternManagement::PreviousPattern()
{
    const int current = CurrentPattern();
    // The lower bound is tested here as well as in the button's enabling, so a late report at
    // pattern 0 cannot send a negative value.
    if (!RenamingPattern && current > 0) {
        SetSelectedPattern(static_cast<float>(current - 1) / 31.0f);
    }
}

void PatternManagement::NextPattern()
{
    const int current = CurrentPattern();
    if (!RenamingPattern && current < kNumPatterns - 1) {
        // From pattern 30 this sends 31/31 = 1, the top of the range; at 31 the test above stops
        // it.
        SetSelectedPattern(static_cast<float>(current + 1) / 31.0f);
    }
}
