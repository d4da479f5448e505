// The panel that edits every setting of the selected sound: four name tabs (one per sound, the
// selected one marked), the five envelope editors, twelve value adjusters, the two oscillator
// menus and the invert box of oscillator 2, all in the selected sound's colours. Settings that are
// automation parameters go through the host; the others are written straight into the sound.
// GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "gui/view_container.h"
#include "state/state.h"

class CheckBox;
class Envelope;
class IntAdjuster;
class MyOptionMenu;
class PaneOwner;
class SoundNameEdit;

class SoundEditPane : public IControlListener, public CViewContainer {
public:
    enum Tag {
        kFirstNameTab = 0,  // name tab of sound index i: tag i
        kFirstEnvelope = 4,  // envelope e: tag 4 + e
        kLevel = 9,
        kPan,
        kPitch,
        kFineTune,
        kFilter,
        kOscLevel,
        kLength,
        kFeedBack,
        kComb,
        kCompression,
        kPanEnvRange,
        kPitchEnvRange,
        kFirstOscMenu = 21,  // oscillator o: tag 21 + o
        kInvert = 23,
        kNumControls,
    };
    static constexpr int kNumAdjusters = kPitchEnvRange - kLevel + 1;

    SoundEditPane(const CRect& size, ExternalStateData_v2* state, ContextMenu* menu, PaneOwner* owner);

    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    // A parameter changed to value (0..1); only the selected sound's parameters reach the pane.
    void setParameter(int index, float value);
    // Reloads every control from the selected sound and takes its colours.
    void AllValuesChanged();
    void ReadSoundName(int sound);
    void UpdateOscName(int osc);
    // A WAV file chosen through "LOAD .WAV" has loaded into oscillator osc of sound record s: the
    // oscillator plays it from now on and the sound names it, for later loads of the state.
    void OscillatorWavLoaded(int sound, int osc, const char* path);

    // The automation parameter of a control for sound record s, or -1.
    static int getParameterIndex(int tag, int sound);

    void SetSmallSize();
    void SetLargeSize();
    void setViewSize(const CRect& rect, bool invalid = true) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    ContextMenu* RightClickMenu;
    ExternalStateData_v2* ExternalState;
    PaneOwner* Owner;
    SoundNameEdit* NameTabs[kNumSounds] = {};
    Envelope* EnvelopeViews[kNumEnvelopes] = {};
    IntAdjuster* Adjusters[kNumAdjusters] = {};  // by tag - kLevel
    MyOptionMenu* OscMenus[2] = {};
    CheckBox* InvertBox = nullptr;

private:
    int SelectedSound() const;
    SoundData_v2& Selected() const;
    IntAdjuster* Adjuster(int tag) const { return Adjusters[tag - kLevel]; }
    CControl* ControlOf(int tag) const;
    void ApplyLayout(int windowSize);
};

// The menu's text for a WAV path: the file's name without its four-character extension, cut to 8.
void SetMenuFromFileName(MyOptionMenu* menu, const char* path);
