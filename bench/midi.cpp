// The cost of MIDI automation on top of the audio callback: 512-frame blocks rendered with no
// events, and with 200 mapped control changes per block spread over the block, each driving one
// parameter or twenty (pattern and shuffle among them, which rebuild the shuffle lookup).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/base_dll.h"
#include "tests/midi/midi_events.h"

namespace {

constexpr int kFrames = 512;

void Block(benchmark::State& run)
{
    const int events = static_cast<int>(run.range(0));
    const int paramsPerEvent = static_cast<int>(run.range(1));

    auto plugin = std::make_unique<BaseDLL>(nullptr);
    ExternalStateData_v2& state = *plugin->GetExternalState();
    state.Sequencer.HostSync = false;
    state.MIDIMap.Channel = 0;
    if (paramsPerEvent == 1) {
        state.MIDIMap.SoundControl[0][LEVEL] = 8;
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
        block.Add(i * kFrames / events, 0xB0, 0x07, static_cast<uint8_t>(i % 128));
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

BENCHMARK(Block)->ArgNames({"events", "params"})->Args({0, 1})->Args({200, 1})->Args({200, 20});

}  // namespace
