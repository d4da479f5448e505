// The audio callback at 44.1 kHz in 512-frame blocks: (a) every voice sounding, (b) no voice
// sounding, (c) every voice sounding with host sync on, (d) the busiest case: every voice
// retriggered on every step while it still sounds (a crossfade on every step), all four
// oscillator waveforms, every envelope moving, feedback, comb, filter and compression in use.
// per_frame is the time per stereo frame. For (a) and (d) four plain voice models render the same
// state beside the engine in the same run, and model_ratio is the engine's time over theirs: a
// figure that the machine's load and kind move far less than the times themselves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "vst/base_dll.h"
#include "tests/engine/engine_support.h"
#include "tests/engine/voice_model.h"

namespace {

constexpr int kFrames = 512;
constexpr double kRate = 44100.0;

VstTimeInfo hostTime{};

intptr_t HostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterVersion) {
        return 2400;
    }
    if (opcode == audioMasterGetTime) {
        return reinterpret_cast<intptr_t>(&hostTime);
    }
    return 0;
}

enum class Scene { AllVoices, Silent, HostSync, Busiest };

// Scene (d) on top of MakeEveryVoiceSound: the four waveforms, gliding pitch and moving filter,
// level, pan and mix envelopes, so that the band and the comb's delay change on every sample.
void MakeBusiest(ExternalStateData_v2& state)
{
    MakeEveryVoiceSound(state);
    const int types[kNumSounds][2] = {
        {OSC_SINE, OSC_TRIANGLE}, {OSC_NOISE, OSC_SQUARE}, {OSC_TRIANGLE, OSC_SINE}, {OSC_SQUARE, OSC_NOISE}};
    for (int s = 0; s < kNumSounds; ++s) {
        SoundData_v2& sound = state.Sounds[s];
        sound.OscType[0] = types[s][0];
        sound.OscType[1] = types[s][1];
        sound.Pitch = 40 + 12 * s;
        sound.PitchEnvAmount = 12;
        sound.PanEnvAmount = 60;
        sound.Envelopes[ENV_PITCH].Set({0, 1, 0.3f, 0.4f, 1, 0.5f});
        sound.Envelopes[ENV_FILTER].Set({0, 1, 0.5f, 0.2f, 1, 0});
        sound.Envelopes[ENV_LEVEL].Set({0, 1, 0.05f, 0.6f, 0.5f, 0.4f, 1, 0});
        sound.Envelopes[ENV_PAN].Set({0, 0, 0.5f, 1, 1, 0.5f});
        sound.Envelopes[ENV_OSC_MIX].Set({0, 0, 1, 1});
    }
}

// Four voice models driven by the step clock of a free-running, unshuffled pattern.
class ModelYardstick {
public:
    ModelYardstick(const ExternalStateData_v2& state, const InternalStateData& internal, float rate)
        : state(state), internal(internal), stepsPerSample(state.Sequencer.BPM * state.getPattern().StepsPerBeat /
                                                           (60.0 * rate))
    {
        for (int s = 0; s < kNumSounds; ++s) {
            models.emplace_back(rate, internal.Sounds[s].NoiseState);
        }
    }

    void Render(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames)
    {
        const PatternData_v2& pattern = state.getPattern();
        const int length = pattern.Length();
        const float dryWet = state.DryWet;
        const float wet = dryWet * state.OutLevel;
        for (int i = 0; i < frames; ++i) {
            const bool entered = (current < length - 1 && position >= current + 1) || current > position;
            current = entered ? (current + 1 >= length ? 0 : current + 1) : current;
            float left = 0.0f, right = 0.0f;
            const float input[2] = {inLeft[i], inRight[i]};
            for (int s = 0; s < kNumSounds; ++s) {
                const SoundData_v2& sound = state.Sounds[s];
                if (entered && pattern.Steps[s][current]) {
                    models[s].Trigger(sound, state.Sequencer.BPM);
                }
                if (models[s].Sounding()) {
                    models[s].Render(sound, input, state.InLevel, internal, left, right);
                }
            }
            outLeft[i] = left * wet + inLeft[i] * (1.0f - dryWet);
            outRight[i] = right * wet + inRight[i] * (1.0f - dryWet);
            position += stepsPerSample;
            if (position > length) {
                position -= length;
            }
        }
    }

private:
    const ExternalStateData_v2& state;
    const InternalStateData& internal;
    double stepsPerSample;
    double position = 0.0;
    int current = -1;
    std::vector<VoiceModel> models;
};

void ProcessBlocks(benchmark::State& state, Scene scene)
{
    auto plugin = std::make_unique<BaseDLL>(&HostCallback);
    plugin->setSampleRate(static_cast<float>(kRate));
    ExternalStateData_v2& external = *plugin->GetEngine().GetExternalState();
    external.Sequencer.HostSync = scene == Scene::HostSync;
    if (scene == Scene::Silent) {
        external.getPattern().Clear();
    } else if (scene == Scene::Busiest) {
        MakeBusiest(external);
    } else {
        MakeEveryVoiceSound(external);
    }
    hostTime = VstTimeInfo{};
    hostTime.flags = kVstPpqPosValid | kVstTempoValid;
    hostTime.tempo = 120.0;
    plugin->resume();
    std::unique_ptr<ModelYardstick> yardstick;
    if (scene == Scene::AllVoices || scene == Scene::Busiest) {
        yardstick = std::make_unique<ModelYardstick>(external, *plugin->GetEngine().GetInternalState(),
                                                     static_cast<float>(kRate));
    }

    std::vector<float> inLeft(kFrames), inRight(kFrames), outLeft(kFrames), outRight(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        inLeft[i] = 0.3f * static_cast<float>((i * 7919) % 200 - 100) / 100.0f;
        inRight[i] = -inLeft[i];
    }
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, modelTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        hostTime.ppqPos += kFrames * hostTime.tempo / 60.0 / kRate;
        plugin->processReplacing(inputs, outputs, kFrames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        engineTime += end - start;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (yardstick) {
            yardstick->Render(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), kFrames);
            benchmark::DoNotOptimize(outLeft.data());
            benchmark::ClobberMemory();
            modelTime += Clock::now() - end;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (yardstick && modelTime.count() > 0) {
        state.counters["model_ratio"] = std::chrono::duration<double>(engineTime).count() /
                                        std::chrono::duration<double>(modelTime).count();
    }
}

void BM_ProcessAllVoicesSounding(benchmark::State& state)
{
    ProcessBlocks(state, Scene::AllVoices);
}
void BM_ProcessNoVoiceSounding(benchmark::State& state)
{
    ProcessBlocks(state, Scene::Silent);
}
void BM_ProcessAllVoicesHostSync(benchmark::State& state)
{
    ProcessBlocks(state, Scene::HostSync);
}
void BM_ProcessBusiest(benchmark::State& state)
{
    ProcessBlocks(state, Scene::Busiest);
}

}  // namespace

BENCHMARK(BM_ProcessAllVoicesSounding)->UseManualTime();
BENCHMARK(BM_ProcessNoVoiceSounding)->UseManualTime();
BENCHMARK(BM_ProcessAllVoicesHostSync)->UseManualTime();
BENCHMARK(BM_ProcessBusiest)->UseManualTime();
