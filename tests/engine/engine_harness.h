// An in-process plug-in instance with a small host of its own, for the sequencer and voice tests:
// time information on request (or none), a quiet starting state and block-by-block runs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/recording_editor.h"
#include "vst/base_dll.h"


class EngineHarness {
public:
    explicit EngineHarness(float rate = 44100.0f) : plugin(std::make_unique<BaseDLL>(&HostCallback))
    {
        plugin->getAeffect()->resvd1 = reinterpret_cast<intptr_t>(this);
        plugin->setSampleRate(rate);
        ExternalStateData_v2& state = State();
        for (PatternData_v2& pattern : state.Patterns) {
            pattern.Clear();
        }
        state.Sequencer.HostSync = false;
        state.Sequencer.BPM = 120.0f;
        state.DryWet = 1.0f;
        state.OutLevel = 1.0f;
        Voices().GenerateShuffleLookup(state.getPattern());
    }

    BaseDLL& Plugin() { return *plugin; }
    ExternalStateData_v2& State() { return *plugin->GetEngine().GetExternalState(); }
    InternalStateData& Voices() { return *plugin->GetEngine().GetInternalState(); }
    SoundData_v2& Sound(int s) { return State().Sounds[s]; }

    // Sets the current pattern's shape and rebuilds its shuffle lookup.
    void Shape(int beats, int stepsPerBeat, int shuffleType = 1, float shuffleAmount = 0.0f)
    {
        PatternData_v2& pattern = State().getPattern();
        pattern.Beats = beats;
        pattern.StepsPerBeat = stepsPerBeat;
        pattern.ShuffleType = shuffleType;
        pattern.ShuffleAmount = shuffleAmount;
        Voices().GenerateShuffleLookup(pattern);
    }

    struct Output {
        std::vector<float> left, right;
    };

    // Runs the inputs (silence when empty) through the callback in blocks of the given size.
    Output Run(int frames, int block = 512, std::vector<float> inLeft = {}, std::vector<float> inRight = {})
    {
        inLeft.resize(frames, 0.0f);
        inRight.resize(frames, 0.0f);
        Output out{std::vector<float>(frames), std::vector<float>(frames)};
        for (int start = 0; start < frames; start += block) {
            const int count = std::min(block, frames - start);
            float* inputs[2] = {inLeft.data() + start, inRight.data() + start};
            float* outputs[2] = {out.left.data() + start, out.right.data() + start};
            plugin->processReplacing(inputs, outputs, count);
        }
        return out;
    }

    // Frames at which a note of sound s started, running one frame per block.
    std::vector<int> Onsets(int s, int frames)
    {
        std::vector<int> onsets;
        const InternalSoundData& voice = Voices().Sounds[s];
        for (int i = 0; i < frames; ++i) {
            Run(1, 1);
            if (voice.NoteLength > 1 && voice.Remaining == voice.NoteLength - 1) {
                onsets.push_back(i);
            }
        }
        return onsets;
    }

    std::unique_ptr<BaseDLL> plugin;
    VstTimeInfo time{};
    bool givesTime = true;
    int timeRequests = 0;
    int midiRequests = 0;

private:
    static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
    {
        auto* self = effect ? reinterpret_cast<EngineHarness*>(effect->resvd1) : nullptr;
        if (opcode == audioMasterVersion) {
            return 2400;
        }
        if (!self) {
            return 0;
        }
        if (opcode == audioMasterWantMidi) {
            ++self->midiRequests;
            return 1;
        }
        if (opcode == audioMasterGetTime) {
            ++self->timeRequests;
            return self->givesTime ? reinterpret_cast<intptr_t>(&self->time) : 0;
        }
        return 0;
    }
};
