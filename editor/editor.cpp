/*
 * Builds and tears down the plug-in window and fits it to one of two sizes. The constructor loads
 * both backgrounds and ties the editor to the engine's state; OpenFrame then creates every
 * control, sets many of them from that state, and lets ResizeWindow put them in place.
 * ResizeWindow takes the size from the state's WindowSize, swaps the background, tells the host
 * and hands over to ApplyLayout. On each idle the engine's mailbox is emptied before the frame
 * does its own work. Closing clears every control pointer, so the same editor can be opened again.
 */
#include "editor/editor.h"

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/labels.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "controls/sliders.h"
#include "editor/about_frame.h"
#include "editor/layout.h"
#include "editor/message_dialog.h"
#include "editor/mixer_channel_editor.h"
#include "editor/sound_edit_pane.h"
#include "editor/midi_mapping_frame.h"
#include "engine/editor_host.h"
#include "engine/engine.h"
#include "gui/offscreen/offscreen_window.h"
#include "platform/folders.h"
#include "platform/trace.h"
#include "presets/factory_sounds.h"
#include "presets/presets.h"
#include "state/relaxed.h"

// Patterns receives *this while ExternalState and InternalState are still unset, so its
// constructor may keep the reference but must not call back into the editor for state.
Editor::Editor(AudioEffect* effect, Engine& engine, EditorHost& host)
    : AEffGUIEditor(effect), engine(engine), host(host), Patterns(engine, host, *this)
{
    TraceScope scope("Editor");
    // Has to come before the CBitmaps below, which are looked up by resource id in the folder
    // given here.
    toolkit::init(BundleResourceFolder());
    ExternalState = engine.GetExternalState();
    InternalState = engine.GetInternalState();
    SmallBackground = new CBitmap(CResourceDescription(LayoutFor(0).BackgroundId));
    LargeBackground = new CBitmap(CResourceDescription(LayoutFor(1).BackgroundId));
    DoTrace("Editor::Editor() w = %f, h = %f", SmallBackground->getWidth(), SmallBackground->getHeight());
    Background = SmallBackground;
    engine.AttachWavLocator(this);
    // A bundle without its bitmaps still gets a window of the right size.
    const CRect size = LayoutFor(0).Window;
    // ERect runs top, left, bottom, right, so the height goes before the width: a window 800 wide
    // and 600 high becomes {0, 0, 600, 800}.
    rect = ERect{0, 0, static_cast<int16_t>(size.getHeight()), static_cast<int16_t>(size.getWidth())};
}

Editor::~Editor()
{
    TraceScope scope("~Editor");
    // Unhooked first, so that the engine no longer holds a locator pointing at an editor that is
    // being taken apart.
    engine.AttachWavLocator(nullptr);
    close();
    // Two references for three pointers: Background only aliases one of these bitmaps and must not
    // be forgotten as well. This follows close(), because an open frame still uses the background.
    SmallBackground->forget();
    LargeBackground->forget();
    SmallBackground = LargeBackground = Background = nullptr;
}

bool Editor::open(void* parentWindow)
{
    TraceScope scope("open");
    return OpenFrame(parentWindow, PlatformType::kDefaultNative);
}

// The size is passed through the state: WindowSize is overwritten for the duration of the call,
// and ResizeWindow, run inside OpenFrame, picks it up. With 0 stored and large true, the picture
// is laid out with 1 and the state then returns to 0.
bool Editor::WriteScreenshot(const char* path, bool large)
{
    TraceScope scope("WriteScreenshot");
    // There is one frame and one set of control pointers, so a second window would overwrite those
    // of the open one.
    if (frame) {
        return false;
    }
    const int32_t stored = Relaxed(ExternalState->WindowSize);
    SetRelaxed(ExternalState->WindowSize, large ? 1 : 0);
    bool written = false;
    if (OpenFrame(nullptr, PlatformType::kOffscreen)) {
        frame->idle();
        // The cast holds only because OpenFrame was asked for kOffscreen just above.
        written = static_cast<OffscreenWindow*>(frame->getPlatformWindow())->writePng(path);
        close();
    }
    // Reached whether or not the frame opened, so a failed screenshot also leaves the stored size
    // as it was.
    SetRelaxed(ExternalState->WindowSize, stored);
    return written;
}

