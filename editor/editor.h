// The plug-in's editor object: it lives from the instance's construction to its destruction, and
// while the host has its window open it owns one frame of controls laid out for the small or the
// large window. It binds to the engine's records and mailbox, and reaches the host through
// EditorHost. Every call is on the GUI thread: what the audio and host threads raise reaches it
// through the engine's mailbox, delivered at the start of each idle.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "controls/context_menu.h"
#include "editor/pane_owner.h"
#include "editor/pattern_editor.h"
#include "editor/pattern_management.h"
#include "engine/editor_notifications.h"
#include "gui/aeff_gui_editor.h"
#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/frame.h"

class AboutFrame;
class CBaseObject;
class CheckBox;
class EditorHost;
class Engine;
class IOSlider;
class IntAdjuster;
class MessageDialogFrame;
class MidiMappingFrame;
class MixSlider;
class MixerChannelEditor;
class MyOptionMenu;
class PopupNameEdit;
class ShuffleSlider;
class SoundEditPane;
class SpinButton;
class WavBrowser;
class HyperlinkButton;
struct ExternalStateData_v2;
struct InternalStateData;

class Editor : public AEffGUIEditor,
               public IControlListener,
               public EditorNotifications,
               public WavLocator,
               public PatternEditorOwner,
               public PatternManagementOwner,
               public PaneOwner {
public:
    Editor(AudioEffect* effect, Engine& engine, EditorHost& host);
    ~Editor() override;

    // The host's window calls.
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;

    // Draws the window, built as open builds it, into a PNG file offscreen; the stored window
    // size is kept. False while the window is open or when the file cannot be written.
    bool WriteScreenshot(const char* path, bool large);

    // Applies the state's WindowSize to the open window; the two sizes' layouts. All three do
    // nothing while the window is closed.
    void ResizeWindow();
    void SetSmallSize();
    void SetLargeSize();

    // Control dispatch.
    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;
    // The frame's gesture brackets, with the tag of any control in the window.
    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    // The automation parameter that a control's gesture brackets, or -1.
    static int GetParameterIndexForControl(int tag);

    // What the engine tells the editor (delivered at idle); each does nothing while closed,
    // except that an error to show is kept until the window opens.
    void setParameter(int index, float value) override;
    void AllExternalDataChanged() override;
    void NotifyMIDIAutomate(int paramNum) override;
    void BPMChanged() override;
    void HostSyncChanged() override;
    void ShowError(const char* text) override;
    void PostError(const char* text) override;

    // What the mixer strips and the sound edit pane ask of the window.
    void AutomateParameter(int index, float value) override;
    void BeginGesture(int index) override;
    void EndGesture(int index) override;
    void HandleSelectedSoundChanged(int sound) override;
    void ChangeSelectedSound(int sound);
    void HandleSoundNameChanged(int sound) override;
    void BrowseWavForOscillator(int sound, int osc) override;

    // The pattern menus and buttons (editor/pattern_management.h).
    void PopulateShuffleMenu() { Patterns.PopulateShuffleMenu(); }
    void PopulatePatternMenu() { Patterns.PopulatePatternMenu(); }
    void SetPatternSpinEnables() { Patterns.SetPatternSpinEnables(); }
    void OnPatternChange() { Patterns.OnPatternChange(); }
    void SetSelectedPattern(float value) { Patterns.SetSelectedPattern(value); }
    // The pattern name field is open.
    bool RenamingPattern() const { return Patterns.RenamingPattern; }

    // The file dialogs (each does nothing while the window is closed) and the file operations
    // they lead to (editor/file_dialogs.cpp).
    void ShowLoadSoundFileDialog();
    void ShowSaveSoundFileDialog();
    void ShowLoadMidiSettingsFileDialog();
    void ShowSaveMidiSettingsFileDialog();
    void ShowImportDialog();
    void importLegacyPatch(const char* path);
    void HandleSaveMidiMap(const char* path);
    // A map that loads replaces the state's and the map editor shows it.
    void HandleLoadMidiMap(const char* path);
    // The map editor, read from the map again each time it is shown.
    void ShowMidiMapFrame();

    // WAV slots (editor/wav_browser.cpp). The engine's hook for a state's WAV oscillators: any
    // thread under the loaders' lock; a file that does not load leads to the "locate it?"
    // question at the next idle while the window is open, and to nothing while it is closed.
    void BrowseWav(Wav& slot, char* path) override;
    // Lets the user choose a file for oscillator osc of sound record sound; onLoaded hears the
    // path of a file that loaded into it. Nothing while the window is closed.
    void BrowseForWav(int sound, int osc, std::function<void(const char* path)> onLoaded);

    // The in-window message box, for the dialogs; null while the window is closed.
    MessageDialogFrame* GetMessageDialog() const { return MessageDialog; }
    Engine& GetEngine() const { return engine; }

    // The controls, for the tests and the panes; null while the window is closed.
    PatternEditor* PatternView = nullptr;
    MixerChannelEditor* Mixers[4] = {};  // by sound index
    SoundEditPane* SoundPane = nullptr;
    MixSlider* MixControl = nullptr;
    IntAdjuster* StepsAdjuster = nullptr;
    IntAdjuster* BeatsAdjuster = nullptr;
    IntAdjuster* BPMAdjuster = nullptr;
    CheckBox* HostSyncBox = nullptr;
    MyOptionMenu* ShuffleMenu = nullptr;
    ShuffleSlider* ShuffleControl = nullptr;
    MyOptionMenu* PatternMenu = nullptr;
    PopupNameEdit* PatternNameEdit = nullptr;
    SpinButton* PrevPatternButton = nullptr;
    SpinButton* NextPatternButton = nullptr;
    IOSlider* InLevelSlider = nullptr;
    IOSlider* OutLevelSlider = nullptr;
    MyOptionMenu* PresetsMenu = nullptr;
    MyOptionMenu* SoundMenu = nullptr;
    ContextMenu* SoundPopup = nullptr;
    MyOptionMenu* MidiMenu = nullptr;
    MyOptionMenu* WindowSizeMenu = nullptr;
    MyOptionMenu* HelpMenu = nullptr;
    ContextMenu* PresetSoundPopup = nullptr;
    ContextMenu* ControlContextMenu = nullptr;
    AboutFrame* AboutBox = nullptr;
    HyperlinkButton* LogoButton = nullptr;
    MessageDialogFrame* MessageDialog = nullptr;
    MidiMappingFrame* MidiMapFrame = nullptr;

    CBitmap* SmallBackground = nullptr;
    CBitmap* LargeBackground = nullptr;
    CBitmap* Background = nullptr;  // one of the two, not owned

private:
    bool OpenFrame(void* parentWindow, PlatformType platform);
    // The parts of open: the global controls, the menus, the pattern row, the overlays.
    void CreateGlobalControls(const CRect& r);
    void CreateMenus();
    void CreatePatternControls(const CRect& r);
    void CreateOverlays();
    void ApplyLayout(int windowSize);
    void PopUpAtMouse(COptionMenu* menu);
    // A sound parameter's new value on its strip and, for the selected sound, on the pane.
    void ShowSoundParameter(int index, float value);
    // Idle: asks the "locate it?" questions that the hook left, one at a time, and lets go of the
    // browsers the user has answered; and on close, of all of them.
    void ServeWavLocates();
    void DropWavBrowsers();
    // Sets a parameter through the host, which then tells every control at the next idle.
    void Automate(int index, float value);

    Engine& engine;
    EditorHost& host;
    ExternalStateData_v2* ExternalState;
    InternalStateData* InternalState;
    std::string PendingMessage;  // an error shown while the window was closed
    PatternManagement Patterns;
    // Gestures of the panes' controls: the frame reports them too, with the control's own tag,
    // which the editor's tag table does not speak for. A pane's begin comes before the frame's,
    // and the frame's end before the pane's.
    int PaneBeginsToSkip = 0;
    std::vector<int32_t> OpenPaneGestureTags;

    struct LocateRequest {
        int Sound;
        int Osc;
        std::string Path;
    };
    std::atomic<bool> WindowOpen{false};
    std::mutex LocateMutex;
    std::vector<LocateRequest> LocateInbox;  // from the hook's thread, under LocateMutex
    std::deque<LocateRequest> LocateQueue;   // GUI thread
    std::vector<WavBrowser*> WavBrowsers;    // one reference each, until answered
};
