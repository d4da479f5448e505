// Whole-state loads: how long a chunk or factory pattern load takes on the loading thread, and how
// long of it the audio thread plays dry (the copy under the state guard).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "vst/base_dll.h"
#include "state/state_sanitize.h"

namespace {

void BM_SanitizeState(benchmark::State& run)
{
    auto image = std::make_unique<ExternalStateData_v2>();
    image->Randomize();
    for (auto _ : run) {
        benchmark::DoNotOptimize(SanitizeState(*image));
    }
}
BENCHMARK(BM_SanitizeState);

// The part of a load that holds the guard.
void BM_GuardedStateCopy(benchmark::State& run)
{
    auto source = std::make_unique<ExternalStateData_v2>();
    auto target = std::make_unique<ExternalStateData_v2>();
    StateGuard guard;
    for (auto _ : run) {
        StateGuardLock lock(guard);
        std::memcpy(static_cast<void*>(target.get()), source.get(), sizeof *source);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GuardedStateCopy);

void BM_SetChunk(benchmark::State& run)
{
    BaseDLL plugin(nullptr);
    auto image = std::make_unique<ExternalStateData_v2>();
    image->Randomize();
    for (auto _ : run) {
        benchmark::DoNotOptimize(plugin.setChunk(image.get(), sizeof *image, false));
    }
}
BENCHMARK(BM_SetChunk);

}  // namespace
