// One sound's strip in the mixer: eight knobs, the level slider, "Solo" and "Mute" and the name,
// inside an outline in the sound's colour that lights up while the sound is the selected one.
// The knobs and the slider stand for the sound's automation parameters and show the parameter
// value itself, 0..1; "Len" too, linearly: Length / 4000, on refresh, on a parameter change and
// when turned. A click on the strip selects its sound. GUI thread only.
#pragma once

#include "controls/context_menu.h"
#include "gui/view_container.h"
#include "state/state.h"

class LightUpBox;
class PaneOwner;
class SoundNameEdit;

class MixerChannelEditor : public IControlListener, public CViewContainer {
public:
    enum Tag {
        kLevel = 0,
        kComb,
        kComp,
        kPan,
        kPitch,
        kFilter,
        kLen,
        kOsc,
        kFeed,
        kSolo,
        kMute,
        kName,
        kNumControls,
    };

    MixerChannelEditor(const CRect& size, int sound, bool highlighted, ContextMenu* menu, PaneOwner* owner,
                       ExternalStateData_v2* state);

    void valueChanged(CControl* control) override;
    void controlBeginEdit(CControl* control) override;
    void controlEndEdit(CControl* control) override;

    // A parameter changed to value (0..1); only this sound's parameters on the strip take it.
    void setParameter(int index, float value);
    // Reloads every control from the sound record; Highlighted follows the selected sound.
    void AllValuesChanged();
    void SetHighlight(bool on);
    void ReadSoundName();

    // The automation parameter of a control of this strip, or -1.
    int GetMixerParamIndex(int tag) const;
    SoundData_v2& GetSound() const { return ExternalState->Sounds[SoundIndex]; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    ContextMenu* RightClickMenu;
    PaneOwner* Owner;
    ExternalStateData_v2* ExternalState;
    int SoundIndex;
    bool Highlighted = false;
    CControl* Controls[kNumControls] = {};

private:
    LightUpBox* Box(int tag) const;
    SoundNameEdit* NameField() const;
};
