/*
 * Places the mixer strips and the sound pane on a gallery page, around a state made just for them.
 * A hidden PageState view owns that state and acts as the panes' owner: a parameter change or
 * selection made in one of them comes to it and goes out again to the strips and the pane.
 * AddPanes fills the state, builds the panes on it and registers them with PageState, and last
 * sends a mouse press and move through the frame.
 */
#include "tools/gallery/pane_pages.h"

#include "editor/envelope.h"
#include "editor/mixer_channel_editor.h"
#include "editor/pane_owner.h"
#include "editor/sound_edit_pane.h"
#include "state/state.h"

#include <memory>
#include <vector>

namespace {

// Keeps the state that the panes edit for as long as the frame lives, and plays the editor's part:
// parameter changes come straight back to the panes, selections and renames refresh them.
class PageState : public CView, public PaneOwner {
public:
    PageState() : CView(CRect())
    {
        // Takes no part in drawing or mouse handling; it is a view so that the frame can own it.
        setVisible(false);
        setMouseEnabled(false);
    }

    void AutomateParameter(int index, float value) override
    {
        for (MixerChannelEditor* strip : strips) {
            strip->setParameter(index, value);
        }
        pane->setParameter(index, value);
    }
    void BeginGesture(int) override {}
    void EndGesture(int) override {}
    void HandleSelectedSoundChanged(int sound) override
    {
        for (MixerChannelEditor* strip : strips) {
            strip->SetHighlight(strip->SoundIndex == sound);
        }
        // Set before AllValuesChanged, which makes the pane read the state again for the new
        // sound.
        state->SelectedSound = sound;
        pane->AllValuesChanged();
    }
    void HandleSoundNameChanged(int sound) override
    {
        // Strips stand in reverse order of sound index, so sound 2 is strips[1].
        strips[3 - sound]->ReadSoundName();
        pane->ReadSoundName(sound);
    }
    void BrowseWavForOscillator(int, int) override {}

    std::unique_ptr<ExternalStateData_v2> state = std::make_unique<ExternalStateData_v2>();
    std::vector<MixerChannelEditor*> strips;  // left to right: sound indexes 3, 2, 1, 0
    // Borrowed from the frame, like the strips; null until AddPanes sets it, so no callback may
    // come earlier.
    SoundEditPane* pane = nullptr;
};

void FillState(ExternalStateData_v2& state, bool large)
{
    const char* names[4] = {"Kick", "Snare", "Hat", "Clap"};
    for (int s = 0; s < kNumSounds; ++s) {
        SoundData_v2& sound = state.Sounds[s];
        sound.SetSoundName(names[s]);
        // Values step with the index: levels 60, 70, 80, 90 and, below, pans -45, -15, 15, 45.
        sound.Level = 60 + 10 * s;
        sound.Pan = 30 * s - 45;
        sound.Comb = 20 + 15 * s;
        sound.Compress = 60;
        sound.FeedBack = 25;
        sound.OscLevel = 70;
        sound.Length = 250 + 250 * s;
        sound.OscType[0] = OSC_SINE;
    }
    SoundData_v2& snare = state.Sounds[2];
    snare.OscType[1] = OSC_NOISE;
    snare.InvertOsc2 = true;
    snare.Envelopes[ENV_PITCH].Set({0.0f, 1.0f, 0.15f, 0.5f, 1.0f, 0.5f});
    snare.Envelopes[ENV_FILTER].Set({0.0f, 1.0f, 0.4f, 0.6f, 1.0f, 0.3f});
    snare.Envelopes[ENV_OSC_MIX].Set({0.0f, 0.8f, 0.3f, 0.2f, 1.0f, 0.5f});
    state.Sounds[1].Mute = true;
    state.SelectedSound = 2;
    state.WindowSize = large ? 1 : 0;
}

}  // namespace

void AddPanes(CFrame& frame, const WindowLayout& at, bool large, ContextMenu* menu)
{
    // Added first, so that the frame releases it after every pane.
    auto* page = new PageState;
    frame.addView(page);
    // Comes before the strips, whose highlight is taken from SelectedSound when they are made.
    FillState(*page->state, large);
    ExternalStateData_v2* state = page->state.get();

    for (int i = 0; i < kNumSounds; ++i) {
        const int sound = 3 - i;
        auto* strip = new MixerChannelEditor(at.Mixer(sound), sound, sound == state->SelectedSound, menu, page, state);
        page->strips.push_back(strip);
        frame.addView(strip);
    }
    page->pane = new SoundEditPane(at.SoundPane, state, menu, page);
    large ? page->pane->SetLargeSize() : page->pane->SetSmallSize();
    frame.addView(page->pane);

    // A drag in progress: the level envelope's hold point pulled down and to the left.
    CPoint hold;
    page->pane->EnvelopeViews[ENV_LEVEL]->GetControlPointPos(hold, 2);
    const CPoint origin = at.SoundPane.getTopLeft();
    // offset changes the point it is called on, so each call works on a copy of hold, which is
    // relative to the pane. No mouse-up follows, so the drag stays open.
    frame.platformMouseDown(CPoint(hold).offset(origin.x, origin.y), CButtonState(kLButton));
    frame.platformMouseMoved(CPoint(hold).offset(origin.x - 18, origin.y + 30), CButtonState(kLButton));
}
