/*
 * Drives the plugin's parameters by index and compares the stored state field, the 0 to 1 value
 * read back, and the texts shown to the host. The fixture's plugin and the reference into its
 * engine's state let a test go both ways: set a parameter and look at the field, or write the
 * field and read the text. Indexes 0 to 5 act on global settings and the current pattern; from 6
 * on, four blocks of eleven sound fields follow. Tests of derived tables must run an audio block
 * before they look, and tests of the editor must call Deliver first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "vst/base_dll.h"
#include "tests/support/recording_editor.h"

namespace {

class Parameters : public ::testing::Test {
protected:
    BaseDLL plugin{nullptr};
    // Bound from plugin, so it must stay declared after it: members are initialised in declaration
    // order. As a reference it shows each change at once, and a loaded chunk must land in this
    // same object for the tests to see it.
    ExternalStateData_v2& state = *plugin.GetEngine().GetExternalState();

    std::string Name(int index)
    {
        char text[64];
        plugin.getParameterName(index, text);
        return text;
    }
    std::string Display(int index)
    {
        char text[64];
        plugin.getParameterDisplay(index, text);
        return text;
    }
    std::string Label(int index)
    {
        char text[64];
        plugin.getParameterLabel(index, text);
        return text;
    }
    // Sound parameters act on the state's sounds in reverse: the user's sound 1 is record 3.
    SoundData_v2& UserSound(int n) { return state.Sounds[4 - n]; }
    // One sample through the audio callback, where derived tables are rebuilt.
    void Block()
    {
        // Both input channels share one silent sample; the output is discarded, since the call is
        // made for its effect on the engine's tables.
        float silence[1] = {0.0f};
        float out[2][1];
        float* inputs[2] = {silence, silence};
        float* outputs[2] = {out[0], out[1]};
        plugin.processReplacing(inputs, outputs, 1);
    }
};

// Expected texts come from the framework's own conversion instead of literals, so a failure means
// that the wrong value was converted, not that the number format differs.
std::string DecibelText(float value)
{
    // Zeroed and twice the limit of 8 passed below, so the text ends in a zero even when the
    // conversion fills all eight characters.
    char text[16] = {};
    AudioEffect::dB2string(value, text, 8);
    return text;
}

std::string FloatText(float value)
{
    char text[16] = {};
    AudioEffect::float2string(value, text, 8);
    return text;
}

TEST_F(Parameters, NamesAndLabelsFollowTheIndexLayout)
{
    const char* const global[] = {"Input Lvl", "dry<->wet", "Output Lvl", "Shuffle typ", "Shuffle val", "Pattern"};
    const char* const globalLabels[] = {"dB", "", "dB", "", "%", ""};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Name(i), global[i]);
        EXPECT_EQ(Label(i), globalLabels[i]);
    }
    const char* const fields[] = {"Level",  "Pan",        "Pan Env",  "Pitch", "Pitch Env", "Filter",
                                  "Length", "Oscillator", "FeedBack", "Comb",  "Compress."};
    const char* const labels[] = {"dB", "", "%", "", "semitones", "%", "beat/1000s", "dB", "%", "%", "%"};
    for (int block = 0; block < 4; ++block) {
        for (int f = 0; f < 11; ++f) {
            // Block 3, field 10 gives 6 + 33 + 10 = 49, the last index of the table.
            const int index = 6 + 11 * block + f;
            EXPECT_EQ(Name(index), "Snd" + std::to_string(block + 1) + " " + fields[f]) << index;
            // "Snd1 Oscillator" is the longest name, at exactly 15 characters; one more would need
            // a buffer of 17 bytes with the terminator.
            EXPECT_LE(Name(index).size(), 15u);
            EXPECT_EQ(Label(index), labels[f]) << index;
        }
    }
    // The two ends of the sound range written out without the formula, so that a slip in the
    // formula cannot hide itself.
    EXPECT_EQ(Name(6), "Snd1 Level");
    EXPECT_EQ(Name(49), "Snd4 Compress.");
}

// One row per sound field: the value handed in, the field it lands in, and what reads back.
struct SoundCase {
    // Position inside a sound's block, 0 to 10, in the order of the names above.
    int field;
    float value;
    // A pointer to member lets one test body check whichever field the row names.
    int32_t SoundData_v2::*member;
    int32_t stored;
    // Differs from value where storing dropped a fraction: pitch 0.5 becomes 59 of 119 and reads
    // back as about 0.496.
    float readBack;
};

// Takes WithParamInterface rather than TestWithParam because Parameters already derives from
// testing::Test, and a second copy of that base would be ambiguous.
class SoundScaling : public Parameters, public ::testing::WithParamInterface<SoundCase> {};

// Runs each row on all four sounds, which also checks the reversed order: sound 1 at index 6 +
// field must reach record 3, and sound 4 at 39 + field record 0.
TEST_P(SoundScaling, StoresUserUnitsAndReadsBackTheScaledValue)
{
    const SoundCase& c = GetParam();
    for (int n = 1; n <= 4; ++n) {
        const int index = 6 + 11 * (n - 1) + c.field;
        plugin.setParameter(index, c.value);
        EXPECT_EQ(UserSound(n).*c.member, c.stored) << "sound " << n;
        EXPECT_FLOAT_EQ(plugin.getParameter(index), c.readBack) << "sound " << n;
    }
}

// Storing truncates rather than rounds: level 0.555 gives 55, and comb 0.5 * 99 = 49.5 gives 49.
// Pan is the signed one, with 0 to 1 spread over -100 to 100, so 0.5 is the centre, 0. The other
// rows show each field's full scale, such as 48 for the pitch envelope and 4000 for the length.
INSTANTIATE_TEST_SUITE_P(
    Fields, SoundScaling,
    ::testing::Values(SoundCase{0, 1.0f, &SoundData_v2::Level, 100, 1.0f},
                      SoundCase{0, 0.555f, &SoundData_v2::Level, 55, 0.55f},
                      SoundCase{1, 0.0f, &SoundData_v2::Pan, -100, 0.0f}, SoundCase{1, 0.5f, &SoundData_v2::Pan, 0, 0.5f},
                      SoundCase{1, 1.0f, &SoundData_v2::Pan, 100, 1.0f},
                      SoundCase{2, 0.37f, &SoundData_v2::PanEnvAmount, 37, 0.37f},
                      SoundCase{3, 1.0f, &SoundData_v2::Pitch, 119, 1.0f},
                      SoundCase{3, 0.5f, &SoundData_v2::Pitch, 59, 59.0f / 119.0f},
                      SoundCase{4, 0.5f, &SoundData_v2::PitchEnvAmount, 24, 0.5f},
                      SoundCase{5, 0.2f, &SoundData_v2::Filter, 20, 0.2f},
                      SoundCase{6, 0.25f, &SoundData_v2::Length, 1000, 0.25f},
                      SoundCase{6, 1.0f, &SoundData_v2::Length, 4000, 1.0f},
                      SoundCase{7, 0.5f, &SoundData_v2::OscLevel, 50, 0.5f},
                      SoundCase{8, 1.0f, &SoundData_v2::FeedBack, 99, 1.0f},
                      SoundCase{9, 0.5f, &SoundData_v2::Comb, 49, 49.0f / 99.0f},
                      SoundCase{10, 1.0f, &SoundData_v2::Compress, 99, 1.0f}));

TEST_F(Parameters, GlobalLevelsScaleByTwo)
{
    plugin.setParameter(0, 0.25f);
    plugin.setParameter(1, 0.75f);
    plugin.setParameter(2, 1.0f);
    // The two levels reach 2, so 0.25 is stored as 0.5 and halved again on reading, while dry/wet
    // passes unscaled. The displays below convert the stored level, not the host's value.
    EXPECT_FLOAT_EQ(state.InLevel, 0.5f);
    EXPECT_FLOAT_EQ(state.DryWet, 0.75f);
    EXPECT_FLOAT_EQ(state.OutLevel, 2.0f);
    EXPECT_FLOAT_EQ(plugin.getParameter(0), 0.25f);
    EXPECT_FLOAT_EQ(plugin.getParameter(1), 0.75f);
    EXPECT_FLOAT_EQ(plugin.getParameter(2), 1.0f);
    EXPECT_EQ(Display(0), DecibelText(0.5f));
    EXPECT_EQ(Display(1), FloatText(0.75f));
    EXPECT_EQ(Display(2), DecibelText(2.0f));
}

TEST_F(Parameters, DisplayTexts)
{
    SoundData_v2& sound = UserSound(1);
    // Fields are written directly, past setParameter, so the texts below depend on the display
    // code alone.
    sound.Level = 100;
    sound.Pan = -50;
    sound.PanEnvAmount = 7;
    sound.PitchEnvAmount = 12;
    sound.Filter = 20;
    sound.Length = 1015;
    sound.OscLevel = 0;
    sound.FeedBack = 99;
    sound.Comb = 5;
    sound.Compress = 0;
    // Level 100 is a gain of 1. Pan -50 is shown on the host's scale: (-50 + 100) / 200 = 0.25. An
    // oscillator level of 0 has no finite decibel value, hence "-oo".
    EXPECT_EQ(Display(6), DecibelText(1.0f));
    EXPECT_EQ(Display(7), FloatText(0.25f));
    EXPECT_EQ(Display(8), "7");
    EXPECT_EQ(Display(10), "12");
    EXPECT_EQ(Display(11), "20");
    EXPECT_EQ(Display(12), "1015");
    EXPECT_EQ(Display(13), "-oo");
    EXPECT_EQ(Display(14), "99");
    EXPECT_EQ(Display(15), "5");
    EXPECT_EQ(Display(16), "0");

    // The note is pitch % 12 and the octave pitch / 12, counted from C0: 59 = 4 * 12 + 11 is B4,
    // and 118 = 9 * 12 + 10 is A#9.
    const struct {
        int pitch;
        const char* text;
    } notes[] = {{0, "C0"}, {13, "C#1"}, {59, "B4"}, {118, "A#9"}, {119, "B9"}};
    for (const auto& note : notes) {
        sound.Pitch = note.pitch;
        EXPECT_EQ(Display(9), note.text);
    }

    state.getPattern().ShuffleAmount = 0.5f;
    EXPECT_EQ(Display(4), FloatText(0.5f));
    // At 17 characters the name is longer than the 8 allowed to number texts; the pattern display
    // must not cut it to that length.
    std::strcpy(state.Patterns[3].Name, "four on the floor");
    plugin.setParameter(5, 3.0f / 31.0f);
    EXPECT_EQ(Display(5), "four on the floor");
}

TEST_F(Parameters, PatternSelectionSurvivesItsOwnValue)
{
    // 0.5 * 31 = 15.5 truncates to 15, so the value read back is 15/31, not 0.5.
    plugin.setParameter(5, 0.5f);
    EXPECT_EQ(state.CurrentPattern, 15);
    EXPECT_FLOAT_EQ(plugin.getParameter(5), 15.0f / 31.0f);
    plugin.setParameter(5, 1.0f);
    EXPECT_EQ(state.CurrentPattern, 31);
    for (int i = 0; i < 32; ++i) {
        plugin.setParameter(5, static_cast<float>(i) / 31.0f);
        EXPECT_EQ(state.CurrentPattern, i);
        // A host may write back what it has just read. If i / 31 * 31 landed a hair below i,
        // truncation would select i - 1, so each pattern is tried.
        plugin.setParameter(5, plugin.getParameter(5));
        EXPECT_EQ(state.CurrentPattern, i);
    }
}

TEST_F(Parameters, ShuffleTypeKeepsTheHostValueAcrossPatternChanges)
{
    EXPECT_FLOAT_EQ(plugin.getParameter(3), 1.0f);  // the first pattern's type after construction
    // Anything short of 1 means type 0, "Beats". The host still gets its 0.7 back, so that value
    // has to be held apart from the pattern's integer type.
    plugin.setParameter(3, 0.7f);
    EXPECT_FLOAT_EQ(plugin.getParameter(3), 0.7f);
    EXPECT_EQ(state.getPattern().ShuffleType, 0);
    EXPECT_EQ(Display(3), "Beats");

    // Pattern 2 gets another type without setParameter. Selecting it changes the text, which
    // follows the pattern, but not the value, which follows the host's last write.
    state.Patterns[2].ShuffleType = 1;
    plugin.setParameter(5, 2.0f / 31.0f);
    EXPECT_FLOAT_EQ(plugin.getParameter(3), 0.7f);
    EXPECT_EQ(Display(3), "Steps");
    EXPECT_EQ(state.Patterns[0].ShuffleType, 0);

    plugin.setParameter(3, 1.0f);
    EXPECT_EQ(state.getPattern().ShuffleType, 1);

    // The host value must outlive a whole state load too: the loaded pattern brings type 1 and so
    // "Steps", yet 0.4 is still read back.
    plugin.setParameter(3, 0.4f);
    auto loaded = std::make_unique<ExternalStateData_v2>();
    loaded->CurrentPattern = 6;
    loaded->Patterns[6].ShuffleType = 1;
    ASSERT_NE(plugin.setChunk(loaded.get(), sizeof *loaded, false), 0);
    EXPECT_EQ(state.CurrentPattern, 6);
    EXPECT_FLOAT_EQ(plugin.getParameter(3), 0.4f);
    EXPECT_EQ(Display(3), "Steps");
}

TEST_F(Parameters, ShuffleAndPatternChangesRegenerateTheLookup)
{
    const InternalStateData& runtime = *plugin.GetEngine().GetInternalState();
    plugin.setParameter(4, 1.0f);  // by step, the default: every odd step half a step late
    // The lookup is read only after a block, as the parameter change alone need not have rebuilt
    // it.
    Block();
    EXPECT_FLOAT_EQ(state.getPattern().ShuffleAmount, 1.0f);
    EXPECT_FLOAT_EQ(plugin.getParameter(4), 1.0f);
    EXPECT_FLOAT_EQ(runtime.ShuffleLookup[1], 1.5f);
    EXPECT_FLOAT_EQ(runtime.ShuffleLookup[2], 2.0f);

    plugin.setParameter(3, 0.0f);  // by beat: the later steps of a beat squeezed to its end
    Block();
    // Steps 1 and 3 now lie one step apart instead of two, both pushed towards the end of the
    // beat.
    EXPECT_FLOAT_EQ(runtime.ShuffleLookup[1], 2.5f);
    EXPECT_FLOAT_EQ(runtime.ShuffleLookup[3], 3.5f);

    // Prepared in full before it is selected, so the rebuild sees these fields. With 2 beats of 2
    // steps, index 3 is the last step, and an amount of 0 must leave the grid straight: 1.0 and
    // 3.0.
    PatternData_v2& other = state.Patterns[7];
    other.Beats = 2;
    other.StepsPerBeat = 2;
    other.ShuffleType = 1;
    other.ShuffleAmount = 0.0f;
    // Selects through the engine instead of setParameter, since this path has to trigger the
    // rebuild as well.
    plugin.GetEngine().SetPattern(7.0f / 31.0f);
    Block();
    EXPECT_EQ(state.CurrentPattern, 7);
    EXPECT_FLOAT_EQ(runtime.ShuffleLookup[1], 1.0f);
    EXPECT_FLOAT_EQ(runtime.ShuffleLookup[3], 3.0f);
}

TEST_F(Parameters, OutOfRangeValuesAreBroughtIntoRange)
{
    // Values just outside both ends, far outside, infinite and not a number. The last kind fails
    // every ordered comparison, so a clamp made of plain comparisons can let it through.
    const float hostile[] = {-1.0f, -0.0001f, 1.0001f, 7.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    for (float value : hostile) {
        for (int index = 0; index < kNumParams; ++index) {
            plugin.setParameter(index, value);
            const float back = plugin.getParameter(index);
            // Written as two comparisons that must hold, so that NaN fails the check too.
            EXPECT_TRUE(back >= 0.0f && back <= 1.0f) << "index " << index << " value " << value;
        }
        EXPECT_GE(state.CurrentPattern, 0);
        EXPECT_LE(state.CurrentPattern, 31);
        EXPECT_TRUE(state.InLevel >= 0.0f && state.InLevel <= 2.0f);
        EXPECT_TRUE(state.OutLevel >= 0.0f && state.OutLevel <= 2.0f);
        EXPECT_TRUE(state.DryWet >= 0.0f && state.DryWet <= 1.0f);
        const PatternData_v2& pattern = state.getPattern();
        EXPECT_TRUE(pattern.ShuffleType == 0 || pattern.ShuffleType == 1);
        EXPECT_TRUE(pattern.ShuffleAmount >= 0.0f && pattern.ShuffleAmount <= 1.0f);
        for (const SoundData_v2& sound : state.Sounds) {
            // The limits match the scales used for storing; a field past its limit would also read
            // back above 1.
            EXPECT_TRUE(sound.Level >= 0 && sound.Level <= 100);
            EXPECT_TRUE(sound.Pan >= -100 && sound.Pan <= 100);
            EXPECT_TRUE(sound.PanEnvAmount >= 0 && sound.PanEnvAmount <= 100);
            EXPECT_TRUE(sound.Pitch >= 0 && sound.Pitch <= 119);
            EXPECT_TRUE(sound.PitchEnvAmount >= 0 && sound.PitchEnvAmount <= 48);
            EXPECT_TRUE(sound.Filter >= 0 && sound.Filter <= 100);
            EXPECT_TRUE(sound.Length >= 0 && sound.Length <= 4000);
            EXPECT_TRUE(sound.OscLevel >= 0 && sound.OscLevel <= 100);
            EXPECT_TRUE(sound.FeedBack >= 0 && sound.FeedBack <= 99);
            EXPECT_TRUE(sound.Comb >= 0 && sound.Comb <= 99);
            EXPECT_TRUE(sound.Compress >= 0 && sound.Compress <= 99);
        }
    }
    // NaN has to settle on a definite pattern, the first, while 40 is clamped to 1 and so selects
    // the last.
    plugin.setParameter(5, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(state.CurrentPattern, 0);
    plugin.setParameter(5, 40.0f);
    EXPECT_EQ(state.CurrentPattern, 31);
}

TEST_F(Parameters, IndexesOutsideTheTableChangeNothing)
{
    RecordingEditor editor;
    editor.Attach(plugin.GetEngine());
    ExternalStateData_v2 before;
    // Copied as raw bytes because memcmp below also compares padding, which an ordinary assignment
    // need not carry over. The cast tells the compiler that the bytewise write is meant.
    std::memcpy(static_cast<void*>(&before), &state, sizeof state);
    // 49 is the last valid index, so -1 and 50 are the nearest misses; the int extremes catch a
    // range check that does arithmetic on the index first.
    for (int index : {-1, 50, 51, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        plugin.setParameter(index, 0.5f);
        EXPECT_EQ(plugin.getParameter(index), 0.0f);
        // The helpers' buffers start uninitialised, so an empty result means that the call really
        // wrote a terminator.
        EXPECT_EQ(Name(index), "");
        EXPECT_EQ(Display(index), "");
        EXPECT_EQ(Label(index), "");
    }
    EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
    // Delivered first, so that a wrongly queued change would show up here.
    editor.Deliver();
    EXPECT_TRUE(editor.parameters.empty());
}

TEST_F(Parameters, TheEditorLearnsOfEachChangeAfterTheStateHoldsIt)
{
    // Reads the parameter back from inside the callback. Were the editor told before the store,
    // seen would hold the old level; its start value of -1 lies outside the parameter range and
    // reveals a callback that never ran.
    struct CheckingEditor : RecordingEditor {
        BaseDLL* plugin = nullptr;
        float seen = -1.0f;
        void setParameter(int index, float value) override
        {
            RecordingEditor::setParameter(index, value);
            seen = plugin->getParameter(index);
        }
    } editor;
    editor.plugin = &plugin;
    editor.Attach(plugin.GetEngine());
    plugin.setParameter(6, 0.42f);
    editor.Deliver();
    ASSERT_EQ(editor.parameters.size(), 1u);
    EXPECT_EQ(editor.parameters[0].index, 6);
    EXPECT_FLOAT_EQ(editor.parameters[0].value, 0.42f);
    EXPECT_FLOAT_EQ(editor.seen, 0.42f);
}

// Stored values no setParameter could make (a hostile chunk, a stray write) must neither lengthen
// a text nor index the note names out of bounds.
TEST_F(Parameters, HostileStoredValuesKeepTextsShortAndTerminated)
{
    state.InLevel = std::numeric_limits<float>::quiet_NaN();
    state.DryWet = 1e30f;
    state.OutLevel = -std::numeric_limits<float>::infinity();
    state.getPattern().ShuffleType = 77;
    state.getPattern().ShuffleAmount = -1e12f;
    // Fills the name to its last byte, leaving no terminator, so the display has to stop by
    // itself.
    std::memset(state.getPattern().Name, 'p', sizeof state.getPattern().Name);
    for (SoundData_v2& sound : state.Sounds) {
        sound.Level = std::numeric_limits<int>::max();
        sound.Pan = std::numeric_limits<int>::min();
        sound.PanEnvAmount = -123456789;
        sound.Pitch = -1;
        sound.PitchEnvAmount = std::numeric_limits<int>::min();
        sound.Filter = 1000000;
        sound.Length = -4000000;
        sound.OscLevel = -1;
        sound.FeedBack = std::numeric_limits<int>::max();
        sound.Comb = -99999;
        sound.Compress = 123456;
    }
    for (int index = 0; index < kNumParams; ++index) {
        char text[64];
        // A nonzero filler marks untouched bytes: with no terminator written, strnlen runs on to
        // 64 and fails the length check, and any byte changed after the terminator shows in the
        // loop.
        std::memset(text, 0x7F, sizeof text);
        plugin.getParameterDisplay(index, text);
        const size_t length = strnlen(text, sizeof text);
        EXPECT_LE(length, index == 5 ? 23u : 8u) << "index " << index;
        for (size_t i = length + 1; i < sizeof text; ++i) {
            ASSERT_EQ(text[i], 0x7F) << "index " << index << " wrote past its text";
        }
    }
    // Pitch is limited before it picks a note: -1 reads as 0 and 1000 as 119. Record 3 is the
    // sound that index 9 shows.
    EXPECT_EQ(Display(9), "C0");
    state.Sounds[3].Pitch = 1000;
    EXPECT_EQ(Display(9), "B9");
    // Type 77 must still give one of the two known texts.
    EXPECT_EQ(Display(3), "Steps");
}

}  // namespace