bool Editor::OpenFrame(void* parentWindow, PlatformType platform)
{
    AEffGUIEditor::open(parentWindow);
    // Only a starting size, taken from the background last used. ResizeWindow below settles the
    // real one from the state.
    const int windowSize = Background == LargeBackground ? 1 : 0;
    const CRect r = LayoutFor(windowSize).Window;

    auto* newFrame = new CFrame(r, this);
    // The member frame is assigned only after this succeeds. On failure it stays null, which the
    // other methods read as a closed window, and the base class's open is undone.
    if (!newFrame->open(parentWindow, platform)) {
        newFrame->forget();
        AEffGUIEditor::close();
        return false;
    }
    newFrame->setSize(r.getWidth(), r.getHeight());
    newFrame->setBackground(Background);
    frame = newFrame;

    // Created before the controls because most of them are handed this pointer. It is not added to
    // the frame, so close() has to release it separately.
    ControlContextMenu = new ContextMenu(CRect(), this, 21);
    PatternView = new PatternEditor(r, ExternalState, InternalState, ControlContextMenu, this);
    PatternView->SetSelSound(Relaxed(ExternalState->SelectedSound));
    frame->addView(PatternView);
    const int selected = Relaxed(ExternalState->SelectedSound);
    // The order of addView calls is the stacking order, later views lying on top. The rectangle r
    // is a placeholder for most controls until ApplyLayout gives each its own.
    for (int s = 0; s < kNumSounds; ++s) {
        Mixers[s] = new MixerChannelEditor(r, s, s == selected, ControlContextMenu, this, ExternalState);
        frame->addView(Mixers[s]);
    }
    CreateGlobalControls(r);
    CreateMenus();
    // Needs the steps and beats adjusters and PatternView to exist already, since it passes them
    // on to Patterns.
    CreatePatternControls(r);
    // Under the logo and the overlays.
    SoundPane = new SoundEditPane(r, ExternalState, ControlContextMenu, this);
    frame->addView(SoundPane);
    CreateOverlays();
    // Must follow the creation of every control, because ApplyLayout dereferences them all without
    // checking for null.
    ResizeWindow();
    WindowOpen.store(true, std::memory_order_release);
    if (!PendingMessage.empty()) {
        // Taken into a local first, so ShowError reads text that does not change even if
        // PendingMessage is written again. The clear is needed because a moved-from string has no
        // guaranteed content.
        const std::string message = std::move(PendingMessage);
        PendingMessage.clear();
        ShowError(message.c_str());
    }
    return true;
}

void Editor::CreateGlobalControls(const CRect& r)
{
    CRect place = r;
    MixControl = new MixSlider(place, this, 0, *frame, ControlContextMenu);
    frame->addView(MixControl);
    MixControl->setValue(Relaxed(ExternalState->DryWet));

    const PatternData_v2& pattern = ExternalState->getPattern();
    BeatsAdjuster = new IntAdjuster(r, this, 2, 1, 16, "", nullptr, " Beats", " Beat", 50, IA_PLAIN,
                                    ControlContextMenu, HELP_TEMPO, -1, false);
    frame->addView(BeatsAdjuster);
    // The adjusters take the plain number, not a 0 to 1 fraction: 4 beats goes in as 4.0.
    BeatsAdjuster->setValue(static_cast<float>(Relaxed(pattern.Beats)));
    StepsAdjuster = new IntAdjuster(r, this, 1, 1, 8, "", nullptr, " Substeps", " Substep", 65, IA_PLAIN,
                                    ControlContextMenu, HELP_TEMPO, -1, false);
    frame->addView(StepsAdjuster);
    StepsAdjuster->setValue(static_cast<float>(Relaxed(pattern.StepsPerBeat)));
    BPMAdjuster = new IntAdjuster(r, this, 3, 30, 250, "", nullptr, " BPM", " BPM", 46, IA_PLAIN,
                                  ControlContextMenu, HELP_TEMPO, -1, false);
    frame->addView(BPMAdjuster);
    BPMAdjuster->setValue(Relaxed(ExternalState->Sequencer.BPM));

    HostSyncBox = new CheckBox(r, this, 4, "Host Sync", ControlContextMenu, HELP_TEMPO, false);
    HostSyncBox->SetColor(ControlBk, ControlBk, kWhiteCColor);
    frame->addView(HostSyncBox);
    HostSyncBox->MySetValue(Relaxed(ExternalState->Sequencer.HostSync));

    InLevelSlider = new IOSlider(place, this, 5, false, ControlContextMenu);
    InLevelSlider->setValue(Relaxed(ExternalState->InLevel));
    OutLevelSlider = new IOSlider(place, this, 6, true, ControlContextMenu);
    OutLevelSlider->setValue(Relaxed(ExternalState->OutLevel));
    frame->addView(InLevelSlider);
    frame->addView(OutLevelSlider);
}

