// The step clock against the host's transport, through the built module and the render host's
// own block loop: starts after a stopped transport, starts inside a step, locates, loops, MIDI
// pattern changes at any frame and patterns shorter than a block.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/render.h"
#include "state/state.h"
#include "tests/host/host_engine_support.h"

namespace {

// At 48 kHz and 120 BPM a beat is exactly 24000 samples.
constexpr double kRate = 48000.0;
constexpr double kTempo = 120.0;
constexpr long long kBeat = 24000;

// A state with every pattern empty, and sounds that are a steady square while they sound: silent
// between notes, so that each note start is the first non-zero sample after a zero.
std::unique_ptr<ExternalStateData_v2> QuietState(int beats, int stepsPerBeat, bool hostSync)
{
    auto state = std::make_unique<ExternalStateData_v2>();
    for (PatternData_v2& pattern : state->Patterns) {
        pattern.Clear();
    }
    state->CurrentPattern = 0;
    state->Patterns[0].Beats = beats;
    state->Patterns[0].StepsPerBeat = stepsPerBeat;
    state->Sequencer.HostSync = hostSync;
    state->Sequencer.BPM = static_cast<float>(kTempo);
    state->DryWet = 1.0f;
    state->OutLevel = 1.0f;
    for (SoundData_v2& sound : state->Sounds) {
        sound.Length = 50;  // a twentieth of a beat
        sound.OscLevel = 100;
        sound.OscType[0] = OSC_SQUARE;
        sound.OscType[1] = OSC_SQUARE;
        sound.Envelopes[ENV_LEVEL].Set({0, 1, 1, 1});
        sound.Solo = false;
        sound.Mute = false;
    }
    return state;
}

struct HostPlay {
    double rate = kRate;
    double tempo = kTempo;
    RenderJob job;
};

// The left output of the whole render, the plug-in loaded afresh with the state.
std::vector<float> Render(const ExternalStateData_v2& state, HostPlay setup)
{
    PluginHost host;
    host.sampleRate = setup.rate;
    host.tempo = setup.tempo;
    host.blockSize = setup.job.blockSize;
    auto plugin = LoadEngine(host);
    if (!plugin) {
        return {};
    }
    plugin->Prepare(setup.rate, setup.job.blockSize);
    ExternalStateData_v2 copy = state;
    EXPECT_NE(plugin->Dispatch(effSetChunk, 0, sizeof copy, &copy), 0);
    plugin->Resume();
    InputSignal input;
    std::string error;
    EXPECT_TRUE(input.Open(InputSpec{}, setup.rate, 1, error)) << error;
    setup.job.transport.sampleRate = setup.rate;
    setup.job.transport.tempo = setup.tempo;
    ProgressBar progress(setup.job.frames, false);
    std::vector<float> left;
    RenderBlocks(
        *plugin, host, input, setup.job,
        [&](const float* l, const float*, int frames) {
            left.insert(left.end(), l, l + frames);
            return true;
        },
        progress);
    return left;
}

HostPlay Frames(long long frames, int block = 512)
{
    HostPlay setup;
    setup.job.frames = frames;
    setup.job.blockSize = block;
    return setup;
}

std::vector<long long> Onsets(const std::vector<float>& signal, long long from = 0, long long to = -1)
{
    std::vector<long long> onsets;
    const long long end = to < 0 ? static_cast<long long>(signal.size()) : to;
    for (long long i = from; i < end; ++i) {
        if (signal[i] != 0.0f && (i == 0 || signal[i - 1] == 0.0f)) {
            onsets.push_back(i);
        }
    }
    return onsets;
}

// The first index at which the two differ over count samples from their starts, or -1.
long long FirstDifference(const std::vector<float>& a, long long aStart, const std::vector<float>& b, long long bStart,
                          long long count)
{
    for (long long i = 0; i < count; ++i) {
        if (aStart + i >= static_cast<long long>(a.size()) || bStart + i >= static_cast<long long>(b.size()) ||
            a[aStart + i] != b[bStart + i]) {
            return i;
        }
    }
    return -1;
}

}  // namespace

// Sound 0 plays the downbeat (step 0), sound 1 beat 3 (step 12), of a 4 x 4 pattern. The render
// from beat 0 is the reference; a start anywhere, after stopped blocks or not, plays its samples
// from there until the next bar, where sound 0's note history would differ.
TEST(HostTransport, StartsPlayWhatAContinuousRenderPlaysFromThere)
{
    auto state = QuietState(4, 4, true);
    state->Patterns[0].Steps[0][0] = true;
    state->Patterns[0].Steps[1][12] = true;
    const std::vector<float> continuous = Render(*state, Frames(4 * kBeat));
    ASSERT_EQ(Onsets(continuous), (std::vector<long long>{0, 3 * kBeat}));

    const struct {
        double startBeat;
        int stoppedBlocks;
        int block;
    } cases[] = {{0.0, 3, 512}, {0.0, 1, 4096}, {2.75, 0, 512}, {2.75, 5, 37}, {1.0, 2, 1000}};
    for (const auto& c : cases) {
        const auto from = static_cast<long long>(c.startBeat * kBeat);
        HostPlay setup = Frames(4 * kBeat - from, c.block);
        setup.job.transport.startBeat = c.startBeat;
        setup.job.transport.stoppedBlocks = c.stoppedBlocks;
        const std::vector<float> started = Render(*state, setup);
        EXPECT_EQ(FirstDifference(started, 0, continuous, from, 4 * kBeat - from), -1)
            << "from beat " << c.startBeat << " after " << c.stoppedBlocks << " stopped blocks of " << c.block;
    }
}

