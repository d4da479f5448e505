// The compressor's gain and the sine oscillator's sine: four C library calls against one call on
// four lanes. Each iteration runs kSets sets of four lanes; per_4_lanes is the time per set. The
// loops run in the copy of the code that the voice renderer runs (engine/voice_build.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/lane_math.h"
#include "engine/voice_build.h"

namespace {

// Each loop is inlined into both copies below.
#define LANE_LOOP [[gnu::always_inline]] inline

// Flattening inlines the loop's calls into this body, so they are compiled for the build's default
// target, and noinline keeps the copy apart from its caller.
template <typename Loop>
[[gnu::noinline, gnu::flatten]] void InDefault(const Loop& loop)
{
    loop();
}

#if defined(__x86_64__)
// The same loop compiled for x86-64-v3. It may run only on a CPU with those instructions, so
// InVoiceBuild checks the active build first.
template <typename Loop>
[[gnu::noinline, gnu::flatten, gnu::target("arch=x86-64-v3")]] void InX86_64_V3(const Loop& loop)
{
    loop();
}
#endif

// The choice is made once per run of kSets sets, so its cost is spread over 256 of them. Off
// x86-64 only the default copy exists.
template <typename Loop>
void InVoiceBuild(const Loop& loop)
{
#if defined(__x86_64__)
    if (ActiveVoiceBuild() == VoiceBuild::X86_64_V3) {
        InX86_64_V3(loop);
        return;
    }
#endif
    InDefault(loop);
}

constexpr int kSets = 256;

struct Inputs {
    std::vector<Lanes> envelope, exponent, phase;
};

// The inputs are the same on every call, so the scalar and lane cases work on equal data. The
// envelope stays above zero, from 0.001 to just under 2, the exponent runs from 0 to 0.99 and the
// phase stays below 1. For n = 1 they are 1.839, 0.37 and about 0.569.
Inputs MakeInputs()
{
    Inputs in;
    for (int i = 0; i < kSets; ++i) {
        Lanes e, q, p;
        for (int k = 0; k < kNumLanes; ++k) {
            const int n = i * kNumLanes + k;
            e[k] = 0.001f + 2.0f * static_cast<float>((n * 7919) % 1000) / 1000.0f;
            q[k] = static_cast<float>((n * 37) % 100) * 0.01f;
            p[k] = static_cast<float>((n * 104729) % 4096) / 4096.0f;
        }
        in.envelope.push_back(e);
        in.exponent.push_back(q);
        in.phase.push_back(p);
    }
    return in;
}

LANE_LOOP void GainScalar(const Lanes* x, const Lanes* y, Lanes* out)
{
    for (int i = 0; i < kSets; ++i) {
        for (int k = 0; k < kNumLanes; ++k) {
            // The floor of 0.05 caps the gain at 20: 0.001 to the power 0.5 is about 0.032, which
            // is raised to 0.05.
            out[i][k] = 1.0f / std::max(0.05f, powf(x[i][k], y[i][k]));
        }
    }
}

LANE_LOOP void GainLanes(const Lanes* x, const Lanes* y, Lanes* out)
{
    for (int i = 0; i < kSets; ++i) {
        out[i] = CompressorGain(x[i], y[i]);
    }
}

LANE_LOOP void SinScalar(const Lanes* phase, Lanes* out)
{
    for (int i = 0; i < kSets; ++i) {
        for (int k = 0; k < kNumLanes; ++k) {
            // The phase counts in whole turns, so 0.25 gives a sine of about 1.
            out[i][k] = sinf(6.28318548f * phase[i][k]);
        }
    }
}

LANE_LOOP void SinLanes(const Lanes* phase, Lanes* out)
{
    for (int i = 0; i < kSets; ++i) {
        out[i] = Sin2Pi(phase[i]);
    }
}

// The clobber after each run makes the compiler carry out the pending writes to the results.
template <typename Run>
void Measure(benchmark::State& state, Run run)
{
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
    // The inverted rate is time per set: an iteration of 512 ns shows as 2 ns.
    state.counters["per_4_lanes"] = benchmark::Counter(
        kSets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GainFourPowfCalls(benchmark::State& state)
{
    const Inputs in = MakeInputs();
    std::vector<Lanes> out(kSets);
    // Inputs and output are allocated before the timed loop, which covers only the choice of copy
    // and the arithmetic.
    Measure(state, [&] { InVoiceBuild([&] { GainScalar(in.envelope.data(), in.exponent.data(), out.data()); }); });
}

void BM_GainLanes(benchmark::State& state)
{
    const Inputs in = MakeInputs();
    std::vector<Lanes> out(kSets);
    Measure(state, [&] { InVoiceBuild([&] { GainLanes(in.envelope.data(), in.exponent.data(), out.data()); }); });
}

void BM_SinfFourCalls(benchmark::State& state)
{
    const Inputs in = MakeInputs();
    std::vector<Lanes> out(kSets);
    Measure(state, [&] { InVoiceBuild([&] { SinScalar(in.phase.data(), out.data()); }); });
}

void BM_Sin2PiLanes(benchmark::State& state)
{
    const Inputs in = MakeInputs();
    std::vector<Lanes> out(kSets);
    Measure(state, [&] { InVoiceBuild([&] { SinLanes(in.phase.data(), out.data()); }); });
}

}  // namespace

BENCHMARK(BM_GainFourPowfCalls);
BENCHMARK(BM_GainLanes);
BENCHMARK(BM_SinfFourCalls);
BENCHMARK(BM_Sin2PiLanes);
