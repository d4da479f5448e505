/*
 * Renders blocks through the engine harness and checks when steps trigger, how long notes last,
 * how the dry and wet signals are mixed, and what a block does while the state is locked or after
 * a suspend. A test sets up the pattern and sounds, runs some frames, then reads the output or the
 * voices' counters. Position and voices carry over from one run to the next on the same harness,
 * so each frame count continues from the one before. Timing tests use a clock whose steps are
 * whole numbers of samples, which lets them compare onsets exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "tests/engine/engine_harness.h"
#include "tests/engine/engine_support.h"
#include "tests/midi/midi_events.h"

namespace {

// 16384 Hz, 240 BPM and 4 steps per beat make a step exactly 1024 samples.
constexpr float kExactRate = 16384.0f;
// 16384 * 60 / 240 gives 4096 samples a beat, a quarter of which is 1024. The advance per sample,
// 1/1024 of a step, is exact in binary, so no rounding builds up. With another number of steps per
// beat this constant is no longer the step length.
constexpr int kStep = 1024;

// A Length of 100 is a tenth of a beat, 410 samples at this clock, so a note ends well before the
// next step.
std::unique_ptr<EngineHarness> ExactClock(int beats = 4, int stepsPerBeat = 4)
{
    auto engine = std::make_unique<EngineHarness>(kExactRate);
    engine->State().Sequencer.BPM = 240.0f;
    engine->Shape(beats, stepsPerBeat);
    engine->Sound(0).Length = 100;
    return engine;
}

// Fills the sound's whole row, past the pattern's shape too, so the shape can be set before or
// after.
void SetAllSteps(EngineHarness& engine, int s)
{
    for (bool& step : engine.State().getPattern().Steps[s]) {
        step = true;
    }
}

// Frames where the output turns from silence to sound.
std::vector<int> AudibleOnsets(const std::vector<float>& signal)
{
    // Works on the rendered signal rather than voice counters. A sample of exactly 0 inside a note
    // would make the next one count as an onset, so the sound under test must not rest at zero.
    std::vector<int> onsets;
    for (size_t i = 0; i < signal.size(); ++i) {
        if (signal[i] != 0.0f && (i == 0 || signal[i - 1] == 0.0f)) {
            onsets.push_back(static_cast<int>(i));
        }
    }
    return onsets;
}

}  // namespace

TEST(Sequencer, StepsStartAtTheirExactPositionsAndWrap)
{
    auto engine = ExactClock();
    SetAllSteps(*engine, 0);
    // The position wraps to 0 exactly at the pattern's end, so step 0 comes back on the grid.
    std::vector<int> expected;
    // 32 steps are two passes of the 16-step pattern; k = 16 is step 0 again, at frame 16384.
    for (int k = 0; k < 32; ++k) {
        expected.push_back(k * kStep);
    }
    EXPECT_EQ(engine->Onsets(0, 32 * kStep), expected);
}

TEST(Sequencer, AOneStepPatternPlaysOnlyOnceAfterAReset)
{
    // One step per beat makes the step 4096 samples, so the 10240 frames below wrap twice. Each
    // wrap lands on the step already playing, which is not a new trigger.
    auto engine = ExactClock(1, 1);
    engine->State().getPattern().Steps[0][0] = true;
    EXPECT_EQ(engine->Onsets(0, 10 * kStep), std::vector<int>{0});
}

TEST(Sequencer, ASuspendRestartsTheClockAtStepZero)
{
    auto engine = ExactClock();
    engine->State().getPattern().Steps[0][0] = true;
    engine->State().getPattern().Steps[0][5] = true;
    // Stops halfway through step 5, after its note has ended. Had the clock carried on from here,
    // neither step would come round within the next 6 steps.
    engine->Run(11 * kStep / 2);
    engine->plugin->suspend();
    const std::vector<int> expected = {0, 5 * kStep};
    EXPECT_EQ(engine->Onsets(0, 6 * kStep), expected);
}

TEST(Sequencer, ShuffleByStepDelaysEverySecondStep)
{
    auto engine = ExactClock(1, 4);
    engine->Shape(1, 4, 1, 1.0f);
    SetAllSteps(*engine, 0);
    // At full amount the lookup puts the steps at 0, 1.5, 2 and 3.5, which is frames 0, 1536, 2048
    // and 3584.
    const std::vector<int> expected = {0, kStep * 3 / 2, 2 * kStep, kStep * 7 / 2};
    EXPECT_EQ(engine->Onsets(0, 4 * kStep), expected);
}

TEST(Sequencer, SoloSilencesNewTriggersAndMuteWins)
{
    auto engine = ExactClock();
    for (int s = 0; s < 4; ++s) {
        SetAllSteps(*engine, s);
        engine->Sound(s).Length = 2000;  // two beats: longer than a step
    }
    // One frame triggers step 0 of all four sounds before solo and mute are set.
    engine->Run(1);
    InternalSoundData& other = engine->Voices().Sounds[1];
    ASSERT_GT(other.Remaining, 0);
    const int left = other.Remaining;

    engine->Sound(0).Solo = true;
    engine->Sound(3).Solo = true;
    engine->Sound(3).Mute = true;
    // This window begins at frame 1, so it holds the starts of steps 1 to 4, not step 0.
    const std::vector<int> soloed = engine->Onsets(0, 4 * kStep);
    EXPECT_EQ(soloed.size(), 4u);
    // Sound 1 was cut off from new triggers but its note ran to its end.
    EXPECT_EQ(other.Remaining, left - 4 * kStep);
    // About 4096 samples of the old note are left, so it ends inside these 8192 frames and the
    // voice returns to having no step.
    EXPECT_EQ(engine->Onsets(1, 8 * kStep), std::vector<int>{});
    EXPECT_EQ(other.Remaining, 0);
    EXPECT_EQ(other.TriggerStep, -1);
    EXPECT_EQ(engine->Onsets(3, 4 * kStep), std::vector<int>{});
}

TEST(Sequencer, DeclickOnlyWhenASoundingNoteIsRetriggered)
{
    auto engine = std::make_unique<EngineHarness>(44100.0f);
    engine->Shape(4, 4);
    engine->State().getPattern().Steps[0][0] = true;
    engine->State().getPattern().Steps[0][1] = true;
    engine->Sound(0).Length = 4000;
    InternalSoundData& voice = engine->Voices().Sounds[0];

    engine->Run(1);
    // The first note starts from silence, so there is no level to fade from.
    EXPECT_EQ(voice.DeclickCount, 0);
    // A step is 5512.5 samples here, so step 0 takes frames 0 to 5512 and step 1 starts at frame
    // 5513.
    engine->Run(5512);  // the last sample of step 0
    const float levelBefore = voice.Envelopes[ENV_LEVEL].Value;
    ASSERT_GT(levelBefore, 0.9f);
    engine->Run(1);
    EXPECT_EQ(voice.TriggerStep, 1);
    EXPECT_EQ(voice.Envelopes[ENV_LEVEL].DeclickStart, levelBefore);
    // The declick lasts 441 samples, 10 ms at this rate, and the frame just rendered has used one.
    EXPECT_EQ(voice.DeclickCount, 441 - 1);
    // The new note starts from where the old one stood, not from its envelope's 0.
    EXPECT_NEAR(voice.Envelopes[ENV_LEVEL].Value, levelBefore, 1e-5f);
    engine->Run(440);
    EXPECT_EQ(voice.DeclickCount, 0);
}

TEST(Sequencer, NoteLengthFollowsTempoAndRate)
{
    const struct {
        // In thousandths of a beat: 250 at 120 BPM and 44100 Hz is 5512.5 samples, cut to 5512
        // plus one. The added sample gives a length of 0 one sample to play.
        int length;
        float bpm;
        float rate;
        int samples;
    } cases[] = {
        {250, 120, 44100, 5513}, {0, 120, 44100, 1},        {1000, 120, 48000, 24001},
        {1, 250, 8000, 2},       {4000, 30, 192000, 1536001}, {100, 250, 192000, 4609},
    };
    // Each case needs its own engine, since the rate is given at construction; one frame is enough
    // to trigger step 0.
    for (const auto& c : cases) {
        EngineHarness engine(c.rate);
        engine.State().Sequencer.BPM = c.bpm;
        engine.State().getPattern().Steps[2][0] = true;
        engine.Sound(2).Length = c.length;
        engine.Run(1);
        EXPECT_EQ(engine.Voices().Sounds[2].NoteLength, c.samples) << c.length << " at " << c.bpm << " BPM, " << c.rate;
    }
}

TEST(Sequencer, OnsetsDoNotDependOnTheBlockSize)
{
    std::vector<int> reference;
    for (int block : {1, 37, 512, 8192}) {
        EngineHarness engine(44100.0f);
        engine.State().Sequencer.BPM = 133.0f;
        engine.Shape(3, 5, 0, 0.6f);
        PatternData_v2& pattern = engine.State().getPattern();
        for (int step = 0; step < 15; step += 2) {
            pattern.Steps[1][step] = true;
        }
        engine.Sound(1).Length = 50;
        engine.Sound(1).OscLevel = 100;
        // A square wave switches between its two levels without resting at zero, which
        // AudibleOnsets would take for a new note.
        engine.Sound(1).OscType[0] = OSC_SQUARE;
        engine.Sound(1).OscType[1] = OSC_SQUARE;
        engine.Sound(1).Envelopes[ENV_LEVEL].Set({0, 1, 1, 1});
        const std::vector<int> onsets = AudibleOnsets(engine.Run(44100 * 10, block).left);
        if (reference.empty()) {
            reference = onsets;
            // The run with blocks of one frame is the reference. Requiring over 50 onsets keeps a
            // silent engine from passing by comparing empty lists.
            ASSERT_GT(reference.size(), 50u);
            continue;
        }
        ASSERT_EQ(onsets.size(), reference.size()) << block;
        for (size_t i = 0; i < onsets.size(); ++i) {
            // Steps are about 3978.9 samples long here, so their starts fall between samples and
            // rounding may move an onset by one.
            EXPECT_NEAR(onsets[i], reference[i], 1) << "block " << block << " onset " << i;
        }
    }
}

TEST(Sequencer, DryWetBlendsTheMixWithTheInput)
{
    std::vector<float> inLeft(4096), inRight(4096);
    for (int i = 0; i < 4096; ++i) {
        inLeft[i] = 0.5f * std::sin(0.01f * i);
        // The right channel differs from the left, so swapped channels would show.
        inRight[i] = -0.25f;
    }
    // Builds a new engine for each run, so the runs start from the same state and can be compared
    // sample for sample.
    auto run = [&](float dryWet, float outLevel) {
        EngineHarness engine;
        MakeEveryVoiceSound(engine.State());
        engine.State().DryWet = dryWet;
        engine.State().OutLevel = outLevel;
        return engine.Run(4096, 512, inLeft, inRight);
    };
    const EngineHarness::Output dry = run(0.0f, 1.0f);
    EXPECT_EQ(dry.left, inLeft);
    EXPECT_EQ(dry.right, inRight);

    const EngineHarness::Output wet = run(1.0f, 1.0f);
    const EngineHarness::Output louder = run(1.0f, 2.0f);
    float peak = 0.0f;
    for (int i = 0; i < 4096; ++i) {
        // Doubling a float is exact, so no tolerance is needed. The peak check below rules out
        // that both runs are silent.
        EXPECT_EQ(louder.left[i], 2 * wet.left[i]);
        EXPECT_EQ(louder.right[i], 2 * wet.right[i]);
        peak = std::max(peak, std::fabs(wet.left[i]));
    }
    EXPECT_GT(peak, 0.01f);
}

TEST(Sequencer, BlendWithoutSoundingVoicesIsTheScaledInput)
{
    EngineHarness engine;
    // No step is set, so only the input's share of 1 - 0.25 is heard: 0.8 becomes 0.6.
    engine.State().DryWet = 0.25f;
    const EngineHarness::Output out = engine.Run(64, 64, std::vector<float>(64, 0.8f), std::vector<float>(64, -0.4f));
    for (int i = 0; i < 64; ++i) {
        EXPECT_FLOAT_EQ(out.left[i], 0.8f * 0.75f);
        EXPECT_FLOAT_EQ(out.right[i], -0.4f * 0.75f);
    }
}

TEST(Sequencer, NonFiniteInputNeverReachesTheVoices)
{
    EngineHarness engine;
    MakeEveryVoiceSound(engine.State());
    std::vector<float> in(4096, 0.1f);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[200] = std::numeric_limits<float>::infinity();
    in[300] = -std::numeric_limits<float>::infinity();
    const EngineHarness::Output out = engine.Run(4096, 512, in, in);
    for (int i = 0; i < 4096; ++i) {
        if (i == 100 || i == 200 || i == 300) {
            EXPECT_FALSE(std::isfinite(out.left[i])) << "the dry path carries what the host sent";
            continue;
        }
        // Finite output right after a bad sample, and to the end of the run, shows that nothing
        // non-finite stayed in a voice's buffers.
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
    }
}

TEST(Sequencer, ABlockDuringAStateReplacementPlaysTheDryBlend)
{
    EngineHarness engine;
    MakeEveryVoiceSound(engine.State());
    engine.State().DryWet = 1.0f;
    engine.Run(100);
    const int remaining = engine.Voices().Sounds[0].Remaining;
    const double position = engine.Voices().Position;

    engine.State().DryWet = 0.25f;
    // Holding the guard stands for a state being replaced. A block that meets it leaves voices and
    // position as they were and does not wait for the unlock.
    engine.plugin->GetEngine().GetStateGuard().Lock();
    const EngineHarness::Output out = engine.Run(64, 64, std::vector<float>(64, 0.4f), std::vector<float>(64, 0.8f));
    engine.plugin->GetEngine().GetStateGuard().Unlock();
    // The dry blend, as a sample without voices gives it.
    EXPECT_EQ(out.left, std::vector<float>(64, 0.4f * 0.75f));
    EXPECT_EQ(out.right, std::vector<float>(64, 0.8f * 0.75f));
    EXPECT_EQ(engine.Voices().Sounds[0].Remaining, remaining);
    EXPECT_EQ(engine.Voices().Position, position);

    engine.Run(64);
    // The note goes on from where it paused, so the 64 frames under the lock cost it nothing.
    EXPECT_EQ(engine.Voices().Sounds[0].Remaining, remaining - 64);
}

// The control changes of blocks that could not run are applied at the first frame of the next
// block that runs, in the order they were queued, whatever frames they were sent for.
TEST(Sequencer, BlocksDuringAStateReplacementHandTheirEventsToTheNextBlock)
{
    EngineHarness engine;
    ExternalStateData_v2& state = engine.State();
    MakeEveryVoiceSound(state);
    state.MIDIMap.Channel = 0;
    state.MIDIMap.GlobalControl[DRY_WET] = 8;  // control change 7
    state.MIDIMap.GlobalControl[OUT_LEVEL] = 9;  // control change 8
    state.MIDIMap.MarkChanged();
    // This has to run before the lock, since a block that meets the lock would not get as far as
    // compiling the map.
    engine.Run(100);  // compiles the map; every voice sounds from here on
    const std::vector<float> in(64, 0.4f);
    MidiBlock first, second, none;
    // The arguments are the frame in the block, the status byte for a control change on channel 0,
    // the controller and its value.
    first.Add(10, 0xB0, 7, 127);
    second.Add(5, 0xB0, 8, 64);
    second.Add(20, 0xB0, 7, 0);

    StateGuard& guard = engine.plugin->GetEngine().GetStateGuard();
    guard.Lock();
    // Both blocks are refused, so their events must pile up rather than the second list replacing
    // the first.
    for (MidiBlock* block : {&first, &second}) {
        engine.plugin->processEvents(block->Events());
        const EngineHarness::Output out = engine.Run(64, 64, in, in);
        EXPECT_EQ(out.left, std::vector<float>(64, 0.4f * 0.5f)) << "the dry blend at the DryWet in force";
        EXPECT_EQ(state.DryWet, 0.5f);
    }
    guard.Unlock();

    // An empty list, so whatever changes in this block was queued by the two before it.
    engine.plugin->processEvents(none.Events());
    const EngineHarness::Output out = engine.Run(64, 64, in, in);
    // Dry/wet 1 and then 0, both at frame 0: from the block's first frame only the input sounds.
    EXPECT_EQ(out.left, in);
    EXPECT_EQ(out.right, in);
    EXPECT_EQ(state.DryWet, 0.0f);
    // The level runs from 0 to 2 over the controller's range, so 64 gives about 1.008.
    EXPECT_EQ(state.OutLevel, 2.0f * 64.0f / 127.0f);
    engine.plugin->processEvents(none.Events());
    engine.Run(64);
    EXPECT_EQ(engine.Voices().MIDIMap.NumEvents, 0) << "applied once";
}

TEST(Sequencer, TheFirstBlockResumesAnInstanceTheHostNeverResumed)
{
    EngineHarness engine;
    EXPECT_EQ(engine.midiRequests, 0);
    // The harness counts the plug-in's requests for MIDI, which show a resume: one on the first
    // block, none on the second, and another after a suspend.
    engine.Run(16);
    EXPECT_EQ(engine.midiRequests, 1);
    engine.Run(16);
    EXPECT_EQ(engine.midiRequests, 1);
    engine.plugin->suspend();
    engine.Run(16);
    EXPECT_EQ(engine.midiRequests, 2);
}

#if defined(__x86_64__)
TEST(Sequencer, TheHostsFloatingPointModeIsRestoredAfterEachBlock)
{
    EngineHarness engine;
    MakeEveryVoiceSound(engine.State());
    const unsigned int hostMode = _mm_getcsr() & ~0x8040u;  // no flush-to-zero, no denormals-are-zero
    const unsigned int saved = _mm_getcsr();
    _mm_setcsr(hostMode);
    engine.Run(512);
    // Read before the saved mode goes back, and compared after, so a failure cannot leave the
    // changed mode to later tests. The whole register is compared, including the exception flags
    // that arithmetic in the block may raise.
    const unsigned int after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(after, hostMode);
}
#endif
