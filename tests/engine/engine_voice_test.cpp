/*
 * Plays one note at a time through a whole engine and checks pitch, envelopes, oscillators, input
 * and pan. OneVoice builds a minimal engine, a test changes the sound's fields, and then Run
 * starts the note; later Run calls carry the same note on. Results come from the returned left and
 * right samples or from the live state in Voices().Sounds. The sample tests first write a WAV file
 * to disk and load it into the voice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/engine/engine_harness.h"
#include "tests/engine/engine_support.h"

namespace {

// One sound on step 0 of a one-step pattern, flat envelopes, nothing from the input.
std::unique_ptr<EngineHarness> OneVoice(int s = 0)
{
    auto engine = std::make_unique<EngineHarness>(44100.0f);
    engine->Shape(1, 1);
    engine->State().getPattern().Steps[s][0] = true;
    SoundData_v2& sound = engine->Sound(s);
    // The lists read as x, y pairs: {0, 1, 1, 1} is the points (0, 1) and (1, 1), so the level
    // stays at 1 for the whole note.
    sound.Envelopes[ENV_LEVEL].Set({0, 1, 1, 1});
    sound.Length = 1000;
    engine->State().InLevel = 0.0f;
    return engine;
}

std::string WavPath(const char* name)
{
    const auto folder = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "engine_voice";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A 16-bit WAV of the given frames; stereo when right is given.
std::string Sample(const char* name, const std::vector<int16_t>& left, const std::vector<int16_t>& right = {})
{
    WavFile file;
    file.channels = right.empty() ? 1 : 2;
    for (size_t i = 0; i < left.size(); ++i) {
        // Channels are interleaved within a frame and each value goes out low byte first: 12000 is
        // 0x2EE0, stored as E0, 2E.
        for (int16_t v : right.empty() ? std::vector<int16_t>{left[i]} : std::vector<int16_t>{left[i], right[i]}) {
            file.data.push_back(static_cast<uint8_t>(v & 0xFF));
            file.data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    const std::string path = WavPath(name);
    file.Write(path);
    return path;
}

// Only slot 0 gets a file, and the mix envelope is held at 1 so that it is heard. An empty path
// leaves the slot unloaded while the oscillators still ask for a sample. ASSERT_TRUE needs a void
// function, and its failure ends this helper, not the calling test.
void UseWav(EngineHarness& engine, int s, const std::string& path)
{
    SoundData_v2& sound = engine.Sound(s);
    sound.OscType[0] = OSC_WAV;
    sound.OscType[1] = OSC_WAV;
    sound.OscLevel = 100;
    sound.Envelopes[ENV_OSC_MIX].Set({0, 1, 1, 1});
    if (!path.empty()) {
        ASSERT_TRUE(engine.Voices().Sounds[s].Wavs[0].Load(path.c_str()));
    }
}

}  // namespace

// Pitch 60 with FineTune -50 is 59.5: semitone 59 plus half the step to 60. The step is 2^(1/12) -
// 1 = 0.05946 and is blended linearly, giving 1.02973 where an exact half semitone would be
// 1.02930. After one sample Phase holds a single increment, so it shows the frequency directly.
TEST(Voice, FineTuneInterpolatesTowardsTheNextSemitone)
{
    auto engine = OneVoice();
    engine->Sound(0).Pitch = 60;
    engine->Sound(0).FineTune = -50;
    engine->Run(1);
    const float f = engine->Voices().GetFreq(59) * (1.0f + 0.5f * 0.0594630949f);
    EXPECT_FLOAT_EQ(engine->Voices().Sounds[0].Phase, f / 44100.0f);
}

TEST(Voice, AOneSampleNoteHasTheFirstBreakpointValues)
{
    auto engine = OneVoice();
    SoundData_v2& sound = engine->Sound(0);
    // Length 0 still makes a note of one sample, which Run(1) uses up. The envelopes never move,
    // so exact comparison with each first y is possible.
    sound.Length = 0;
    sound.Envelopes[ENV_LEVEL].Set({0, 0.7f, 1, 0.1f});
    sound.Envelopes[ENV_PAN].Set({0, 0.2f, 1, 0.9f});
    sound.Envelopes[ENV_FILTER].Set({0, 0.3f, 0.5f, 1, 1, 0});
    engine->Run(1);
    const InternalSoundData& voice = engine->Voices().Sounds[0];
    EXPECT_EQ(voice.NoteLength, 1);
    EXPECT_EQ(voice.Remaining, 0);
    EXPECT_EQ(voice.Envelopes[ENV_LEVEL].Value, 0.7f);
    EXPECT_EQ(voice.Envelopes[ENV_PAN].Value, 0.2f);
    EXPECT_EQ(voice.Envelopes[ENV_FILTER].Value, 0.3f);
}

TEST(Voice, EnvelopesRunOverTheNoteLength)
{
    auto engine = OneVoice();
    engine->Sound(0).Envelopes[ENV_PITCH].Set({0, 0, 0.25f, 1, 1, 0.5f});
    // The note must have started before its NoteLength is read; this sample is the one subtracted
    // below.
    engine->Run(1);
    const InternalSoundData& voice = engine->Voices().Sounds[0];
    const int length = voice.NoteLength;
    engine->Run(length / 8 - 1);  // t = 1/8: halfway up the first segment
    EXPECT_NEAR(voice.Envelopes[ENV_PITCH].Value, 0.5f, 1e-3f);
    // From 0.25 to 1, t = 0.75 is (0.75 - 0.25) / 0.75 = 2/3 along, so 1 - 0.5 * 2/3 = 0.6667.
    // Segments count from 0.
    engine->Run(length * 5 / 8);  // t = 3/4: two thirds down the second
    EXPECT_EQ(voice.Envelopes[ENV_PITCH].Segment, 1);
    EXPECT_NEAR(voice.Envelopes[ENV_PITCH].Value, 0.6667f, 1e-3f);
}

TEST(Voice, WithoutOscillatorsOnlyTheInputSounds)
{
    auto engine = OneVoice();
    engine->Sound(0).OscLevel = 0;
    engine->State().InLevel = 1.6666f;
    const EngineHarness::Output quiet = engine->Run(2000);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(quiet.left[i], 0.0f) << i;
        ASSERT_EQ(quiet.right[i], 0.0f) << i;
    }
    // The input level was already up in the first run, so its exact zeros came from silent
    // oscillators; now the same engine gets a real signal.
    std::vector<float> input(2000);
    for (int i = 0; i < 2000; ++i) {
        input[i] = std::sin(0.05f * i);
    }
    const EngineHarness::Output fed = engine->Run(2000, 512, input, input);
    EXPECT_NE(fed.left[1999], 0.0f);
}

TEST(Voice, AMonoSampleFeedsBothChannels)
{
    std::vector<int16_t> wave(3000);
    for (size_t i = 0; i < wave.size(); ++i) {
        wave[i] = static_cast<int16_t>(20000 * std::sin(0.03 * i));
    }
    auto mono = OneVoice();
    UseWav(*mono, 0, Sample("mono.wav", wave));
    const EngineHarness::Output out = mono->Run(2000);
    EXPECT_GT(std::fabs(out.left[1000]), 1e-3f);
    EXPECT_EQ(out.left, out.right);

    std::vector<int16_t> inverted(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        inverted[i] = static_cast<int16_t>(-wave[i]);
    }
    auto stereo = OneVoice();
    UseWav(*stereo, 0, Sample("stereo.wav", wave, inverted));
    const EngineHarness::Output both = stereo->Run(2000);
    EXPECT_NEAR(both.left[1000], -both.right[1000], 1e-6f);
    // Two silent channels would also pass the comparison above.
    EXPECT_NE(both.left[1000], 0.0f);
}

TEST(Voice, ASamplePastItsEndOrMissingAddsNothing)
{
    // 500 frames of sound, then as if the file went on in silence: the same note.
    std::vector<int16_t> shortWave(500, 12000);
    std::vector<int16_t> padded(shortWave);
    padded.resize(3000, 0);
    auto a = OneVoice();
    UseWav(*a, 0, Sample("short.wav", shortWave));
    auto b = OneVoice();
    UseWav(*b, 0, Sample("padded.wav", padded));
    const EngineHarness::Output outA = a->Run(3000);
    EXPECT_EQ(outA.left, b->Run(3000).left);
    EXPECT_NE(outA.left[100], 0.0f);

    auto missing = OneVoice();
    UseWav(*missing, 0, "");
    auto silent = OneVoice();
    silent->Sound(0).OscLevel = 0;
    const EngineHarness::Output outMissing = missing->Run(3000);
    EXPECT_EQ(outMissing.left, silent->Run(3000).left);
    EXPECT_EQ(outMissing.left, std::vector<float>(3000, 0.0f));
}

TEST(Voice, PanIsLinearAndFollowsItsEnvelope)
{
    auto engine = OneVoice();
    SoundData_v2& sound = engine->Sound(0);
    sound.OscLevel = 100;
    sound.OscType[0] = OSC_SQUARE;
    sound.OscType[1] = OSC_SQUARE;
    sound.Pan = -50;
    sound.PanEnvAmount = 0;
    EngineHarness::Output out = engine->Run(100);
    // p = 0.25: a quarter of the level on the right, three quarters on the left.
    EXPECT_NEAR(out.right[50], out.left[50] / 3.0f, 1e-6f);

    auto shifted = OneVoice();
    shifted->Sound(0).OscLevel = 100;
    shifted->Sound(0).Pan = 100;
    shifted->Sound(0).PanEnvAmount = 100;
    // Pan 100 alone would be p = 1, fully right; the envelope at 0 takes the whole amount of 100
    // off again.
    shifted->Sound(0).Envelopes[ENV_PAN].Set({0, 0, 1, 0});  // (200 - 100) / 200 = 0.5, then the envelope
    out = shifted->Run(100);
    EXPECT_NEAR(out.left[50], out.right[50], 1e-6f);
}
