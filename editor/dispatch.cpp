// What each of the editor's controls does, and how the engine's and the host's changes reach the
// controls.
#include <algorithm>

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/menus.h"
#include "controls/sliders.h"
#include "editor/about_frame.h"
#include "editor/editor.h"
#include "editor/message_dialog.h"
#include "editor/mixer_channel_editor.h"
#include "editor/sound_edit_pane.h"
#include "editor/midi_mapping_frame.h"
#include "engine/editor_host.h"
#include "engine/engine.h"
#include "platform/open_url.h"
#include "platform/trace.h"
#include "presets/presets.h"
#include "state/parameter_layout.h"
#include "state/relaxed.h"

namespace {
// The tags of the editor's own controls.
enum Tag : int {
    kMix = 0,
    kSteps = 1,
    kBeats = 2,
    kBPM = 3,
    kHostSync = 4,
    kInLevel = 5,
    kOutLevel = 6,
    kPresets = 8,
    kSound = 9,
    kSoundPopup = 10,
    kMidi = 11,
    kWindowSize = 12,
    kHelp = 13,
    kPresetSound = 14,
    kShuffleType = 15,
    kShuffleAmount = 16,
    // These four tags come from shared constants; valueChanged passes their controls on to
    // Patterns.
    kPattern = kPatternMenuTag,
    kPatternName = kPatternNameTag,
    kPrevPattern = kPrevPatternTag,
    kNextPattern = kNextPatternTag,
    kContextMenu = 21,
    kLogo = 22,
};

// The chosen entry of a menu, separators counted, as the menus' entry numbers are.
int ChosenEntry(CControl* control)
{
    // valueChanged asks this for every control, so one that is not a menu gives -1, which matches
    // none of the numbered entries there.
    auto* menu = dynamic_cast<COptionMenu*>(control);
    return menu ? menu->getCurrentIndex(true) : -1;
}
}  // namespace

// Several controls can stand for one parameter: the steps, the beats and the shuffle type all give
// 3, and the pattern menu and its arrows give 5. -1 means that the control has no host parameter,
// and the gesture methods then tell the host nothing.
int Editor::GetParameterIndexForControl(int tag)
{
    TraceScope scope("GetParameterIndexForControl");
    switch (tag) {
    case kMix:
        return 1;
    case kSteps:
    case kBeats:
    case kShuffleType:
        return 3;
    case kInLevel:
        return 0;
    case kOutLevel:
        return 2;
    case kShuffleAmount:
        return 4;
    case kPattern:
    case kPrevPattern:
    case kNextPattern:
        return 5;
    default:
        return -1;
    }
}

void Editor::Automate(int index, float value)
{
    host.AutomateParameter(index, value);
}

