// The LV2 face's run through the built module, loaded by the render host's lilv loader: 512-frame
// blocks at 44.1 kHz with every voice sounding and host sync on, a time position in every block
// and, in the second case, a block split by a locate and 64 MIDI events. per_frame is the time
// per stereo frame; compare with bench_engine's host-sync case for what the face adds.
#include <benchmark/benchmark.h>

#include <lv2/atom/atom.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/lv2_plugin.h"
#include "lv2/lv2_uris.h"
#include "tests/engine/engine_support.h"

namespace {

constexpr int kFrames = 512;
constexpr double kRate = 44100.0;
const std::string kBundle = std::string(TOLVANE_BINARY_DIR) + "/Tolvane.lv2";

void RunBlocks(benchmark::State& state, bool busy)
{
    std::string error;
    auto plugin = Lv2Plugin::Load(kBundle, kRate, kFrames, error);
    if (!plugin) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto record = std::make_unique<ExternalStateData_v2>();
    MakeEveryVoiceSound(*record);
    record->Sequencer.HostSync = true;
    record->MIDIMap.Channel = 0;
    record->MIDIMap.GlobalControl[DRY_WET] = 8;
    const auto* first = reinterpret_cast<const unsigned char*>(record.get());
    if (!plugin->RestoreProperty(TOLVANE_LV2_STATE_KEY, LV2_ATOM__Chunk, {first, first + kStateSize})) {
        state.SkipWithError("the state was refused");
        return;
    }
    plugin->Activate();
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        left[i] = 0.3f * static_cast<float>((i * 7919) % 200 - 100) / 100.0f;
        right[i] = -left[i];
    }
    Lv2Position position;
    for (auto _ : state) {
        position.beat += kFrames * 120.0 / 60.0 / kRate;
        plugin->Events().AddPosition(0, position);
        if (busy) {
            for (int e = 0; e < 64; ++e) {
                const uint8_t message[3] = {0xB0, 7, static_cast<uint8_t>(e)};
                plugin->Events().AddMidi(e * 4, message, 3);
            }
            plugin->Events().AddPosition(300, position);
        }
        plugin->Run(left.data(), right.data(), kFrames);
        benchmark::DoNotOptimize(plugin->Output(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Lv2RunAllVoicesHostSync(benchmark::State& state)
{
    RunBlocks(state, false);
}
void BM_Lv2RunSplitBlocksAndMidi(benchmark::State& state)
{
    RunBlocks(state, true);
}

}  // namespace

BENCHMARK(BM_Lv2RunAllVoicesHostSync);
BENCHMARK(BM_Lv2RunSplitBlocksAndMidi);
