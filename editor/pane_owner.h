// What the mixer strips and the sound edit pane ask of the editor window that holds them.
// GUI thread only.
#pragma once

class PaneOwner {
public:
    virtual ~PaneOwner() = default;

    // A sound parameter (0..1) set through the host, which then tells every control.
    virtual void AutomateParameter(int index, float value) = 0;
    // The brackets of every gesture on a pane's control, with its automation parameter or -1.
    virtual void BeginGesture(int index) = 0;
    virtual void EndGesture(int index) = 0;

    // The user picked sound record s (a click on its strip or its name tab).
    virtual void HandleSelectedSoundChanged(int sound) = 0;
    // The user renamed sound record s; its strip and its tab read the name again.
    virtual void HandleSoundNameChanged(int sound) = 0;

    // "LOAD .WAV" on oscillator osc of sound record s: lets the user choose a WAV file. Once one has
    // loaded into that voice's slot, the chooser calls SoundEditPane::OscillatorWavLoaded; a
    // cancelled or failed choice calls nothing, so the oscillator keeps its type.
    virtual void BrowseWavForOscillator(int sound, int osc) = 0;
};