// Each case either automates a parameter through the host, writes the state directly or opens
// something. Cases that leave redraw true have the control marked for painting at the end.
void Editor::valueChanged(CControl* control)
{
    TraceScope scope("valueChanged");
    if (!frame || !control) {
        return;
    }
    PatternData_v2& pattern = ExternalState->getPattern();
    const int tag = control->getTag();
    const int entry = ChosenEntry(control);
    bool redraw = true;
    switch (tag) {
    case kMix:
        Automate(1, control->getValue());
        break;
    // A new shape moves the steps: the sequencer's shuffle lookup and the grid follow it.
    case kSteps:
        // The control's float value is cut to a whole number for the state. The store comes before
        // ShuffleChanged so that the engine works from the new shape.
        SetRelaxed(pattern.StepsPerBeat, static_cast<int32_t>(control->getValue()));
        engine.ShuffleChanged();
        PatternView->setDirty(true);
        break;
    case kBeats:
        SetRelaxed(pattern.Beats, static_cast<int32_t>(control->getValue()));
        engine.ShuffleChanged();
        PatternView->setDirty(true);
        break;
    case kBPM:
        SetRelaxed(ExternalState->Sequencer.BPM, control->getValue());
        break;
    case kHostSync:
        SetRelaxed(ExternalState->Sequencer.HostSync, HostSyncBox->MyGetValue());
        break;
    case kInLevel:
        // The level sliders run from 0 to 2 and are halved for the host: 1.5 is sent as 0.75.
        Automate(0, control->getValue() / 2);
        break;
    case kOutLevel:
        Automate(2, control->getValue() / 2);
        break;
    case kPresets: {
        const CPresets* presets = engine.GetPresets();
        // The menu lists the presets first, so with 10 presets entries 0 to 9 load one and a later
        // entry opens the import dialog. Without a preset list, any chosen entry opens the dialog.
        if (presets && entry >= 0 && entry < presets->getNumPresets()) {
            engine.LoadPresetPatternData(entry);
        } else if (entry >= 0) {
            ShowImportDialog();
        }
        break;
    }
    // The sound menu and the popup reached from the context menu share their entries. Entry
    // numbers count separators, which is why positions with no action are skipped here. Only the
    // menu that stays in the window is redrawn.
    case kSound:
    case kSoundPopup:
        if (entry == 0) {
            PopUpAtMouse(PresetSoundPopup);
        } else if (entry == 2) {
            ShowLoadSoundFileDialog();
        } else if (entry == 3) {
            ShowSaveSoundFileDialog();
        }
        redraw = tag == kSound;
        break;
    case kMidi:
        if (entry == 0) {
            ShowMidiMapFrame();
        } else if (entry == 2) {
            ShowLoadMidiSettingsFileDialog();
        } else if (entry == 3) {
            ShowSaveMidiSettingsFileDialog();
        }
        break;
    case kWindowSize:
        if (entry == 0 || entry == 1) {
            // Stored before ResizeWindow is called. AllExternalDataChanged reads 1 as the large
            // window.
            SetRelaxed(ExternalState->WindowSize, entry);
            ResizeWindow();
        }
        redraw = false;
        break;
    case kHelp:
        if (entry == 0) {
            SpawnHelp(HELP_GENERAL);
        } else if (entry == 2) {
            AboutBox->setVisible(true);
        } else if (entry == 4) {
            engine.Randomize();
        }
        break;
    case kPresetSound:
        if (entry >= 0) {
            engine.LoadPresetSoundData(entry);
        }
        redraw = false;
        break;
    case kShuffleType:
        // The entry number itself is the parameter's value, so anything but 0 or 1 is dropped.
        if (entry == 0 || entry == 1) {
            Automate(3, static_cast<float>(entry));
        }
        break;
    case kShuffleAmount:
        Automate(4, control->getValue());
        break;
    case kPattern:
    case kPatternName:
    case kPrevPattern:
    case kNextPattern:
        Patterns.valueChanged(control);
        // The rename entry and the rename commit change what the menu and the field show.
        redraw = tag == kPatternName || (tag == kPattern && entry == PatternManagement::kRename);
        break;
    // ControlContextMenu carries the help topic, the parameter and the positions of the mapping
    // and sound entries. Those positions are compared with its own fields, not with fixed numbers
    // as in the other menus.
    case kContextMenu:
        if (entry == 0) {
            SpawnHelp(ControlContextMenu->HelpContext);
        }
        if (entry == ControlContextMenu->MapItemIndex) {
            // The mapping frame is shown first, then its menu for the parameter that was clicked.
            ShowMidiMapFrame();
            MidiMapFrame->PopUpParamMenu(ControlContextMenu->ParamIndex);
        }
        if (entry == ControlContextMenu->SoundItemIndex) {
            PopUpAtMouse(SoundPopup);
        }
        redraw = false;
        break;
    case kLogo:
        AboutBox->setVisible(true);
        break;
    default:
        redraw = false;
        break;
    }
    if (redraw) {
        control->setDirty(true);
    }
}

// The menu opens at the pointer's current place in the frame, so the caller needs no position from
// the click that led here.
void Editor::PopUpAtMouse(COptionMenu* menu)
{
    CPoint where;
    frame->getCurrentMouseLocation(where);
    menu->popup(frame, where);
}

// Turns the control's tag into a parameter and opens the host's gesture for it; controlEndEdit
// closes it by the same lookup.
void Editor::controlBeginEdit(CControl* control)
{
    const int parameter = GetParameterIndexForControl(control->getTag());
    DoTrace("Editor::controlBeginEdit () %d, index = %d", control->getTag(), parameter);
    if (parameter >= 0) {
        host.BeginGesture(parameter);
    }
}

void Editor::controlEndEdit(CControl* control)
{
    const int parameter = GetParameterIndexForControl(control->getTag());
    DoTrace("Editor::controlEndEdit () %d, index = %d", control->getTag(), parameter);
    if (parameter >= 0) {
        host.EndGesture(parameter);
    }
}

// Tells a pane's gesture from one of the editor's own controls. A pane calls BeginGesture first,
// which raises PaneBeginsToSkip; the frame's report of the same press then lowers it and keeps the
// tag for endEdit. Otherwise a pane control with tag 5 would be taken for the input level and open
// a second gesture, on parameter 0.
void Editor::beginEdit(int32_t tag)
{
    if (PaneBeginsToSkip > 0) {
        --PaneBeginsToSkip;
        OpenPaneGestureTags.push_back(tag);
        return;
    }
    const int parameter = GetParameterIndexForControl(tag);
    if (parameter >= 0) {
        host.BeginGesture(parameter);
    }
}

