/*
 * Saves and loads the selected sound through the engine and compares whole byte images of the
 * state, so a change to a neighbouring sound shows up as well as one to the target. A sound file
 * is the raw image of one sound. Tests set the selection first, then save or load, then call
 * Deliver before they read what the editor recorded. Failures must show one text, leave the state
 * alone and keep the file that was there before.
 */
#include "tests/engine/persistence_fixture.h"
#include "tests/support/full_disk.h"

namespace {

class SoundFileTest : public PluginTest {
protected:
    // The base class attaches the editor first. Randomizing then gives the sounds contents of
    // their own, so that a load into the wrong one can be noticed.
    void SetUp() override
    {
        PluginTest::SetUp();
        State().Randomize();
    }

    // Reads the live state at each call, so a value for later comparison has to be kept before the
    // engine is called.
    Bytes SoundBytes(int s) { return BytesOf(&State().Sounds[s], sizeof(SoundData_v2)); }
};

TEST_F(SoundFileTest, SavedSoundLoadsOntoAnotherWholeWithItsName)
{
    State().SelectedSound = 2;
    State().Sounds[2].SetSoundName("Snare two");
    const std::string path = TempPath("across.tvs");
    plugin->GetEngine().SaveSoundData(path.c_str());
    EXPECT_EQ(ReadFile(path), SoundBytes(2));

    State().SelectedSound = 0;
    const Bytes others[] = {SoundBytes(1), SoundBytes(2), SoundBytes(3)};
    plugin->GetEngine().LoadSoundData(path.c_str());
    EXPECT_EQ(SoundBytes(0), SoundBytes(2));
    EXPECT_STREQ(State().Sounds[0].Name, "Snare two");
    // The saved array starts at sound 1, so its index is one lower than the sound's: entry 2 holds
    // sound 3.
    EXPECT_EQ(SoundBytes(1), others[0]);
    EXPECT_EQ(SoundBytes(3), others[2]);
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 1);
    EXPECT_TRUE(editor.errors.empty());
}

TEST_F(SoundFileTest, LongerFileLoadsItsFirstSound)
{
    Bytes file = SoundBytes(3);
    // The 300 extra bytes must be ignored without an error text.
    file.resize(file.size() + 300, 0xee);
    const std::string path = TempPath("long.tvs");
    WriteFile(path, file);
    State().SelectedSound = 1;
    plugin->GetEngine().LoadSoundData(path.c_str());
    EXPECT_EQ(SoundBytes(1), SoundBytes(3));
    editor.Deliver();
    EXPECT_TRUE(editor.errors.empty());
}

TEST_F(SoundFileTest, WavOscillatorOfALoadedSoundIsLoadedThroughTheEditor)
{
    SoundData_v2 sound = State().Sounds[0];
    // Only the second oscillator plays a file, so exactly one request is expected, for that
    // oscillator's slot.
    sound.OscType[0] = OSC_SINE;
    sound.OscType[1] = OSC_WAV;
    CopyText(sound.WavFile[1], kWavPathSize, "/samples/clap.wav");
    const std::string path = TempPath("wav.tvs");
    WriteFile(path, BytesOf(&sound, sizeof sound));

    State().SelectedSound = 3;
    const Bytes untouched[] = {SoundBytes(0), SoundBytes(1), SoundBytes(2)};
    plugin->GetEngine().LoadSoundData(path.c_str());
    editor.Deliver();
    ASSERT_EQ(editor.wavRequests.size(), 1u);
    // Compared by address: the samples must go to the selected sound, number 3, and not merely to
    // some slot for the same path.
    EXPECT_EQ(editor.wavRequests[0].slot, &plugin->GetEngine().GetInternalState()->Sounds[3].Wavs[1]);
    EXPECT_EQ(editor.wavRequests[0].path, "/samples/clap.wav");
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(SoundBytes(s), untouched[s]) << "sound " << s;
    }
}

struct FailureCase {
    const char* name;
    bool save;
    // An empty path stands for the short file, whose location is known only once the test runs.
    std::string path;
    const char* text;
};

class SoundFileFailureTest : public SoundFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SoundFileFailureTest, ShowsItsTextAndLeavesTheSoundAsItWas)
{
    const FailureCase& c = GetParam();
    const std::string shortFile = TempPath("short.tvs");
    // 1255 bytes are too few for a sound, so this file opens but cannot be read whole.
    WriteFile(shortFile, Bytes(1255, 0x11));
    const std::string path = c.path.empty() ? shortFile : c.path;
    State().SelectedSound = 1;
    // Taken after the selection is set, because the selection is part of the state being compared.
    const Bytes before = StateBytes();

    if (c.save) {
        plugin->GetEngine().SaveSoundData(path.c_str());
    } else {
        plugin->GetEngine().LoadSoundData(path.c_str());
    }
    editor.Deliver();
    EXPECT_EQ(editor.errors, std::vector<std::string>{c.text});
    EXPECT_EQ(StateBytes(), before);
    // A second delivery would bring out a refresh or sample request that was still waiting.
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 0);
    EXPECT_TRUE(editor.wavRequests.empty());
}

// The cases cover opening and transferring in both directions. On Linux, /dev/full opens normally
// but fails each write for lack of space, which reaches the save error without filling a real
// disk.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundFileFailureTest,
    ::testing::Values(FailureCase{"missing", false, "/nonexistent/none.tvs", "Error opening sound parameters"},
                      FailureCase{"short", false, "", "Error loading sound parameters"},
                      FailureCase{"uncreatable", true, "/nonexistent/none.tvs",
                                  "Error opening sound parameters file for writing"},
                      FailureCase{"full_disk", true, "/dev/full", "Error saving sound parameters"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFileTest, SavingOntoAFullDiskKeepsThePreviousFile)
{
    full_disk::FullDisk disk(TempPath("disk"));
    const std::string path = disk.Folder() + "/kick.tvs";
    State().SelectedSound = 0;
    plugin->GetEngine().SaveSoundData(path.c_str());
    const Bytes previous = ReadFile(path);
    // If the first save had failed, comparing the file with itself later would prove nothing.
    ASSERT_EQ(previous, SoundBytes(0));
    // Another sound is chosen so that a file overwritten in part or whole would differ from the
    // previous one.
    State().SelectedSound = 3;
    disk.Full([&] { plugin->GetEngine().SaveSoundData(path.c_str()); });
    editor.Deliver();
    EXPECT_EQ(editor.errors, std::vector<std::string>{"Error saving sound parameters"});
    EXPECT_EQ(ReadFile(path), previous);
    // The failed save must not leave a partly written file beside the old one.
    EXPECT_EQ(disk.Names(), std::set<std::string>{"kick.tvs"});
}

TEST_F(SoundFileTest, WithoutAnEditorFailuresAreQuiet)
{
    // With no editor to tell, both calls must return without a crash and without touching the
    // state.
    editor.Detach();
    const Bytes before = StateBytes();
    plugin->GetEngine().LoadSoundData("/nonexistent/none.tvs");
    plugin->GetEngine().SaveSoundData("/nonexistent/none.tvs");
    EXPECT_EQ(StateBytes(), before);
}

}  // namespace
