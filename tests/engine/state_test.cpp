/*
 * Checks the state types alone, with no engine: their defaults, their names, randomizing and the
 * editing of envelope points. Two things are shared by the whole process and carry over between
 * tests, the CreationIndex counter behind the default sound names and the generator behind
 * std::rand. Tests that depend on either set it first. Randomized values are checked against
 * ranges over repeated rounds, and one test replays the generator to fix the exact order of the
 * draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "state/state.h"

namespace {

// A text shorter than the prefix does not match, since the comparison meets its terminator first.
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

TEST(State, DefaultsOfANewState)
{
    CreationIndex = 0;
    auto state = std::make_unique<ExternalStateData_v2>();
    EXPECT_STREQ(state->Name, "init");
    EXPECT_EQ(state->CurrentPattern, 0);
    EXPECT_TRUE(state->Sequencer.HostSync);
    EXPECT_EQ(state->Sequencer.BPM, 120.0f);
    EXPECT_EQ(state->DryWet, 0.5f);
    EXPECT_EQ(state->InLevel, 1.6666f);
    EXPECT_EQ(state->OutLevel, 1.6666f);
    EXPECT_EQ(state->MIDIMap.Channel, -1);
    EXPECT_FALSE(state->MIDIMap.Changed);
    for (uint8_t byte : state->Reserved) {
        ASSERT_EQ(byte, 0);
    }

    const PatternData_v2& pattern = state->getPattern();
    // Compared by address: getPattern must return the current pattern itself, so that edits
    // through it reach the state.
    EXPECT_EQ(&pattern, &state->Patterns[0]);
    EXPECT_STREQ(pattern.Name, "empty pattern");
    EXPECT_EQ(pattern.Length(), 16);
    EXPECT_EQ(pattern.ShuffleType, 1);
    EXPECT_EQ(pattern.ShuffleAmount, 0.0f);

    const SoundData_v2& sound = state->Sounds[0];
    EXPECT_EQ(sound.Level, 50);
    EXPECT_EQ(sound.Pitch, 59);
    EXPECT_EQ(sound.Filter, 20);
    EXPECT_EQ(sound.Length, 100);
    EXPECT_EQ(sound.FeedBack, 30);
    EXPECT_EQ(sound.Compress, 30);
    EXPECT_EQ(sound.Comb, 20);
    EXPECT_EQ(sound.OscType[0], OSC_NOISE);
    EXPECT_EQ(sound.OscType[1], OSC_SQUARE);
    EXPECT_STREQ(sound.WavFile[0], "c:\\somefileorother.wav");
    EXPECT_STREQ(sound.WavFile[1], "ping.wav");
    EXPECT_EQ(sound.PanEnvAmount, 100);
    EXPECT_EQ(sound.PitchEnvAmount, 12);

    const EnvelopeData& level = sound.Envelopes[ENV_LEVEL];
    ASSERT_EQ(level.NumPoints, 4);
    // Position and value of each point: up to full level within the first 2 percent of the note,
    // held to the middle, then down to zero at the end.
    const float levelPoints[4][2] = {{0, 0}, {0.02f, 1}, {0.5f, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(level.X[i], levelPoints[i][0]);
        EXPECT_EQ(level.Y[i], levelPoints[i][1]);
    }
    // Two points of equal height make a constant curve. The voice subtracts 0.5 from the pan and
    // pitch curves, so 0.5 there shifts nothing, and a mix of 0.5 weighs both oscillators equally.
    const struct {
        EnvelopeEnum envelope;
        float y;
    } flat[] = {{ENV_PAN, 0.5f}, {ENV_PITCH, 0.5f}, {ENV_FILTER, 1.0f}, {ENV_OSC_MIX, 0.5f}};
    for (const auto& f : flat) {
        const EnvelopeData& e = sound.Envelopes[f.envelope];
        EXPECT_EQ(e.NumPoints, 2);
        EXPECT_EQ(e.X[0], 0.0f);
        EXPECT_EQ(e.X[1], 1.0f);
        EXPECT_EQ(e.Y[0], f.y);
        EXPECT_EQ(e.Y[1], f.y);
    }
}

TEST(State, SoundsAreNamedInUserOrderAcrossStates)
{
    CreationIndex = 0;
    // Every sound constructed moves the shared counter on. Later rounds show that it comes round
    // after one state's sounds, so each new state gets the same names again.
    for (int round = 0; round < 3; ++round) {
        auto state = std::make_unique<ExternalStateData_v2>();
        EXPECT_STREQ(state->Sounds[0].Name, "Sound4");
        EXPECT_STREQ(state->Sounds[1].Name, "Sound3");
        EXPECT_STREQ(state->Sounds[2].Name, "Sound2");
        EXPECT_STREQ(state->Sounds[3].Name, "Sound1");
    }
    // The states above left the counter at its start, so single sounds take up the same sequence.
    SoundData_v2 lone;
    EXPECT_STREQ(lone.Name, "Sound4");
    SoundData_v2 next;
    EXPECT_STREQ(next.Name, "Sound3");
    // Leaves the counter at its start again for whatever runs next.
    CreationIndex = 0;
}

TEST(State, NamesAreCutToTheirArrays)
{
    SoundData_v2 sound;
    sound.SetSoundName("ThirteenChars");
    // Eleven of the thirteen characters remain, followed by the terminator.
    EXPECT_STREQ(sound.Name, "ThirteenCha");
    sound.SetSoundName("Kick");
    // A shorter name must not show the rest of the longer one it replaces.
    EXPECT_STREQ(sound.Name, "Kick");
}

TEST(State, ClearKeepsTheShapeOfThePattern)
{
    PatternData_v2 pattern;
    // Each value differs from a new pattern's, so a Clear that reset the shape would be noticed.
    pattern.Beats = 3;
    pattern.StepsPerBeat = 2;
    pattern.ShuffleAmount = 0.4f;
    pattern.Steps[2][5] = true;
    std::strcpy(pattern.Name, "groove");
    pattern.Clear();
    EXPECT_EQ(pattern.Beats, 3);
    EXPECT_EQ(pattern.StepsPerBeat, 2);
    EXPECT_EQ(pattern.ShuffleAmount, 0.4f);
    EXPECT_FALSE(pattern.Steps[2][5]);
    EXPECT_STREQ(pattern.Name, "empty pattern");
}

TEST(State, RandomizeKeepsEveryValueInRange)
{
    auto state = std::make_unique<ExternalStateData_v2>();
    // Settings that do not belong to the sound or the patterns. They are given values of their own
    // here and must still hold them after all the rounds.
    state->Sequencer.BPM = 97.0f;
    state->MIDIMap.Channel = 3;
    state->WindowSize = 1;
    state->SelectedSound = 2;
    for (int round = 0; round < 20; ++round) {
        state->Randomize();
        EXPECT_TRUE(StartsWith(state->Name, "rand#"));
        EXPECT_EQ(state->DryWet, 1.0f);
        EXPECT_EQ(state->InLevel, 1.6666f);
        EXPECT_EQ(state->OutLevel, 1.6666f);
        EXPECT_GE(state->CurrentPattern, 0);
        EXPECT_LT(state->CurrentPattern, 32);
        for (const PatternData_v2& pattern : state->Patterns) {
            EXPECT_TRUE(StartsWith(pattern.Name, "rand#"));
            EXPECT_GE(pattern.ShuffleAmount, 0.0f);
            // The amount is the product of two draws from 0 to 9 in hundredths, so 9 times 9 gives
            // the largest, 0.81.
            EXPECT_LE(pattern.ShuffleAmount, 0.81f);
            EXPECT_EQ(pattern.Length(), 16);
        }
        for (const SoundData_v2& sound : state->Sounds) {
            EXPECT_TRUE(StartsWith(sound.Name, "rand#"));
            EXPECT_GE(sound.Level, 50);
            EXPECT_LE(sound.Level, 99);
            EXPECT_GE(sound.Length, 100);
            EXPECT_LE(sound.Length, 4000);
            EXPECT_LE(sound.OscLevel, 8);
            EXPECT_LE(sound.Compress, 81);
            // The two oscillators must differ, and neither may play a file, since a random sound
            // has none to name.
            EXPECT_NE(sound.OscType[0], sound.OscType[1]);
            EXPECT_NE(sound.OscType[0], OSC_WAV);
            EXPECT_NE(sound.OscType[1], OSC_WAV);
            for (const EnvelopeData& envelope : sound.Envelopes) {
                EXPECT_GE(envelope.NumPoints, 3);
                EXPECT_LE(envelope.NumPoints, 5);
                // The first point sits at 0 and the last at 1, so the curve spans the whole note
                // whatever the number of points.
                EXPECT_EQ(envelope.X[0], 0.0f);
                EXPECT_EQ(envelope.X[envelope.NumPoints - 1], 1.0f);
            }
            const EnvelopeData& level = sound.Envelopes[ENV_LEVEL];
            // The level begins and ends at zero, so a random sound starts and stops without a
            // jump.
            EXPECT_EQ(level.Y[0], 0.0f);
            EXPECT_EQ(level.Y[level.NumPoints - 1], 0.0f);
        }
    }
    EXPECT_EQ(state->Sequencer.BPM, 97.0f);
    EXPECT_EQ(state->MIDIMap.Channel, 3);
    EXPECT_EQ(state->WindowSize, 1);
    EXPECT_EQ(state->SelectedSound, 2);
}

TEST(State, PatternRandomizeDrawsInTheListedOrder)
{
    // The name is seeded by the first draw, so the same generator state gives the same pattern.
    std::srand(1234);
    PatternData_v2 first;
    first.Randomize();
    std::srand(1234);
    PatternData_v2 second;
    second.Randomize();
    // Comparing memory covers every byte of the pattern, including any that no field check would
    // reach.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);

    // Replays the draws by hand. The first one becomes the new seed and the number in the name;
    // after reseeding come the shuffle type, the two factors of the amount and then the first
    // step. An added or reordered draw in Randomize breaks this match.
    std::srand(1234);
    const int seed = std::rand();
    std::srand(static_cast<unsigned>(seed));
    const bool byStep = std::rand() % 2 == 0;
    const int a = std::rand() % 10;
    const int b = std::rand() % 10;
    EXPECT_EQ(first.Name, "rand#" + std::to_string(seed % 100000));
    EXPECT_EQ(first.ShuffleType, byStep ? 1 : 0);
    // Draws of 7 and 4, for example, give 0.28.
    EXPECT_FLOAT_EQ(first.ShuffleAmount, a * b * 0.01f);
    // This draw must stay the next one after the two factors. It sets a step for one remainder in
    // four.
    EXPECT_EQ(first.Steps[0][0], std::rand() % 4 == 0);
}

// The editor's point edits: an added point starts as a copy of the last, a deleted one closes up
// behind it, and nothing is written past the arrays or counted beyond them.
TEST(State, EnvelopePointsAreAddedAsCopiesOfTheLastAndDeletedInPlace)
{
    EnvelopeData envelope;
    // Position and value alternate: the points are (0, 0.1), (0.4, 0.9) and (1, 0.3).
    envelope.Set({0.0f, 0.1f, 0.4f, 0.9f, 1.0f, 0.3f});
    ASSERT_TRUE(envelope.AddPoint());
    EXPECT_EQ(envelope.NumPoints, 4);
    EXPECT_EQ(envelope.X[3], 1.0f);
    EXPECT_EQ(envelope.Y[3], 0.3f);
    // Point 2 was the old last point; its copy at index 3 now ends the curve, so moving point 2 to
    // (0.7, 0.5) leaves the end in place.
    envelope.MovePoint(2, 0.7f, 0.5f);

    // Removing (0.4, 0.9) moves the two points behind it forward, giving positions 0, 0.7, 1 and
    // values 0.1, 0.5, 0.3.
    ASSERT_TRUE(envelope.DeletePoint(1));
    EXPECT_EQ(envelope.NumPoints, 3);
    EXPECT_EQ(std::vector<float>(envelope.X, envelope.X + 3), (std::vector<float>{0.0f, 0.7f, 1.0f}));
    EXPECT_EQ(std::vector<float>(envelope.Y, envelope.Y + 3), (std::vector<float>{0.1f, 0.5f, 0.3f}));
    // With three points left, 3 is the first index past the end. A refused call returns false.
    EXPECT_FALSE(envelope.DeletePoint(3));
    EXPECT_FALSE(envelope.DeletePoint(-1));

    // The assertion also ends the loop should AddPoint refuse too early; otherwise it would run
    // forever.
    while (envelope.NumPoints < kMaxEnvelopePoints) {
        ASSERT_TRUE(envelope.AddPoint());
    }
    EXPECT_FALSE(envelope.AddPoint());
    EXPECT_EQ(envelope.NumPoints, kMaxEnvelopePoints);
    envelope.MovePoint(kMaxEnvelopePoints, 0.5f, 0.5f);  // outside the arrays: nothing happens
}
