// The engine inside the built plug-in module, loaded through the render host's loader, with a
// quiet current pattern to play: 4 beats of 4 steps at 120 BPM of its own tempo, no step set, no
// sound muted or soloed.
#pragma once

#include <cstring>
#include <memory>

#include "tests/host/host_engine_support.h"

struct LoadedEngine {
    // The test fails, and the members stay null, when the module cannot be loaded.
    LoadedEngine() : plugin(LoadEngine(host))
    {
        if (!plugin) {
            return;
        }
        engine = &InstanceIn(*plugin).GetEngine();
        state = engine->GetExternalState();
        state->Sequencer.HostSync = false;
        state->Sequencer.BPM = 120.0f;
        PatternData_v2& pattern = state->getPattern();
        pattern.Beats = 4;
        pattern.StepsPerBeat = 4;
        pattern.ShuffleAmount = 0.0f;
        std::memset(pattern.Steps, 0, sizeof pattern.Steps);
        for (SoundData_v2& sound : state->Sounds) {
            sound.Mute = false;
            sound.Solo = false;
        }
        engine->ShuffleChanged();
    }
    // Prepared and resumed at 44.1 kHz in blocks of 512, as a host starts playing.
    void Play()
    {
        plugin->Prepare(44100.0, 512);
        plugin->Resume();
    }

    PluginHost host;
    std::unique_ptr<LoadedPlugin> plugin;
    Engine* engine = nullptr;
    ExternalStateData_v2* state = nullptr;
};