void Editor::CreateMenus()
{
    // Builds a menu from its row in kTopMenus but does not add it to the frame; the caller does
    // that, after appending further entries if it has them.
    const auto topMenu = [this](int index, int tag, std::initializer_list<const char*> entries) {
        CRect place = kTopMenus[index].Rect;
        auto* menu = new MyOptionMenu(place, this, tag, kTopMenus[index].Title, true, 0, nullptr, HELP_GENERAL, 0, false);
        for (const char* entry : entries) {
            menu->addEntry(entry);
        }
        return menu;
    };
    PresetsMenu = topMenu(0, 8, {});
    // Preset i sits at entry i, and the separator takes an index too. With 10 presets the
    // separator is entry 10 and the import command entry 11; with no preset list they are 0 and 1.
    // Code that reads the chosen index has to count the same way.
    if (const CPresets* presets = engine.GetPresets()) {
        for (int i = 0; i < presets->getNumPresets(); ++i) {
            PresetsMenu->addEntry(presets->getPresetName(i));
        }
    }
    PresetsMenu->addEntry("-");
    PresetsMenu->addEntry("Import patch from old version...");
    frame->addView(PresetsMenu);

    // One list feeds both the top menu and the pop-up, so an entry has the same index in either: 0
    // for the presets, 2 for load, 3 for save.
    static constexpr std::initializer_list<const char*> kSoundEntries = {"Preset Sounds...", "-", "Load sound parameters",
                                                                         "Save sound parameters"};
    SoundMenu = topMenu(1, 9, kSoundEntries);
    frame->addView(SoundMenu);
    SoundPopup = new ContextMenu(CRect(), this, 10);
    for (const char* entry : kSoundEntries) {
        SoundPopup->addEntry(entry);
    }
    PresetSoundPopup = new ContextMenu(CRect(), this, 14);
    for (int i = 0; i < GetNumPresetSounds(); ++i) {
        PresetSoundPopup->addEntry(GetPresetSoundName(i));
    }

    MidiMenu = topMenu(2, 11, {"Edit Midi Automation Map", "-", "Load Midi Automation Map", "Save Midi Automation Map"});
    frame->addView(MidiMenu);
    // The mark here is provisional; ResizeWindow rewrites both entries to match the state.
    WindowSizeMenu = topMenu(3, 12, {"Small <-", "Large"});
    frame->addView(WindowSizeMenu);
    HelpMenu = topMenu(4, 13, {"Help", "-", "About...", "-", "tolvane button"});
    frame->addView(HelpMenu);
}

