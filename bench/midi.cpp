// The cost of MIDI automation on top of the audio callback: 512-frame blocks with one or 200
// mapped control changes spread over the block, each driving one parameter (dry/wet) or twenty
// (pattern and shuffle among them, which rebuild the shuffle lookup), with the voices silent or
// all four busy as in the engine benchmark. Every event carries the same value, so the engine's
// own work is the same with one event as with 200, and (time with 200 - time with 1) / 199 is the
// cost of one event. The busy engine's time varies from run to run; compare the minimum of
// several repetitions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "vst/base_dll.h"
#include "tests/engine/engine_support.h"
#include "tests/midi/midi_events.h"

namespace {

constexpr int kFrames = 512;

void Block(benchmark::State& run)
{
    const int events = static_cast<int>(run.range(0));
    const int paramsPerEvent = static_cast<int>(run.range(1));
    const bool voices = run.range(2) != 0;

    auto plugin = std::make_unique<BaseDLL>(nullptr);
    ExternalStateData_v2& state = *plugin->GetEngine().GetExternalState();
    state.Sequencer.HostSync = false;
    for (PatternData_v2& pattern : state.Patterns) {
        pattern.Clear();
    }
    if (voices) {
        // The engine benchmark's busy scene, on the first pattern and on the one value 64 selects.
        for (int pattern : {15, 0}) {
            state.CurrentPattern = pattern;
            MakeEveryVoiceSound(state);
        }
    }
    state.MIDIMap.Channel = 0;
    if (paramsPerEvent == 1) {
        state.MIDIMap.GlobalControl[1] = 8;
    } else {
        for (int32_t& control : state.MIDIMap.GlobalControl) {
            control = 8;
        }
        for (auto& row : state.MIDIMap.SoundControl) {
            for (int32_t& control : row) {
                control = 8;
            }
        }
    }
    state.MIDIMap.MarkChanged();  // compiled by the first block

    MidiBlock block;
    for (int i = 0; i < events; ++i) {
        block.Add(i * kFrames / events, 0xB0, 0x07, 64);
    }
    VstEvents* list = block.Events();

    std::vector<float> in(kFrames, 0.25f), left(kFrames), right(kFrames);
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {left.data(), right.data()};
    plugin->resume();
    for (auto _ : run) {
        plugin->processEvents(list);
        plugin->processReplacing(inputs, outputs, kFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    run.SetItemsProcessed(run.iterations() * kFrames);
    run.counters["events/block"] = events;
}

double Minimum(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(Block)
    ->ArgNames({"events", "params", "voices"})
    ->ArgsProduct({{1, 200}, {1, 20}, {0, 1}})
    ->ComputeStatistics("min", Minimum);

}  // namespace
