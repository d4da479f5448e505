// The pattern menu's commands on the engine: clear, copy, paste and rename of the current pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine_harness.h"

namespace {

// Pattern index with a shape and steps of its own, told apart by seed.
void Fill(PatternData_v2& pattern, int seed, const char* name)
{
    // The size is that of the name array, so a longer name is cut to fit, as the 22-character one
    // in the copy test would be if the array were smaller.
    CopyText(pattern.Name, sizeof pattern.Name, name);
    // Seed 3, for example, gives 5 beats of 4 steps, shuffle type 1 and an amount of 0.3, with the
    // first sound's steps set at 1, 6, 11 and so on.
    pattern.Beats = 2 + seed % 5;
    pattern.StepsPerBeat = 1 + seed % 4;
    pattern.ShuffleType = seed % 2;
    pattern.ShuffleAmount = 0.1f * static_cast<float>(seed % 7);
    for (int s = 0; s < kNumSounds; ++s) {
        for (int i = 0; i < kMaxSteps; ++i) {
            pattern.Steps[s][i] = (i * 7 + s * 3 + seed) % 5 == 0;
        }
    }
}

// Compares the whole step array, including entries past the pattern's shape.
bool SameSteps(const PatternData_v2& a, const PatternData_v2& b)
{
    return std::memcmp(a.Steps, b.Steps, sizeof a.Steps) == 0;
}

class EnginePatterns : public ::testing::Test {
protected:
    PatternData_v2& Pattern(int i) { return harness.State().Patterns[i]; }
    // Goes through the plug-in's parameter as a host would, spreading the indices 0 to 31 evenly
    // over 0 to 1. The engine's pattern commands then act on the pattern chosen here.
    void Select(int i) { harness.Plugin().setParameter(5, static_cast<float>(i) / 31.0f); }
    Engine& engine() { return harness.Plugin().GetEngine(); }

    EngineHarness harness;
};

}  // namespace

TEST_F(EnginePatterns, ClearEmptiesTheStepsAndKeepsTheShape)
{
    Fill(Pattern(4), 3, "busy");
    Fill(Pattern(5), 4, "next door");
    // Taken by value, because Pattern returns a reference into the live state that the clear is
    // about to change.
    const PatternData_v2 before = Pattern(4);
    const PatternData_v2 neighbour = Pattern(5);
    Select(4);
    engine().ClearPattern();
    const PatternData_v2& after = Pattern(4);
    EXPECT_STREQ(after.Name, "empty pattern");
    EXPECT_EQ(after.Beats, before.Beats);
    EXPECT_EQ(after.StepsPerBeat, before.StepsPerBeat);
    EXPECT_EQ(after.ShuffleType, before.ShuffleType);
    EXPECT_EQ(after.ShuffleAmount, before.ShuffleAmount);
    PatternData_v2 empty;
    // Zeroed here so that the comparison does not depend on what a new pattern holds.
    std::memset(empty.Steps, 0, sizeof empty.Steps);
    EXPECT_TRUE(SameSteps(after, empty));
    EXPECT_EQ(std::memcmp(&Pattern(5), &neighbour, sizeof neighbour), 0) << "only the current pattern";
}

// Each test gets its own harness, so no copy from another test can be waiting in the buffer.
TEST_F(EnginePatterns, PasteBeforeAnyCopyChangesNothing)
{
    Fill(Pattern(0), 2, "mine");
    const PatternData_v2 before = Pattern(0);
    Select(0);
    EXPECT_FALSE(engine().PastePattern());
    EXPECT_EQ(std::memcmp(&Pattern(0), &before, sizeof before), 0);
}

TEST_F(EnginePatterns, CopyIsASnapshotThatPastesWholeAndTwice)
{
    Fill(Pattern(3), 5, "a name of twenty chars");
    Select(3);
    engine().CopyPattern();
    // Saved before the two edits below, which a paste that read the live source instead of the
    // copy would pick up.
    PatternData_v2 copied = Pattern(3);
    Pattern(3).Steps[1][0] = !Pattern(3).Steps[1][0];  // edited after the copy
    Pattern(3).Beats = 16;

    // The second round shows that a paste leaves the buffer filled and does not prefix the name
    // again.
    for (int target : {7, 9}) {
        SCOPED_TRACE(target);
        Select(target);
        ASSERT_TRUE(engine().PastePattern());
        const PatternData_v2& pasted = Pattern(target);
        EXPECT_STREQ(pasted.Name, "copy of a name of twent");  // cut to 23 characters
        EXPECT_EQ(pasted.Beats, copied.Beats);
        EXPECT_EQ(pasted.StepsPerBeat, copied.StepsPerBeat);
        EXPECT_EQ(pasted.ShuffleType, copied.ShuffleType);
        EXPECT_EQ(pasted.ShuffleAmount, copied.ShuffleAmount);
        EXPECT_TRUE(SameSteps(pasted, copied));
    }
}

TEST_F(EnginePatterns, APasteReshufflesTheSequencerAtTheNextBlock)
{
    Fill(Pattern(1), 0, "straight");
    Pattern(1).Beats = 2;
    Pattern(1).StepsPerBeat = 4;
    Pattern(1).ShuffleType = 0;
    Pattern(1).ShuffleAmount = 1.0f;
    Select(1);
    engine().CopyPattern();
    Select(2);
    harness.Run(64);
    // Pattern 2 is still unshuffled, so the later change can come only from the paste.
    ASSERT_EQ(harness.Voices().ShuffleLookup[1], 1.0f);
    engine().PastePattern();
    harness.Run(64);
    EXPECT_FLOAT_EQ(harness.Voices().ShuffleLookup[1], 2.5f);  // by beat at full amount
}

TEST_F(EnginePatterns, RenameCutsAt23Characters)
{
    Select(6);
    engine().RenamePattern("abcdefghijklmnopqrstuvwxyz0123");
    EXPECT_EQ(std::string(Pattern(6).Name), "abcdefghijklmnopqrstuvw");
    // Never half a character: "é" would straddle the cut.
    engine().RenamePattern("abcdefghijklmnopqrstuv\xc3\xa9z");
    // The 22 letters leave one byte, too little for the two-byte character, and the z after it is
    // not moved up.
    EXPECT_EQ(std::string(Pattern(6).Name), "abcdefghijklmnopqrstuv");
    // With 21 letters the two bytes end exactly at 23, so the character stays and only the z is
    // lost.
    engine().RenamePattern("abcdefghijklmnopqrstu\xc3\xa9z");
    EXPECT_EQ(std::string(Pattern(6).Name), "abcdefghijklmnopqrstu\xc3\xa9");
    engine().RenamePattern("short");
    EXPECT_STREQ(Pattern(6).Name, "short");
}
