/*
 * Checks that a text description of sounds and patterns is parsed into an ExternalStateData_v2,
 * and that mistakes in the text are refused with an exact message. The first test follows one
 * source from the text through the parsed fields to the bytes of the program file made from them.
 * The second feeds in short faulty sources and compares the error string.
 */
#include <memory>

#include "tools/make_presets/pattern_source.h"
#include "tests/engine/persistence_fixture.h"

namespace {

// Main sets its own grid of 2 beats by 3 steps. Second sets none, and its row has the default 16
// marks.
const char* const kSource = R"(# a comment
name Little groove
tempo 93.5

sound 1 QuikKick
    OscLevel 60
    Envelope pitch 0 1 0.5 0.25 1 0.5
sound 4 Stab2   # the sound shown last
    Name Tick
    OscType sine noise
    InvertOsc2 on

pattern Main
    beats 2
    steps 3
    shuffle beats 0.5
    1 x.. |.x.
    4 ..x  x..
pattern Second
    2 x... .... .... ....
)";

TEST(PatternSourceTest, BuildsTheStateItDescribes)
{
    // On the heap, as the state runs to at least 100000 bytes, the length compared at the end.
    auto state = std::make_unique<ExternalStateData_v2>();
    std::string error;
    // Stops the test on failure, as the checks below would read a state that was not filled in.
    ASSERT_TRUE(ParsePatternSource(kSource, "little", *state, error)) << error;
    EXPECT_STREQ(state->Name, "Little groove");
    EXPECT_EQ(state->Sequencer.BPM, 93.5f);

    // User sound 1 is the last record, user sound 4 the first.
    const SoundData_v2& kick = state->Sounds[3];
    EXPECT_STREQ(kick.Name, "QuikKick");
    EXPECT_EQ(kick.OscLevel, 60);
    // The source does not mention Comb, so this is the value the sound starts with.
    EXPECT_EQ(kick.Comb, 0);
    // Six numbers make three x, y pairs: (0, 1), (0.5, 0.25) and (1, 0.5).
    EXPECT_EQ(kick.Envelopes[ENV_PITCH].NumPoints, 3);
    EXPECT_EQ(kick.Envelopes[ENV_PITCH].Y[1], 0.25f);
    const SoundData_v2& tick = state->Sounds[0];
    // The Name line replaces the name of the factory sound Stab2.
    EXPECT_STREQ(tick.Name, "Tick");
    EXPECT_EQ(tick.OscType[0], OSC_SINE);
    EXPECT_EQ(tick.OscType[1], OSC_NOISE);
    EXPECT_TRUE(tick.InvertOsc2);

    const PatternData_v2& main = state->Patterns[0];
    EXPECT_STREQ(main.Name, "Main");
    EXPECT_EQ(main.Beats, 2);
    EXPECT_EQ(main.StepsPerBeat, 3);
    EXPECT_EQ(main.ShuffleType, 0);
    EXPECT_EQ(main.ShuffleAmount, 0.5f);
    // Spaces and bars in a row are not steps: "x.. |.x." sets steps 0 and 4, "..x  x.." steps 2
    // and 3. Rows are numbered like the sounds, so row 1 is Steps[3].
    const bool kickRow[6] = {true, false, false, false, true, false};
    const bool tickRow[6] = {false, false, true, true, false, false};
    EXPECT_EQ(std::memcmp(main.Steps[3], kickRow, 6), 0);
    EXPECT_EQ(std::memcmp(main.Steps[0], tickRow, 6), 0);
    EXPECT_STREQ(state->Patterns[1].Name, "Second");
    EXPECT_TRUE(state->Patterns[1].Steps[2][0]);
    // A pattern the source leaves out still has this name.
    EXPECT_STREQ(state->Patterns[2].Name, "empty pattern");

    const std::vector<uint8_t> file = MakeProgramFile(*state);
    // 60 bytes of header and the 100000 bytes of the state, which follow unchanged.
    ASSERT_EQ(file.size(), 100060u);
    EXPECT_EQ(std::memcmp(file.data(), "CcnK", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 8, "FPCh", 4), 0);
    EXPECT_EQ(std::memcmp(file.data() + 16, "Tlvn", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 28), "Little groove");
    EXPECT_EQ(std::memcmp(file.data() + 60, state.get(), 100000), 0);
}

TEST(PatternSourceTest, MistakesAreReportedWithTheirLine)
{
    // Messages begin with the source name passed in and the line number, counted from 1. NaN needs
    // its own case because it compares false with both limits. The overlong name has 26
    // characters.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"tempo 300\npattern P\n", "src:1: '300' is not a number in 30..250"},
        {"tempo nan\npattern P\n", "src:1: 'nan' is not a number in 30..250"},
        {"colour red\n", "src:1: unknown setting 'colour'"},
        {"sound 1 Cowbell\n", "src:1: no factory sound named 'Cowbell'"},
        {"sound 5 Stab1\n", "src:1: '5' is not a number in 1..4"},
        {"sound 2 Stab1\n  Level 101\n", "src:2: '101' is not a number in 0..100"},
        {"sound 2 Stab1\n  Length 2.5\n", "src:2: expected a whole number"},
        {"sound 2 Stab1\n  Envelope level 0 0 0.5 1\n", "src:2: the last point is at x 1"},
        {"sound 2 Stab1\n  Envelope level 0 0 0.7 1 0.5 0 1 0\n",
         "src:2: points start at x 0 and run in ascending order"},
        {"sound 2 Stab1\n  OscType sine wav\n", "src:2: oscillator types are sine, square, triangle or noise"},
        {"pattern P\n  1 x... ....\n", "src:2: the row has 8 steps, the pattern 16"},
        {"pattern P\n  1 x... ...o .... ....\n", "src:2: unexpected 'o' in a row"},
        {"pattern P\n  1 x... .... .... ....\n  beats 2\n", "src:3: beats and steps come before the rows"},
        {"pattern A name far too long for it\n", "src:1: a name of 1 to 23 characters is needed"},
        {"name Nothing\n", "src:1: a source needs at least one pattern"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that nothing from the case before can affect the result.
        auto state = std::make_unique<ExternalStateData_v2>();
        std::string error;
        EXPECT_FALSE(ParsePatternSource(c.text, "src", *state, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
