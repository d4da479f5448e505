/*
 * Checks the engine's runtime state directly, without rendering audio: note frequencies, the
 * shuffle lookup, the pattern copy buffer, and stopping or resetting voices. Each test builds its
 * own state, sets fields or a pattern by hand, calls the method concerned and reads the fields
 * back, so the tests share nothing and can run in any order. The shuffle tests mostly go through
 * one helper that returns the generated table as a vector.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/runtime_state.h"

namespace {

// Returns a copy of the whole table, not just the pattern's part, so callers can also check the
// entries past its last step after the state is gone.
std::vector<float> Lookup(int beats, int stepsPerBeat, int type, float amount)
{
    auto state = std::make_unique<InternalStateData>();
    PatternData_v2 pattern;
    pattern.Beats = beats;
    pattern.StepsPerBeat = stepsPerBeat;
    pattern.ShuffleType = type;
    pattern.ShuffleAmount = amount;
    state->GenerateShuffleLookup(pattern);
    return std::vector<float>(state->ShuffleLookup, state->ShuffleLookup + kMaxSteps);
}

}  // namespace

TEST(RuntimeState, FrequenciesAreClampedToTheTable)
{
    auto state = std::make_unique<InternalStateData>();
    // Anything below 0 reads entry 0 and anything above 118 reads entry 118. Twelve entries make
    // an octave, which puts 440 Hz at entry 45.
    EXPECT_EQ(state->GetFreq(-5), 32.7031975f);
    EXPECT_EQ(state->GetFreq(200), state->GetFreq(118));
    EXPECT_NEAR(state->GetFreq(118), 29834.0f, 1.0f);
    EXPECT_FLOAT_EQ(state->GetFreq(12), 2 * state->GetFreq(0));
    EXPECT_FLOAT_EQ(state->GetFreq(45), 440.0f);
}

TEST(RuntimeState, ShuffleWorkedExamples)
{
    const std::vector<float> byBeat = Lookup(2, 4, 0, 1.0f);
    const std::vector<float> byStep = Lookup(2, 4, 1, 1.0f);
    // Each entry is the position, in steps, at which that step plays. By beat, step 1 moves to 2.5
    // and the rest of the beat follows at half-step spacing; by step, each odd step comes half a
    // step late.
    const float expectedByBeat[] = {0, 2.5f, 3, 3.5f, 4, 6.5f, 7, 7.5f};
    const float expectedByStep[] = {0, 1.5f, 2, 3.5f, 4, 5.5f, 6, 7.5f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(byBeat[i], expectedByBeat[i]) << i;
        EXPECT_FLOAT_EQ(byStep[i], expectedByStep[i]) << i;
    }
    // Entries past the pattern keep their values.
    EXPECT_EQ(byBeat[8], 8.0f);
    EXPECT_EQ(byStep[127], 127.0f);
}

TEST(RuntimeState, NoShuffleKeepsEveryStepInPlace)
{
    for (int type : {0, 1}) {
        // 16 beats of 8 steps fill all 128 entries, so the whole table is generated.
        const std::vector<float> lookup = Lookup(16, 8, type, 0.0f);
        for (int i = 0; i < kMaxSteps; ++i) {
            EXPECT_EQ(lookup[i], static_cast<float>(i)) << "type " << type << " step " << i;
        }
    }
}

TEST(RuntimeState, GetShuffleClampsTheStep)
{
    auto state = std::make_unique<InternalStateData>();
    EXPECT_EQ(state->GetShuffle(-3), 0.0f);
    EXPECT_EQ(state->GetShuffle(500), 127.0f);
}

TEST(RuntimeState, CopyNamesTheCopy)
{
    auto state = std::make_unique<InternalStateData>();
    EXPECT_FALSE(state->HasCopy);
    PatternData_v2 pattern;
    std::strcpy(pattern.Name, "abcdefghijklmnopqrstuvw");
    pattern.Steps[2][5] = true;
    state->copyPattern(pattern);
    EXPECT_TRUE(state->HasCopy);
    // The 8-character prefix leaves room for 15 of the 23 letters.
    EXPECT_STREQ(state->CopyBuffer.Name, "copy of abcdefghijklmno");
    EXPECT_TRUE(state->CopyBuffer.Steps[2][5]);
}

TEST(RuntimeState, ResetSilencesEveryVoiceAndStopNoteKeepsTheTail)
{
    auto state = std::make_unique<InternalStateData>();
    InternalSoundData& voice = state->Sounds[1];
    voice.TriggerStep = 3;
    voice.Remaining = 40;
    voice.DeclickCount = 7;
    voice.Envelopes[ENV_PAN].Segment = 2;
    // A value no reset leaves behind, so StopNote and Reset can be told apart below.
    voice.Envelopes[ENV_PAN].Value = 0.25f;
    // Written as a sounding voice marks what it writes.
    voice.FeedbackBuf[kFeedbackBufferSize - 1].Channel[1] = 0.5f;
    voice.FeedbackUsed = kFeedbackBufferSize;
    voice.CombBuf[kCombBufferSize - 1].Channel[0] = 0.5f;
    voice.CombUsed = true;

    voice.StopNote();
    EXPECT_EQ(voice.TriggerStep, -1);
    EXPECT_EQ(voice.Envelopes[ENV_PAN].Segment, 0);
    EXPECT_EQ(voice.Remaining, 40);
    EXPECT_EQ(voice.DeclickCount, 7);
    EXPECT_EQ(voice.Envelopes[ENV_PAN].Value, 0.25f);

    state->Position = 5.0;
    state->CurrentStep = 9;
    state->Reset();
    EXPECT_EQ(state->Position, 0.0);
    EXPECT_EQ(state->CurrentStep, -1);
    for (const InternalSoundData& v : state->Sounds) {
        EXPECT_EQ(v.TriggerStep, -1);
        EXPECT_EQ(v.Remaining, 0);
        EXPECT_EQ(v.DeclickCount, 0);
    }
    // The reference still points into the same state, and the last buffer slots would show a clear
    // that stopped short.
    EXPECT_EQ(voice.Envelopes[ENV_PAN].Value, 0.0f);
    EXPECT_EQ(voice.FeedbackBuf[kFeedbackBufferSize - 1].Channel[1], 0.0f);
    EXPECT_EQ(voice.CombBuf[kCombBufferSize - 1].Channel[0], 0.0f);
}