void Editor::CreatePatternControls(const CRect& r)
{
    CRect place = r;
    // Made at its own row: its title box keeps the width of its first rectangle.
    CRect shufflePlace = LayoutFor(Background == LargeBackground ? 1 : 0).ShuffleMenu;
    ShuffleMenu = new MyOptionMenu(shufflePlace, this, 15, "Shuffle", true, 0, ControlContextMenu, HELP_SHUFFLE, 3, false);
    frame->addView(ShuffleMenu);

    ShuffleControl = new ShuffleSlider(place, this, 16, *frame, ControlContextMenu);
    ShuffleControl->setValue(Relaxed(ExternalState->getPattern().ShuffleAmount));
    frame->addView(ShuffleControl);

    CRect menuPlace = PatternMenuCreationRect(Background->getWidth(), Background->getHeight());
    // A background that failed to load has no width to derive a rectangle from, so the small
    // layout's own rectangle is used instead.
    if (Background->getWidth() <= 0) {
        menuPlace = LayoutFor(0).PatternMenu;
    }
    PatternMenu = new MyOptionMenu(menuPlace, this, kPatternMenuTag, "<pattern>", true, 0, ControlContextMenu,
                                   HELP_PATTERN, 5, false);
    frame->addView(PatternMenu);

    PatternNameEdit = new PopupNameEdit(place, this, kPatternNameTag, ControlContextMenu);
    // Stays hidden until a rename; ApplyLayout gives it the same rectangle as PatternMenu, which
    // it covers while shown.
    PatternNameEdit->setVisible(false);
    frame->addView(PatternNameEdit);

    PrevPatternButton = new SpinButton(r, this, kPrevPatternTag, true, ControlContextMenu, HELP_PATTERN, 5);
    NextPatternButton = new SpinButton(r, this, kNextPatternTag, false, ControlContextMenu, HELP_PATTERN, 5);
    frame->addView(PrevPatternButton);
    frame->addView(NextPatternButton);

    // Has to precede the three calls below, which forward to Patterns and work on the controls
    // attached here.
    Patterns.Attach({PatternMenu, PatternNameEdit, PrevPatternButton, NextPatternButton, ShuffleMenu, ShuffleControl,
                     StepsAdjuster, BeatsAdjuster, PatternView});
    PopulateShuffleMenu();
    PopulatePatternMenu();
    SetPatternSpinEnables();
}

// Called last when the window is built, so that these views lie above the rest. The three
// full-window frames start hidden, otherwise they would cover the controls.
void Editor::CreateOverlays()
{
    const CRect full = frame->getSize();
    LogoButton = new HyperlinkButton(full, this, 22, nullptr, nullptr, 0);
    LogoButton->setTransparency(true);
    frame->addView(LogoButton);
    MidiMapFrame = new MidiMappingFrame(
        full, &ExternalState->MIDIMap, [this](const ExternalMIDIMap_v2& map) { engine.SetMidiMap(map); }, frame,
        nullptr);
    MidiMapFrame->setVisible(false);
    frame->addView(MidiMapFrame);
    AboutBox = new AboutFrame(full, frame, nullptr);
    AboutBox->setVisible(false);
    frame->addView(AboutBox);
    MessageDialog = new MessageDialogFrame(full, frame, nullptr);
    MessageDialog->setVisible(false);
    frame->addView(MessageDialog);
}

// Can be called with no window open, as the destructor may do: the null checks and plain resets
// make a second call harmless.
void Editor::close()
{
    TraceScope scope("close");
    // Lowered before anything is released, so that other threads see the window as closed while it
    // is being dismantled.
    WindowOpen.store(false, std::memory_order_release);
    if (frame) {
        // The pop-ups were never in the frame: they go with it.
        for (ContextMenu* popup : {SoundPopup, PresetSoundPopup, ControlContextMenu}) {
            if (popup) {
                popup->forget();
            }
        }
        AEffGUIEditor::close();
        DropWavBrowsers();
    } else {
        AEffEditor::close();
    }
    // Patterns holds its own copies of the control pointers from Attach, so they have to be
    // dropped here too.
    Patterns.Detach();
    // The frame owned these views, so the pointers are only cleared, not forgotten.
    PatternView = nullptr;
    for (MixerChannelEditor*& strip : Mixers) {
        strip = nullptr;
    }
    SoundPane = nullptr;
    // A gesture cut off by closing may never get its end. A leftover count or tag would be matched
    // against gestures in the next window.
    PaneBeginsToSkip = 0;
    OpenPaneGestureTags.clear();
    MixControl = nullptr;
    StepsAdjuster = BeatsAdjuster = BPMAdjuster = nullptr;
    HostSyncBox = nullptr;
    ShuffleMenu = PatternMenu = PresetsMenu = SoundMenu = MidiMenu = WindowSizeMenu = HelpMenu = nullptr;
    ShuffleControl = nullptr;
    PatternNameEdit = nullptr;
    PrevPatternButton = NextPatternButton = nullptr;
    InLevelSlider = OutLevelSlider = nullptr;
    SoundPopup = PresetSoundPopup = ControlContextMenu = nullptr;
    AboutBox = nullptr;
    LogoButton = nullptr;
    MessageDialog = nullptr;
    MidiMapFrame = nullptr;
}

