/*
 * Writes small WAV files byte by byte, loads them into a Wav slot and checks the converted
 * samples, the length limit and the error texts. Data is indexed by channel, then frame, and holds
 * floats scaled to -1 up to just under 1. A failed load has to leave the slot as it was, and a
 * successful one may replace the sample only when no audio block is running, which the last test
 * checks with a StateGuard and a second thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/state_guard.h"
#include "engine/wav.h"
#include "tests/engine/engine_support.h"

namespace {

class WavLoad : public ::testing::Test {
protected:
    // GoogleTest calls this before each test body; Path depends on the folder set here.
    void SetUp() override
    {
        folder = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "engine_wav";
        std::filesystem::create_directories(folder);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }

    // A stereo 16-bit sample already in the slot, to show that failures keep it.
    void LoadPrevious(Wav& slot)
    {
        WavFile file;
        file.channels = 2;
        file.data = {0x00, 0x40, 0x00, 0xC0};  // 0.5, -0.5
        file.Write(Path("previous.wav"));
        ASSERT_TRUE(slot.Load(Path("previous.wav").c_str()));
    }

    std::filesystem::path folder;
};

std::vector<uint8_t> Repeated(size_t count, uint8_t value)
{
    // Round brackets pick the constructor that takes a count and a value; braces would ask for a
    // list of two elements.
    return std::vector<uint8_t>(count, value);
}

}  // namespace

TEST_F(WavLoad, CanonicalStereo16Bit)
{
    WavFile file;
    file.channels = 2;
    // Little-endian pairs, left then right: 0x8000 is -32768 and gives -1, 0x7FFF gives 32767 /
    // 32768, then 0 and 0x4000 = 16384, which gives 0.5. Dividing by a power of two is exact, so
    // EXPECT_EQ is enough.
    file.data = {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x40};
    file.Write(Path("stereo.wav"));
    Wav slot;
    ASSERT_TRUE(slot.Load(Path("stereo.wav").c_str()));
    EXPECT_TRUE(slot.Loaded);
    EXPECT_EQ(slot.NumChannels, 2);
    EXPECT_EQ(slot.NumFrames, 2);
    EXPECT_EQ(slot.Data[0][0], -1.0f);
    EXPECT_EQ(slot.Data[1][0], 32767.0f / 32768.0f);
    EXPECT_EQ(slot.Data[0][1], 0.0f);
    EXPECT_EQ(slot.Data[1][1], 0.5f);
}

TEST_F(WavLoad, EightBitConversion)
{
    WavFile file;
    file.bits = 8;
    // 8-bit samples are unsigned with 128 as zero: (0 - 128) / 128 = -1 and (255 - 128) / 128 =
    // 0.9921875.
    file.data = {128, 0, 255};
    file.Write(Path("eight.wav"));
    Wav slot;
    ASSERT_TRUE(slot.Load(Path("eight.wav").c_str()));
    EXPECT_EQ(slot.NumChannels, 1);
    EXPECT_EQ(slot.NumFrames, 3);
    EXPECT_EQ(slot.Data[0][0], 0.0f);
    EXPECT_EQ(slot.Data[0][1], -1.0f);
    EXPECT_EQ(slot.Data[0][2], 0.9921875f);
    EXPECT_EQ(slot.Data[1], nullptr);
}

TEST_F(WavLoad, ChunkBeforeTheDataIsSkipped)
{
    WavFile file;
    // An 8-byte LIST chunk whose contents end in "dat" and a zero byte. This near match must not
    // be taken for the data tag, which follows it.
    file.between = {'L', 'I', 'S', 'T', 8, 0, 0, 0, 'I', 'N', 'F', 'O', 'd', 'a', 't', 0};
    file.data = {0x00, 0x40};
    file.Write(Path("list.wav"));
    Wav slot;
    ASSERT_TRUE(slot.Load(Path("list.wav").c_str()));
    EXPECT_EQ(slot.NumFrames, 1);
    EXPECT_EQ(slot.Data[0][0], 0.5f);
}

TEST_F(WavLoad, LongSamplesAreCutToFourSeconds)
{
    WavFile file;
    // 441000 mono frames of two bytes, ten seconds at 44100 Hz, well past the limit.
    file.data = Repeated(441000 * 2, 0);
    file.Write(Path("ten_seconds.wav"));
    Wav slot;
    ASSERT_TRUE(slot.Load(Path("ten_seconds.wav").c_str()));
    EXPECT_EQ(slot.NumFrames, kMaxWavFrames);
}

TEST_F(WavLoad, DataEndingEarlyLoadsWithSilentFrames)
{
    // The size field claims 4 GB; only two frames follow, one of them cut in half.
    WavFile file;
    file.channels = 2;
    file.data = {0x00, 0x40, 0x00, 0x40, 0x00, 0x40};
    file.claimedSize = 0xFFFFFFFF;
    file.Write(Path("short_data.wav"));
    Wav slot;
    ASSERT_TRUE(slot.Load(Path("short_data.wav").c_str()));
    EXPECT_EQ(slot.NumFrames, kMaxWavFrames);
    EXPECT_EQ(slot.Data[0][0], 0.5f);
    EXPECT_EQ(slot.Data[1][0], 0.5f);
    // Frame 1 is silent on the left too, although its left half 0x4000 was in the file: an
    // incomplete frame is dropped whole.
    for (int frame : {1, 2, kMaxWavFrames - 1}) {
        EXPECT_EQ(slot.Data[0][frame], 0.0f) << frame;
        EXPECT_EQ(slot.Data[1][frame], 0.0f) << frame;
    }
}

TEST_F(WavLoad, RejectedFilesKeepThePreviousSample)
{
    WavFile good;
    good.data = {0x00, 0x40};
    const std::vector<uint8_t> goodBytes = good.Bytes();
    // Each variant differs from a valid file in one field, so the error text can be put down to
    // that change.
    auto variant = [](auto change) {
        WavFile file;
        file.data = {0x00, 0x40, 0x00, 0x40};
        change(file);
        return file.Bytes();
    };
    auto patched = [&](size_t offset, const char* text) {
        std::vector<uint8_t> bytes = goodBytes;
        std::memcpy(bytes.data() + offset, text, 4);
        return bytes;
    };
    // The filler sits before the data tag, and the loader is expected to give up the search
    // instead of reaching it.
    std::vector<uint8_t> noTag = variant([](WavFile& f) { f.between = Repeated(10300, 'x'); });
    // The cut lengths follow the 44-byte header: 10 is inside the 12-byte RIFF header, 21 splits
    // the format code at 20, 34 stops just before the bit depth, 38 splits the data tag at 36, and
    // 42 splits the size at 40.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    } cases[] = {
        {"24-bit", variant([](WavFile& f) { f.bits = 24; }), kWavBadBits},
        {"float", variant([](WavFile& f) { f.format = 3; }), kWavCompressed},
        {"three channels", variant([](WavFile& f) { f.channels = 3; }), kWavBadChannels},
        {"no channels", variant([](WavFile& f) { f.channels = 0; }), kWavBadChannels},
        {"not RIFF", patched(0, "RIFX"), kWavInvalidFile},
        {"not WAVE", patched(8, "AVI "), kWavInvalidFile},
        {"no fmt", patched(12, "junk"), kWavInvalidFile},
        {"no data tag", noTag, kWavNoDataTag},
        {"ends in RIFF header", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 10), kWavInvalidFile},
        {"ends in format", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 21), kWavInvalidFile},
        {"ends before bits", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 34), kWavInvalidFile},
        {"ends before data tag", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 38), kWavNoDataTag},
        {"ends in data size", std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 42), kWavInvalidFile},
        {"empty", {}, kWavInvalidFile},
    };
    Wav slot;
    LoadPrevious(slot);
    // Comparing the pointer as well shows that the old buffer itself stays in place, not merely an
    // equal copy.
    const float* previous = slot.Data[0];
    for (const auto& c : cases) {
        WavFile::Write(Path("rejected.wav"), c.bytes);
        // Reset for each case, so a text left by the case before cannot pass.
        const char* failure = nullptr;
        EXPECT_FALSE(slot.Load(Path("rejected.wav").c_str(), &failure)) << c.name;
        EXPECT_STREQ(failure, c.text) << c.name;
        EXPECT_TRUE(slot.Loaded) << c.name;
        EXPECT_EQ(slot.NumChannels, 2) << c.name;
        EXPECT_EQ(slot.NumFrames, 1) << c.name;
        EXPECT_EQ(slot.Data[0], previous) << c.name;
        EXPECT_EQ(slot.Data[1][0], -0.5f) << c.name;
    }
    // Starts non-null to prove that Load clears it: a file that cannot be opened fails without a
    // text, unlike a rejected one.
    const char* failure = kWavInvalidFile;
    EXPECT_FALSE(slot.Load(Path("does_not_exist.wav").c_str(), &failure));
    EXPECT_EQ(failure, nullptr);
    EXPECT_EQ(slot.Data[0], previous);
}

TEST_F(WavLoad, ANewSampleWaitsForTheAudioBlockInFlight)
{
    StateGuard guard;
    Wav slot;
    slot.SetGuard(&guard);
    LoadPrevious(slot);
    const float* previous = slot.Data[0];
    WavFile file;
    file.data = {0x00, 0x20};
    file.Write(Path("next.wav"));

    // This thread plays the audio side. It must enter before the loader starts, or the new sample
    // could be swapped in at once.
    ASSERT_TRUE(guard.TryEnterAudio());
    bool loaded = false;
    std::thread loader([&] { loaded = slot.Load(Path("next.wav").c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The block still sees the old sample whole.
    EXPECT_EQ(slot.Data[0], previous);
    EXPECT_EQ(slot.NumChannels, 2);
    guard.LeaveAudio();
    // Joining comes before the reads below, since the loader thread writes both loaded and the
    // slot.
    loader.join();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(slot.NumChannels, 1);
    EXPECT_EQ(slot.Data[0][0], 0.25f);
    EXPECT_EQ(slot.Data[1], nullptr);
}
