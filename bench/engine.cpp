// The audio callback at 44.1 kHz in 512-frame blocks: every voice sounding, no voice sounding,
// and every voice sounding with host sync on. per_frame is the time per stereo frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vst/base_dll.h"
#include "tests/engine/engine_support.h"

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

enum class Scene { AllVoices, Silent, HostSync };

void ProcessBlocks(benchmark::State& state, Scene scene)
{
    auto plugin = std::make_unique<BaseDLL>(&HostCallback);
    plugin->setSampleRate(static_cast<float>(kRate));
    ExternalStateData_v2& external = *plugin->GetEngine().GetExternalState();
    external.Sequencer.HostSync = scene == Scene::HostSync;
    if (scene == Scene::Silent) {
        external.getPattern().Clear();
    } else {
        MakeEveryVoiceSound(external);
    }
    hostTime = VstTimeInfo{};
    hostTime.flags = kVstPpqPosValid | kVstTempoValid;
    hostTime.tempo = 120.0;
    plugin->resume();

    std::vector<float> inLeft(kFrames), inRight(kFrames), outLeft(kFrames), outRight(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        inLeft[i] = 0.3f * static_cast<float>((i * 7919) % 200 - 100) / 100.0f;
        inRight[i] = -inLeft[i];
    }
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    for (auto _ : state) {
        hostTime.ppqPos += kFrames * hostTime.tempo / 60.0 / kRate;
        plugin->processReplacing(inputs, outputs, kFrames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

}  // namespace

BENCHMARK(BM_ProcessAllVoicesSounding);
BENCHMARK(BM_ProcessNoVoiceSounding);
BENCHMARK(BM_ProcessAllVoicesHostSync);