// A tag kept by beginEdit belongs to a pane, whose own EndGesture tells the host. One entry is
// removed per call, so a tag kept twice takes two ends.
void Editor::endEdit(int32_t tag)
{
    if (const auto open = std::find(OpenPaneGestureTags.begin(), OpenPaneGestureTags.end(), tag);
        open != OpenPaneGestureTags.end()) {
        OpenPaneGestureTags.erase(open);
        return;
    }
    const int parameter = GetParameterIndexForControl(tag);
    if (parameter >= 0) {
        host.EndGesture(parameter);
    }
}

// For a global parameter the value is not passed on: NotifyMIDIAutomate reads the state, which
// must already hold the new value.
void Editor::setParameter(int index, float value)
{
    TraceScope scope("setParameter");
    if (!frame) {
        return;
    }
    // The global controls react as to MIDI; a sound's controls take the host's value itself.
    if (index < kNumGlobalParams) {
        NotifyMIDIAutomate(index);
    } else {
        ShowSoundParameter(index, value);
    }
}

// Offers the change to every strip and the sound pane, whichever sound the parameter belongs to.
// Global numbers and numbers that are no parameter stop here.
void Editor::ShowSoundParameter(int index, float value)
{
    if (!frame || index < kNumGlobalParams || !IsParameter(index)) {
        return;
    }
    for (MixerChannelEditor* strip : Mixers) {
        strip->setParameter(index, value);
    }
    SoundPane->setParameter(index, value);
}

// Brings the controls of one parameter into line with the state. It sets values and marks controls
// for painting but automates nothing, so a change from outside is not sent back to the host from
// here.
void Editor::NotifyMIDIAutomate(int paramNum)
{
    if (!frame) {
        return;
    }
    const PatternData_v2& pattern = ExternalState->getPattern();
    switch (paramNum) {
    case 0:
        InLevelSlider->setValue(Relaxed(ExternalState->InLevel));
        InLevelSlider->setDirty(true);
        break;
    case 1:
        MixControl->setValue(Relaxed(ExternalState->DryWet));
        MixControl->setDirty(true);
        break;
    case 2:
        OutLevelSlider->setValue(Relaxed(ExternalState->OutLevel));
        OutLevelSlider->setDirty(true);
        break;
    case 3:
        PopulateShuffleMenu();
        ShuffleMenu->setDirty(true);
        break;
    case 4:
        ShuffleControl->setValue(Relaxed(pattern.ShuffleAmount));
        ShuffleControl->setDirty(true);
        break;
    case 5:
        Patterns.ParameterChanged(paramNum);
        break;
    default:
        // MIDI moves the sounds' parameters too: their controls show the state's new value.
        ShowSoundParameter(paramNum, engine.getParameter(paramNum));
        break;
    }
    // Parameters 3 to 5 are the shuffle type, the shuffle amount and the pattern, which also
    // affect the grid.
    if (paramNum >= 3 && paramNum <= 5) {
        PatternView->setDirty(true);
    }
}

// Refreshes the whole editor from the state when too much has changed to name one parameter. It
// does nothing while no frame is open.
void Editor::AllExternalDataChanged()
{
    TraceScope scope("AllExternalDataChanged");
    if (!frame) {
        return;
    }
    PatternView->SetSelSound(Relaxed(ExternalState->SelectedSound));
    const int selected = Relaxed(ExternalState->SelectedSound);
    for (int i = 0; i < kNumSounds; ++i) {
        // Sets the highlight on every strip, so exactly the selected one ends up lit, whatever was
        // lit before.
        Mixers[i]->SetHighlight(i == selected);
        Mixers[i]->AllValuesChanged();
    }
    const PatternData_v2& pattern = ExternalState->getPattern();
    MixControl->setValue(Relaxed(ExternalState->DryWet));
    BeatsAdjuster->setValue(static_cast<float>(Relaxed(pattern.Beats)));
    StepsAdjuster->setValue(static_cast<float>(Relaxed(pattern.StepsPerBeat)));
    BPMAdjuster->setValue(Relaxed(ExternalState->Sequencer.BPM));
    HostSyncBox->MySetValue(Relaxed(ExternalState->Sequencer.HostSync));
    InLevelSlider->setValue(Relaxed(ExternalState->InLevel));
    OutLevelSlider->setValue(Relaxed(ExternalState->OutLevel));
    // Marked in any case, so they are painted even when the new value equals the old one.
    for (CControl* control : std::initializer_list<CControl*>{MixControl, BeatsAdjuster, StepsAdjuster, BPMAdjuster,
                                                               HostSyncBox, InLevelSlider, OutLevelSlider}) {
        control->setDirty(true);
    }
    SoundPane->AllValuesChanged();
    const bool large = Relaxed(ExternalState->WindowSize) == 1;
    // The background in use tells which size the window has now; it is resized only when the state
    // asks for the other one.
    if (large != (Background == LargeBackground)) {
        ResizeWindow();
    }
    PopulateShuffleMenu();
    DoTrace("Editor::AllExternalDataChanged() ExternalState->getPattern().ShuffleAmount = %f",
            static_cast<double>(Relaxed(pattern.ShuffleAmount)));
    ShuffleControl->setValue(Relaxed(pattern.ShuffleAmount));
    ShuffleControl->setDirty(true);
    // The pattern menu is filled again before the arrows are enabled or disabled.
    PopulatePatternMenu();
    SetPatternSpinEnables();
}

