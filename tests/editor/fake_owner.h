// Stands in for the editor window that holds the panes: records what they ask and reacts to
// selections and renames as the editor does.
#pragma once

#include "editor/mixer_channel_editor.h"
#include "editor/pane_owner.h"
#include "editor/sound_edit_pane.h"
#include "state/state.h"

#include <string>
#include <vector>

struct FakeOwner : PaneOwner {
    explicit FakeOwner(ExternalStateData_v2& state) : state(state) {}

    void AutomateParameter(int index, float value) override
    {
        automated.push_back({index, value});
        // The host's echo: the engine tells the editor, which tells every pane.
        for (MixerChannelEditor* strip : strips) {
            strip->setParameter(index, value);
        }
        if (pane) {
            pane->setParameter(index, value);
        }
    }
    // Gestures without a parameter reach no host.
    void BeginGesture(int index) override
    {
        if (index >= 0) {
            events.push_back("begin " + std::to_string(index));
        }
    }
    void EndGesture(int index) override
    {
        if (index >= 0) {
            events.push_back("end " + std::to_string(index));
        }
    }
    void HandleSelectedSoundChanged(int sound) override
    {
        events.push_back("select " + std::to_string(sound));
        if (sound == state.SelectedSound) {
            return;
        }
        for (MixerChannelEditor* strip : strips) {
            strip->SetHighlight(strip->SoundIndex == sound);
        }
        state.SelectedSound = sound;
        if (pane) {
            pane->AllValuesChanged();
        }
    }
    void HandleSoundNameChanged(int sound) override
    {
        events.push_back("renamed " + std::to_string(sound));
        for (MixerChannelEditor* strip : strips) {
            if (strip->SoundIndex == sound) {
                strip->ReadSoundName();
            }
        }
        if (pane) {
            pane->ReadSoundName(sound);
        }
    }
    void BrowseWavForOscillator(int sound, int osc) override
    {
        events.push_back("browse " + std::to_string(sound) + " " + std::to_string(osc));
    }

    struct Automation {
        int index;
        float value;
    };
    ExternalStateData_v2& state;
    std::vector<MixerChannelEditor*> strips;
    SoundEditPane* pane = nullptr;
    std::vector<Automation> automated;
    std::vector<std::string> events;
};
