/*
 * Checks the built-in sounds and pattern programs in two ways: the data itself against published
 * numbers and value ranges, and the effect of loading it on a plugin instance. A program file here
 * is a 60-byte header and a 100000-byte state image, so tests slice the file at offset 60 and
 * compare the rest with the instance's state byte for byte. Loading a pattern or sound changes
 * State() and causes one editor refresh, which is counted after Deliver. The collection tests read
 * the files from a folder and look at the slots directly.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "state/state_sanitize.h"
#include "presets/patch_import.h"
#include "presets/presets.h"
#include "tests/engine/persistence_fixture.h"

namespace {

const std::string kResources = std::string(TOLVANE_BUNDLE_DIR) + "/resources/";

// The factory sound table as it is published: level, pan, pitch, filter, length, oscillator
// level, feedback, compression, oscillator types, inversion, pan and pitch envelope amounts;
// then each envelope's points.
const struct {
    // The test below reads values with one sscanf, so the columns have to keep their order. An
    // envelope is x y pairs: "0 0.5 1 0.5" is two points, (0, 0.5) and (1, 0.5), a flat line.
    const char* name;
    const char* values;
    const char* envelopes[kNumEnvelopes];
} kPublishedSounds[] = {
    {"QuikKick", "100 0 12 100 108 0 24 80 0,0 false 100 12",
     {"0 0 0.009803922 1 0.98571426 1 1 0",
      "0 0.5 1 0.5",
      "0 0.5 1 0.5",
      "0 1 0.3243243 0.22857143 1 0.9714286",
      "0 0.5 1 0.5"}},
    {"BigKick", "95 1 22 80 804 0 91 40 0,1 true 100 12",
     {"0 0 0.009803922 1 0.98571426 1 1 0",
      "0 0.5 1 0.5",
      "0 0.6060606 0.6621622 0.18181819 1 0.045454547",
      "0 1 1 0.6857143",
      "0 0.98571426 1 0"}},
    {"DeepKick", "88 0 9 100 428 0 27 70 1,0 true 100 48",
     {"0 0 0.028571429 0.9878049 1 0",
      "0 0.5 1 0.5",
      "0 0.8939394 0.43243244 0.5 1 0.5",
      "0 1 0.2972973 0.6857143 1 0.54285717",
      "0 1 1 0"}},
    {"ShortSnare", "67 33 64 100 270 0 89 80 3,1 false 100 12",
     {"0 0 0.009803922 1 0.15714286 0.5 0.47142857 0.24390244 1 0",
      "0 0.5 1 0.5",
      "0 0.6969697 1 0.33333334",
      "0 1 0.5945946 0.78571427 1 1",
      "0 0.8857143 0.15714286 0.9142857 1 1"}},
    {"LongSnare", "67 -24 64 100 1527 0 89 80 3,1 false 100 12",
     {"0 0 0.009803922 1 0.15714286 0.5 0.47142857 0.24390244 1 0",
      "0 0.5 1 0.5",
      "0 0.6969697 1 0.33333334",
      "0 1 0.5945946 0.78571427 1 1",
      "0 0.8857143 0.15714286 0.9142857 1 1"}},
    {"HatsClosed", "66 33 119 18 327 0 69 80 3,1 false 100 12",
     {"0 0 0.009803922 1 0.25714287 0.5731707 0.5714286 0.23170732 1 0",
      "0 0.5 1 0.5",
      "0 0.6969697 1 0.33333334",
      "0 0.4 0.5945946 0.78571427 1 1",
      "0 0.8857143 0.15714286 0.9142857 1 1"}},
    {"HatsOpen", "66 33 119 18 327 0 69 80 3,1 false 100 12",
     {"0 0 0.009803922 1 0.25714287 0.5731707 0.8857143 0.5731707 1 0",
      "0 0.5 1 0.5",
      "0 0.6969697 1 0.33333334",
      "0 0.4 0.5945946 0.78571427 1 1",
      "0 0.8857143 0.15714286 0.9142857 1 1"}},
    {"Crash", "95 -4 119 88 4000 0 69 80 3,1 false 100 48",
     {"0 0 0.009803922 1 0.25714287 0.5731707 0.5714286 0.23170732 1 0",
      "0 0.5 1 0.5",
      "0 0.969697 0.13513513 0.4848485 1 0.4848485",
      "0 1 0.21621622 0.114285715 0.5945946 0.78571427 1 1",
      "0 0.8857143 0.15714286 0.9142857 1 1"}},
    {"SoftNote", "75 1 86 100 1449 0 75 30 3,1 false 100 48",
     {"0 0 0.028571429 0.9756098 1 0",
      "0 0.5 1 0.5",
      "0 0.5 1 0.15151516",
      "0 0.78571427 1 1",
      "0 1 1 1"}},
    {"HiSwish", "100 0 104 67 1916 0 88 30 2,1 true 100 36",
     {"0 0 0.02 1 0.5 1 1 0",
      "0 0 1 1",
      "0 0.37878788 0.4864865 1 1 0.46969697",
      "0 0.014285714 1 0.98571426",
      "0 0.51428574 1 0"}},
    {"HiPanning", "100 6 106 22 791 0 81 30 3,1 false 100 48",
     {"0 0 0.02 1 0.5 1 1 0",
      "0 0.5 0.2 0.07692308 0.42857143 0.78205127 0.64285713 0.1923077 0.74285716 0.82051283 1 0.5",
      "0 1 1 0",
      "0 0 1 1",
      "0 0.9142857 0.6857143 0.55714285 0.7285714 0.9142857 0.87142855 0.51428574 0.9142857 0.9285714 1 0.5"}},
    {"Stab1", "50 -36 61 80 145 0 0 30 3,1 false 100 48",
     {"0 0 0.02 1 1 0",
      "0 0.5 1 0.5",
      "0 0.5 1 0.15151516",
      "0 1 1 1",
      "0 1 1 1"}},
    {"Stab2", "56 30 106 81 52 0 0 30 3,1 false 100 12",
     {"0 0 0.02 1 0.5 1 1 0",
      "0 0.5 1 0.5",
      "0 0.5 1 0.5",
      "0 0 1 1",
      "0 0.9142857 1 0.5"}},
    {"Bwong", "84 -3 59 100 500 0 88 30 3,1 true 100 36",
     {"0 0 0.02 1 0.5 1 1 0",
      "0 0.47435898 1 0.47435898",
      "0 0.46969697 0.25675675 0.09090909 1 0",
      "0 1 0.43243244 0.21428572 1 0.78571427",
      "0 1 0.62857145 0.4857143 1 0"}},
};

// Splits the text at white space and converts each word with strtof, which rounds once, straight
// to float. Going through double could round twice and miss the last bit, and the caller compares
// bits.
std::vector<float> Floats(const char* text)
{
    std::vector<float> values;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        values.push_back(std::strtof(word.c_str(), nullptr));
    }
    return values;
}

TEST(FactorySoundTest, TableMatchesThePublishedNumbersBitForBit)
{
    ASSERT_EQ(GetNumPresetSounds(), 14);
    for (int i = 0; i < 14; ++i) {
        const auto& expected = kPublishedSounds[i];
        const SoundData_v1& sound = GetPresetSoundData(i);
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(GetPresetSoundName(i), expected.name);
        EXPECT_STREQ(sound.Name, expected.name);
        int v[12];
        char invert[8];
        // 13 conversions: twelve numbers and the word for inversion. %7s leaves room for the
        // terminator in invert[8].
        ASSERT_EQ(std::sscanf(expected.values, "%d %d %d %d %d %d %d %d %d,%d %7s %d %d", &v[0], &v[1], &v[2],
                              &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], invert, &v[10], &v[11]),
                  13);
        const int actual[12] = {sound.Level, sound.Pan, sound.Pitch, sound.Filter, sound.Length, sound.OscLevel,
                                sound.FeedBack, sound.Compress, sound.OscType[0], sound.OscType[1],
                                sound.PanEnvAmount, sound.PitchEnvAmount};
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(actual[k], v[k]) << "column " << k;
        }
        EXPECT_EQ(sound.InvertOsc2, std::strcmp(invert, "true") == 0);
        EXPECT_EQ(sound.FineTune, 0);
        EXPECT_FALSE(sound.Solo);
        EXPECT_FALSE(sound.Mute);
        EXPECT_STREQ(sound.WavFile[0], "c:\\somefileorother.wav");
        EXPECT_STREQ(sound.WavFile[1], "ping.wav");
        for (int e = 0; e < kNumEnvelopes; ++e) {
            const std::vector<float> points = Floats(expected.envelopes[e]);
            const EnvelopeData& envelope = sound.Envelopes[e];
            // Fatal on a mismatch, since the loop below indexes points by NumPoints: 2 points need
            // four floats, indices 0 to 3.
            ASSERT_EQ(envelope.NumPoints * 2, static_cast<int>(points.size())) << "envelope " << e;
            for (int p = 0; p < envelope.NumPoints; ++p) {
                // Compares the bytes because == would accept -0 for 0.
                EXPECT_EQ(std::memcmp(&envelope.X[p], &points[2 * p], sizeof(float)), 0) << e << " x" << p;
                EXPECT_EQ(std::memcmp(&envelope.Y[p], &points[2 * p + 1], sizeof(float)), 0) << e << " y" << p;
            }
        }
    }
}

using FactoryTest = PluginTest;

Bytes FactoryChunk(const char* file)
{
    const Bytes image = ReadFile(kResources + file);
    EXPECT_EQ(image.size(), 100060u) << file;
    // A short file has already failed the check above; the zero image keeps the callers' offset
    // reads within bounds.
    return image.size() < 100060 ? Bytes(100000, 0) : Bytes(image.begin() + 60, image.begin() + 100060);
}

TEST_F(FactoryTest, NewInstanceHoldsFactoryPatternZeroWithTheDefaultLevels)
{
    EXPECT_EQ(State().InLevel, 1.6666f);
    EXPECT_EQ(State().OutLevel, 1.6666f);
    EXPECT_EQ(State().DryWet, 0.5f);
    EXPECT_STREQ(State().Name, "Snappy");
    // The comparison covers the whole image, so the levels checked above must also be the ones
    // stored in the file.
    Bytes expected = FactoryChunk("Snappy.fxp");
    expected[offsetof(ExternalStateData_v2, MIDIMap)] = 1;  // marked for compiling
    EXPECT_EQ(StateBytes(), expected);
}

TEST_F(FactoryTest, FactoryPatternKeepsTheMixerLevelsAndReplacesTheMap)
{
    // Values set by hand beforehand: the three levels have to survive the load, while the channel
    // and the controller assignment have to give way to the file's map.
    State().DryWet = 0.2f;
    State().InLevel = 1.1f;
    State().OutLevel = 0.7f;
    State().MIDIMap.Channel = 3;
    State().MIDIMap.GlobalControl[1] = 12;
    plugin->GetEngine().LoadPresetPatternData(5);

    const ExternalStateData_v2& state = State();
    EXPECT_EQ(state.DryWet, 0.2f);
    EXPECT_EQ(state.InLevel, 1.1f);
    EXPECT_EQ(state.OutLevel, 0.7f);
    EXPECT_STREQ(state.Name, "Abcess");
    ExternalMIDIMap_v2 fileMap;
    const Bytes chunk = FactoryChunk("Abcess.fxp");
    std::memcpy(static_cast<void*>(&fileMap), chunk.data() + offsetof(ExternalStateData_v2, MIDIMap), sizeof fileMap);
    // The load sets this flag whatever the file holds, so the copy needs it too before the maps
    // can match byte for byte.
    fileMap.Changed = true;
    EXPECT_EQ(std::memcmp(&state.MIDIMap, &fileMap, sizeof fileMap), 0);
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 1);
}

TEST_F(FactoryTest, FactorySoundReplacesOnlyTheSelectedSound)
{
    State().SelectedSound = 2;
    // A leftover that has to go: the load must reset Comb to 0 and not leave the old value
    // standing behind the factory sound.
    State().Sounds[2].Comb = 55;
    const Bytes before = StateBytes();
    plugin->GetEngine().LoadPresetSoundData(0);

    const SoundData_v2& sound = State().Sounds[2];
    EXPECT_STREQ(sound.Name, "QuikKick");
    EXPECT_EQ(sound.Comb, 0);
    EXPECT_EQ(sound.Length, 108);
    EXPECT_EQ(std::memcmp(sound.Envelopes, GetPresetSoundData(0).Envelopes, sizeof sound.Envelopes), 0);
    const Bytes after = StateBytes();
    // Sound 2 starts two whole sounds into the array; bytes outside its range must match the copy
    // taken before the load.
    const size_t first = offsetof(ExternalStateData_v2, Sounds) + 2 * sizeof(SoundData_v2);
    for (size_t i = 0; i < after.size(); ++i) {
        if (i < first || i >= first + sizeof(SoundData_v2)) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 1);

    // Valid indices are 0 to 13, so both calls, one past the end and one below zero, must leave
    // the state as it was.
    plugin->GetEngine().LoadPresetSoundData(14);
    plugin->GetEngine().LoadPresetSoundData(-1);
    EXPECT_EQ(StateBytes(), after);
}

TEST(FactoryFilesTest, NamesComeFromInsideTheFilesAndMissingOrShortFilesLeaveEmptySlots)
{
    const std::string folder = ::testing::TempDir() + "persistence_resources";
    // A folder left from an earlier run could hold files that fill slots expected to be empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Bytes renamed = ReadFile(kResources + "Snappy.fxp");
    std::memset(renamed.data() + 28, 'N', 28);  // and no terminator
    // Ten characters without a terminator, so the 28-byte name field is full. The reader has to
    // cut it at 27 to fit its own terminator: 10 of the name and 17 fill characters.
    std::memcpy(renamed.data() + 28, "Inner name", 10);
    WriteFile(folder + "/Snappy.fxp", renamed);
    Bytes cut = ReadFile(kResources + "Adrenelin.fxp");
    // One byte short of 60 + 100000, so the slot must stay empty and not hold a partial state.
    cut.resize(100059);
    WriteFile(folder + "/Adrenelin.fxp", cut);

    PresetsImplLinux presets(folder);
    EXPECT_EQ(presets.getNumPresets(), 16);
    ASSERT_TRUE(presets.HasPreset(0));
    EXPECT_EQ(std::string(presets.getPresetName(0)), "Inner name" + std::string(17, 'N'));
    EXPECT_EQ(std::memcmp(presets.getPresetData(0), renamed.data() + 60, 100000), 0);
    // Slot 1 is the cut file, 2 and 15 have no file, 16 and -1 lie outside the collection; all
    // five answer with null data and an empty name, not a null name.
    for (int i : {1, 2, 15, 16, -1}) {
        EXPECT_FALSE(presets.HasPreset(i)) << i;
        EXPECT_EQ(presets.getPresetData(i), nullptr) << i;
        EXPECT_STREQ(presets.getPresetName(i), "") << i;
    }
}

bool AnyStep(const PatternData_v2& pattern, int s)
{
    // Steps beyond the pattern's length are not looked at, so leftovers there do not count as
    // played.
    for (int step = 0; step < pattern.Length(); ++step) {
        if (pattern.Steps[s][step]) {
            return true;
        }
    }
    return false;
}

TEST(FactoryFilesTest, EveryFactoryPatternIsAValidDistinctGrooveThatPlaysWithoutInput)
{
    const char* const names[16] = {"Snappy", "Adrenelin", "Alchemy", "Growly", "Sweet", "Abcess",
                                   "Apache", "C Beat", "Easy", "Think", "Seven", "CounterRhythm",
                                   "MultibandCompressor", "Combed 9th", "Deep Comb", "Gliss Bliss"};
    std::unique_ptr<CPresets> collection(CreatePresets());
    std::vector<Bytes> grooves;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(::presets[i]);
        ASSERT_TRUE(collection->HasPreset(i));
        EXPECT_STREQ(collection->getPresetName(i), names[i]);
        // A new importer per file, so no result depends on the file imported before it; a null
        // return means success, otherwise it is the message to show.
        BaseDLL importer(nullptr);
        EXPECT_EQ(importer.GetEngine().ImportLegacyPatch((kResources + ::presets[i]).c_str()), nullptr) << "a valid program file";

        auto state = std::make_unique<ExternalStateData_v2>();
        std::memcpy(static_cast<void*>(state.get()), collection->getPresetData(i), sizeof *state);
        EXPECT_FALSE(SanitizeState(*state)) << "every value in range";
        EXPECT_TRUE(state->Sequencer.HostSync) << "follows the host's transport";
        EXPECT_STREQ(state->Name, names[i]);
        EXPECT_EQ(state->CurrentPattern, 0);
        int patterns = 0;
        for (const PatternData_v2& pattern : state->Patterns) {
            // A slot with this name counts as unused, so the minimum of four below refers to
            // patterns with a name of their own.
            if (std::strcmp(pattern.Name, "empty pattern") == 0) {
                continue;
            }
            ++patterns;
            for (int s = 0; s < kNumSounds; ++s) {
                // A sound with steps must be able to make itself heard from its own oscillator:
                // level and oscillator level above 0, and not muted.
                if (AnyStep(pattern, s)) {
                    EXPECT_GT(state->Sounds[s].OscLevel, 0) << pattern.Name << " sound " << s;
                    EXPECT_GT(state->Sounds[s].Level, 0) << pattern.Name << " sound " << s;
                    EXPECT_FALSE(state->Sounds[s].Mute);
                }
            }
        }
        EXPECT_GE(patterns, 4);
        const PatternData_v2& main = state->Patterns[0];
        // The groove is the step grid of the first pattern plus its length as a last byte, so
        // equal steps over a different length still count as distinct.
        grooves.push_back(BytesOf(main.Steps, sizeof main.Steps));
        grooves.back().push_back(static_cast<uint8_t>(main.Length()));
    }
    for (size_t a = 0; a < grooves.size(); ++a) {
        for (size_t b = a + 1; b < grooves.size(); ++b) {
            EXPECT_NE(grooves[a], grooves[b]) << ::presets[a] << " and " << ::presets[b];
        }
    }
}

}  // namespace