// A 3-beat pattern under a transport that jumps: after each jump the steps are those of a render
// that started at the jump's target, and the first pass of a loop repeats exactly.
TEST(HostTransport, LocatesAndLoopsPlayFromTheirTarget)
{
    auto state = QuietState(3, 4, true);
    state->Patterns[0].Steps[0][0] = true;
    state->Patterns[0].Steps[0][5] = true;
    constexpr long long kStep = kBeat / 4;
    const std::vector<long long> firstEightBeats = {0, 5 * kStep, 12 * kStep, 17 * kStep, 24 * kStep, 29 * kStep};

    // A two-bar loop (8 beats, not a whole number of patterns) played three times.
    HostPlay loop = Frames(24 * kBeat, 512);
    loop.job.transport.loop = TransportLoop{0.0, 8.0};
    const std::vector<float> looped = Render(*state, loop);
    for (long long pass = 0; pass < 3; ++pass) {
        std::vector<long long> expected;
        for (long long onset : firstEightBeats) {
            expected.push_back(pass * 8 * kBeat + onset);
        }
        EXPECT_EQ(Onsets(looped, pass * 8 * kBeat, (pass + 1) * 8 * kBeat), expected) << "pass " << pass;
    }

    // Back to bar 1 at 5.5 beats, inside step 10 of the second cycle; then to 1.6 beats, inside step 6.
    HostPlay locate = Frames(20 * kBeat, 4096);
    const long long back = 11 * kBeat / 2;
    const long long later = back + 8 * kBeat;
    locate.job.transport.locates = {{1.6, later}, {0.0, back}};
    const std::vector<float> located = Render(*state, locate);
    std::vector<long long> expected = {0, 5 * kStep, 12 * kStep, 17 * kStep};
    for (long long onset : firstEightBeats) {
        expected.push_back(back + onset);
    }
    // From 1.6 beats (step 6.4): nothing until step 12, then step 17.
    for (long long step : {12, 17, 24, 29}) {
        expected.push_back(later + step * kStep - 32 * kStep / 5);
    }
    EXPECT_EQ(Onsets(located), expected);
}

// A MIDI controller selects a pattern of another shape while sound 0 plays every step: the
// output is the same whether the event is at a block start or inside a block, the clock keeps its
// place in the beat (under host sync the host's), and no step beyond the new pattern's length plays.
TEST(HostTransport, PatternChangesTakeEffectAtTheirSampleAtAnyBlockSize)
{
    constexpr long long kChange = 25000;  // a block start at blocks of 1000, inside one at 4096
    const struct {
        int beats;
        int stepsPerBeat;
        bool hostSync;
        long long firstStep;  // the first step start after the change, in samples
        long long stepLength;
    } cases[] = {{1, 2, false, 3 * kBeat / 2, kBeat / 2},
                 {1, 2, true, 3 * kBeat / 2, kBeat / 2},
                 {16, 1, false, 2 * kBeat, kBeat},
                 {16, 1, true, 2 * kBeat, kBeat}};
    for (const auto& c : cases) {
        const std::string what =
            std::to_string(c.beats) + " x " + std::to_string(c.stepsPerBeat) + (c.hostSync ? ", host sync" : "");
        auto state = QuietState(16, 8, c.hostSync);
        for (int step = 0; step < kMaxSteps; ++step) {
            state->Patterns[0].Steps[0][step] = true;
            state->Patterns[31].Steps[0][step] = true;
        }
        state->Patterns[31].Beats = c.beats;
        state->Patterns[31].StepsPerBeat = c.stepsPerBeat;
        state->MIDIMap.Channel = 0;
        state->MIDIMap.GlobalControl[5] = 21;  // control change 20 selects the pattern
        const std::vector<TimedMidiMessage> midi = {{kChange, {0xB0, 20, 127}}};

        std::vector<long long> expected;
        for (long long onset = 0; onset < kChange; onset += kBeat / 8) {
            expected.push_back(onset);
        }
        for (long long onset = c.firstStep; onset < 5 * kBeat; onset += c.stepLength) {
            expected.push_back(onset);
        }
        std::vector<float> reference;
        for (int block : {1000, 4096, 1}) {
            HostPlay setup = Frames(5 * kBeat, block);
            setup.job.midi = &midi;
            const std::vector<float> out = Render(*state, setup);
            if (reference.empty()) {
                reference = out;
                EXPECT_EQ(Onsets(out), expected) << what;
            } else {
                EXPECT_EQ(FirstDifference(out, 0, reference, 0, 5 * kBeat), -1) << what << " at blocks of " << block;
            }
        }
    }
}

// One beat of two steps at 250 BPM and 8 kHz lasts 1920 samples, shorter than the 4096-sample
// blocks: every step still starts on its sample, free-running and following the host.
TEST(HostTransport, PatternsShorterThanABlockEnterEveryStep)
{
    for (bool hostSync : {false, true}) {
        auto state = QuietState(1, 2, hostSync);
        state->Sequencer.BPM = 250.0f;
        state->Patterns[0].Steps[0][0] = true;
        state->Patterns[0].Steps[0][1] = true;
        HostPlay setup = Frames(5 * 4096, 4096);
        setup.rate = 8000.0;
        setup.tempo = 250.0;
        std::vector<long long> expected;
        for (long long onset = 0; onset < 5 * 4096; onset += 960) {
            expected.push_back(onset);
        }
        EXPECT_EQ(Onsets(Render(*state, setup)), expected) << (hostSync ? "host sync" : "free-running");
    }
}