void Editor::idle()
{
    if (!frame) {
        return;
    }
    // Engine changes are applied before the frame's own idle work, so that work already sees the
    // new values. While the window is closed this is not reached.
    engine.Mailbox().Deliver(*this);
    ServeWavLocates();
    AEffGUIEditor::idle();
}

void Editor::ResizeWindow()
{
    TraceScope scope("ResizeWindow");
    if (!frame) {
        return;
    }
    // Any stored value other than 1 counts as small, so a 7 in the state gives layout 0.
    const int windowSize = Relaxed(ExternalState->WindowSize) == 1 ? 1 : 0;
    // The arrow is part of the entry text, so moving it means building both entries again.
    WindowSizeMenu->removeAllEntry();
    WindowSizeMenu->addEntry(windowSize == 0 ? "Small <-" : "Small");
    WindowSizeMenu->addEntry(windowSize == 1 ? "Large <-" : "Large");
    Background = windowSize == 1 ? LargeBackground : SmallBackground;
    const CRect size = LayoutFor(windowSize).Window;
    rect = ERect{0, 0, static_cast<int16_t>(size.getHeight()), static_cast<int16_t>(size.getWidth())};
    // The frame takes its new size before the layout is applied, because ApplyLayout reads it back
    // for the overlays.
    frame->setSize(size.getWidth(), size.getHeight());
    frame->setBackground(Background);
    host.ResizeWindow(static_cast<int>(size.getWidth()), static_cast<int>(size.getHeight()));
    if (windowSize == 0) {
        SetSmallSize();
    } else {
        SetLargeSize();
    }
}

void Editor::SetSmallSize()
{
    TraceScope scope("SetSmallSize");
    ApplyLayout(0);
}

void Editor::SetLargeSize()
{
    TraceScope scope("SetLargeSize");
    ApplyLayout(1);
}

void Editor::ApplyLayout(int windowSize)
{
    if (!frame) {
        return;
    }
    const WindowLayout& layout = LayoutFor(windowSize);
    PatternView->setViewSize(layout.PatternView, true);
    for (int s = 0; s < kNumSounds; ++s) {
        Mixers[s]->setViewSize(layout.Mixer(s), true);
    }
    MixControl->setViewSize(layout.MixControl, true);
    BeatsAdjuster->setViewSize(layout.BeatsAdjuster, true);
    StepsAdjuster->setViewSize(layout.StepsAdjuster, true);
    BPMAdjuster->setViewSize(layout.BPMAdjuster, true);
    HostSyncBox->setViewSize(layout.HostSyncBox, true);
    InLevelSlider->setViewSize(layout.InLevelSlider, true);
    OutLevelSlider->setViewSize(layout.OutLevelSlider, true);
    ShuffleMenu->setViewSize(layout.ShuffleMenu, true);
    ShuffleControl->setViewSize(layout.ShuffleControl, true);
    PatternMenu->setViewSize(layout.PatternMenu, true);
    PatternNameEdit->setViewSize(layout.PatternMenu, true);
    PrevPatternButton->setViewSize(layout.PrevPatternButton, true);
    NextPatternButton->setViewSize(layout.NextPatternButton, true);
    SoundPane->setViewSize(layout.SoundPane, true);
    // The pane arranges its own contents, so it is told the size once its outer rectangle is set.
    if (windowSize == 1) {
        SoundPane->SetLargeSize();
    } else {
        SoundPane->SetSmallSize();
    }
    LogoButton->setViewSize(layout.LogoButton, true);
    // The button was created over the whole frame. Its mouse area is narrowed along with its view,
    // so that clicks elsewhere reach the controls beneath it.
    LogoButton->setMouseableArea(layout.LogoButton);
    const CRect full = frame->getSize();
    MidiMapFrame->setViewSize(full, true);
    AboutBox->setViewSize(full, true);
    MessageDialog->setViewSize(full, true);
    // Redraws everything, since the views that moved leave their old places to be painted over.
    frame->invalid();
}