void Editor::BPMChanged()
{
    TraceScope scope("BPMChanged");
    if (frame) {
        BPMAdjuster->setValue(Relaxed(ExternalState->Sequencer.BPM));
        BPMAdjuster->setDirty(true);
    }
}

void Editor::HostSyncChanged()
{
    TraceScope scope("HostSyncChanged");
    if (frame) {
        HostSyncBox->MySetValue(Relaxed(ExternalState->Sequencer.HostSync));
        HostSyncBox->setDirty(true);
    }
}

void Editor::HandleSelectedSoundChanged(int sound)
{
    TraceScope scope("HandleSelectedSoundChanged");
    ChangeSelectedSound(sound);
}

// An index outside 0 to 3, or the sound already selected, changes nothing.
void Editor::ChangeSelectedSound(int sound)
{
    TraceScope scope("ChangeSelectedSound");
    if (!frame || sound < 0 || sound > 3 || sound == Relaxed(ExternalState->SelectedSound)) {
        return;
    }
    // Must come before the store below: the state still names the old sound, and afterwards its
    // strip could no longer be found this way.
    Mixers[Relaxed(ExternalState->SelectedSound)]->SetHighlight(false);
    SetRelaxed(ExternalState->SelectedSound, sound);
    Mixers[sound]->SetHighlight(true);
    PatternView->SetSelSound(sound);
    // Refreshed last, when the state already names the new sound.
    SoundPane->AllValuesChanged();
}

// The name appears both in the sound's strip and in the sound pane, so both read it again.
void Editor::HandleSoundNameChanged(int sound)
{
    TraceScope scope("HandleSoundNameChanged");
    if (!frame || sound < 0 || sound >= kNumSounds) {
        return;
    }
    Mixers[sound]->ReadSoundName();
    SoundPane->ReadSoundName(sound);
}

// The panes' way to the host, the same one that the editor's own controls take.
void Editor::AutomateParameter(int index, float value)
{
    Automate(index, value);
}

// The panes report every gesture of their controls here, with the control's parameter or -1.
// The frame's report of the same gesture, with the control's tag, is skipped (beginEdit, endEdit).
void Editor::BeginGesture(int index)
{
    // Counted even for -1, because the frame reports that gesture too. The count must rise before
    // the frame's beginEdit arrives, or that call would be taken for one of the editor's own
    // controls.
    ++PaneBeginsToSkip;
    if (index >= 0) {
        host.BeginGesture(index);
    }
}

// Needs no counter: endEdit recognises the frame's report by the tag that beginEdit kept.
void Editor::EndGesture(int index)
{
    if (index >= 0) {
        host.EndGesture(index);
    }
}

void Editor::BrowseWavForOscillator(int sound, int osc)
{
    TraceScope scope("BrowseWavForOscillator");
    // The chooser answers at a later idle; a file that loads makes the oscillator a WAV one.
    BrowseForWav(sound, osc, [this, sound, osc](const char* path) {
        // The pane is tested when the answer comes, not when the chooser opens, since the editor
        // may have changed in between. The sound and oscillator are captured by value and still
        // name the ones asked for.
        if (SoundPane) {
            SoundPane->OscillatorWavLoaded(sound, osc, path);
        }
    });
}

// A null text is ignored. With a frame open the message is shown at once.
void Editor::ShowError(const char* text)
{
    TraceScope scope("ShowError");
    if (!text) {
        return;
    }
    if (!frame) {
        // Kept for the next open: an error the user never sees is lost work.
        PendingMessage = text;
        return;
    }
    MessageDialog->ShowOkMessage(text, nullptr);
}

void Editor::PostError(const char*)
{
    // What the audio thread posts is not for the user: the host sync box already shows the change.
    TraceScope scope("PostError");
}
