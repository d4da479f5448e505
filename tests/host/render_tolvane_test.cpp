// Tolvane rendered by the real program: inputs at each rate, block sizes, start states, MIDI and
// host sync. Tests that need the sound engine, parameters, state chunks or the factory pattern
// files skip, saying so, while those are missing from the build.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

// Offsets in the 100000-byte state chunk, which follows a 60-byte program file header.
constexpr size_t kChunkStart = 60;
// One byte, 1 for on; the tempo after it is a 4-byte float.
constexpr size_t kHostSync = kChunkStart + 17692;
constexpr size_t kBpm = kChunkStart + 17696;
constexpr size_t kSounds = kChunkStart + 17700;
// Four sound records of this size fill the chunk from 17700 up to 22724, where the MIDI map
// starts: 17700 + 4 * 1256.
constexpr size_t kSoundSize = 1256;
// Offset within one sound's record, so the last of the four has its mute byte at kSounds + 3 *
// 1256 + 53.
constexpr size_t kMute = 53;
constexpr size_t kMidiChannel = kChunkStart + 22724 + 4;
// The last 4 skips one int: dry/wet is parameter 1, after parameter 0.
constexpr size_t kDryWetControl = kChunkStart + 22724 + 8 + 4;
constexpr size_t kDryWet = kChunkStart + 22940;

// The engine mixes drums when the dry/wet parameter asks for them all: noise then no longer
// comes straight through.
bool EngineRenders()
{
    // Both runs get the same noise and differ in parameter 1 alone, so equal samples mean that the
    // parameter has no effect yet.
    const Audio wet = RenderAudio("probe-wet.wav", {"--input", "white", "--set", "1=1", "--seconds", "0.2"});
    const Audio dry = RenderAudio("probe-dry.wav", {"--input", "white", "--set", "1=0", "--seconds", "0.2"});
    return wet.left != dry.left;
}

bool ChunksLoad(const std::string& state)
{
    return RunRender({"--quiet", "--state", state, "--seconds", "0.01", Scratch("probe-state.wav")}).exitCode == 0;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // program is run on it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

void PutInt(std::vector<unsigned char>& bytes, size_t offset, int32_t value)
{
    // The integer goes in with the machine's own byte order, unlike the sizes in the program file
    // header, which are big-endian. memcpy also allows for offsets that are not aligned.
    std::memcpy(&bytes[offset], &value, sizeof value);
}

// Where two renders first differ, or "" when they are the same samples.
std::string Difference(const Audio& a, const Audio& b)
{
    // ReadAudio fills both sides to the same length, so checking the left is enough to index the
    // right.
    if (a.left.size() != b.left.size()) {
        return "lengths differ";
    }
    for (size_t i = 0; i < a.left.size(); ++i) {
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) {
            return "frame " + std::to_string(i) + " differs";
        }
    }
    return "";
}

// A factory pattern's state with host sync switched on or off.
std::string PresetState(int index, bool hostSync)
{
    const std::string name = "pattern" + std::to_string(index) + (hostSync ? "-synced" : "-free");
    const std::string saved = Scratch(name + "-saved.fxp");
    RenderAudio(name + ".wav", {"--preset", std::to_string(index), "--seconds", "0.01", "--save-state", saved});
    std::vector<unsigned char> bytes = FileBytes(saved);
    EXPECT_EQ(bytes.size(), 100060u);
    // The check above does not stop the function; the resize keeps the byte written next inside
    // the vector even when the file was short or unread.
    bytes.resize(100060);
    bytes[kHostSync] = hostSync ? 1 : 0;
    const std::string state = Scratch(name + ".fxp");
    WriteBytes(state, bytes);
    return state;
}

// Factory pattern 0's state with host sync switched on, so that its steps follow the transport.
std::string HostSyncedPatternZero()
{
    return PresetState(0, true);
}

struct BlockCase {
    int pattern;
    int rate;
    const char* seconds;
};

}  // namespace

class TolvaneBlocks : public testing::TestWithParam<BlockCase> {};

// The same samples at every block size, free-running at the pattern's tempo and following the
// transport; at 120 BPM and 44.1 kHz every other step starts exactly on a sample.
TEST_P(TolvaneBlocks, BlockSizesGiveTheSameSamples)
{
    if (!FactoryPatternsPresent()) {
        GTEST_SKIP() << "needs the factory pattern files";
    }
    const BlockCase c = GetParam();
    for (bool hostSync : {false, true}) {
        const std::string state = PresetState(c.pattern, hostSync);
        // The file name depends on the block size alone, so later renders overwrite earlier ones;
        // the samples to compare are already in memory by then.
        const auto render = [&](const char* block, const char* seconds, const char* startBeat = "0") {
            return RenderAudio(std::string("block-") + block + ".wav",
                               {"--state", state, "--input", "white", "--rate", std::to_string(c.rate), "--block",
                                block, "--seconds", seconds, "--start-beat", startBeat, "--bpm", "120"});
        };
        const std::string what = std::string(hostSync ? "host sync" : "free-running") + ", --block ";
        const Audio reference = render("512", c.seconds);
        EXPECT_GT(Rms(reference.left), 1e-3) << what << "512 plays drums";
        // Steps fall at varied places in these blocks. A step at 120 BPM lasts 0.125 s, or 5512.5
        // samples at 44.1 kHz, so the third starts at sample 11025: the last sample of a 37-sample
        // block (298 * 37 = 11026), but 785 samples into a 1024-sample one.
        for (const char* block : {"1", "37", "64", "1024", "4096", "random"}) {
            EXPECT_EQ(Difference(render(block, c.seconds), reference), "") << what << block;
        }
        // Beat 0.25 is one step in. A free-running pattern takes its steps from its own tempo, so
        // this is asked of host sync alone.
        if (hostSync) {
            // The comparison tells a transport one step late from the right one.
            EXPECT_NE(Difference(render("512", c.seconds, "0.25"), reference), "") << "a step late passed as the same";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patterns, TolvaneBlocks,
                         testing::Values(BlockCase{0, 44100, "5"}, BlockCase{5, 44100, "5"},
                                         BlockCase{15, 44100, "5"}, BlockCase{0, 48000, "3"},
                                         BlockCase{0, 96000, "3"}),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                             // The rate is part of the name because pattern 0 occurs at three
                             // rates and gtest wants unique names. The first case is called
                             // pattern0_at_44100.
                             return "pattern" + std::to_string(info.param.pattern) + "_at_" +
                                    std::to_string(info.param.rate);
                         });

// As a DAW exports: blocks with the transport stopped at 0, then playing from there. The
// downbeat plays at sample 0, as in a render that starts playing at once.
TEST(TolvaneRender, StoppedBlocksBeforeTheStartChangeNothing)
{
    if (!FactoryPatternsPresent()) {
        GTEST_SKIP() << "needs the factory pattern files";
    }
    const std::string state = PresetState(0, true);
    const Audio direct = RenderAudio("direct.wav", {"--state", state, "--seconds", "2"});
    const Audio stopped = RenderAudio("stopped.wav", {"--state", state, "--seconds", "2", "--stopped-blocks", "8"});
    EXPECT_EQ(Difference(stopped, direct), "");
    float peak = 0.0f;
    // 60 ms at 44.1 kHz is 2646 frames. Multiplying first keeps this exact: 441 / 10 alone would
    // truncate to 44 and give 2640.
    for (size_t i = 0; i < 60 * 441 / 10; ++i) {
        peak = std::max(peak, std::fabs(stopped.left[i]));
    }
    EXPECT_GT(peak, 0.3f) << "no downbeat in the first 60 ms";
}

TEST(TolvaneRender, InfoListsAllFiftyParameters)
{
    const RunResult run = RunRender({"--info"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t begin = run.output.find("parameters (index");
    const size_t end = run.output.find("factory patterns:");
    // Both must be found before substr uses them, since a start of npos makes it throw.
    ASSERT_NE(begin, std::string::npos) << run.output;
    ASSERT_NE(end, std::string::npos) << run.output;
    const std::string table = run.output.substr(begin, end - begin);
    // One heading line and 50 rows; indexes start at 0, so the last row is 49.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 51) << table;
    EXPECT_NE(table.find("\n   49  "), std::string::npos) << table;
    const std::string patterns = run.output.substr(end);
    EXPECT_EQ(std::count(patterns.begin(), patterns.end(), '\n'), 17) << patterns;
    EXPECT_NE(patterns.find(" 15  Gliss Bliss.fxp"), std::string::npos) << patterns;
}

TEST(TolvaneRender, InfoNamesTheParameters)
{
    const RunResult run = RunRender({"--info"});
    if (run.output.find("dry<->wet") == std::string::npos) {
        GTEST_SKIP() << "needs the parameters' names";
    }
    // Each begins with a newline so that the index is matched at the start of its row.
    for (const char* line : {"\n    0  Input Lvl", "\n    1  dry<->wet", "\n    5  Pattern", "\n    6  Snd1 Level",
                             "\n   13  Snd1 Oscillator", "\n   49  Snd4 Compress."}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

TEST(TolvaneRender, PresetsAreFoundByIndexFileAndPatternName)
{
    if (!FactoryPatternsPresent()) {
        GTEST_SKIP() << "needs the factory pattern files";
    }
    const RunResult list = RunRender({"--list-presets"});
    ASSERT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.output.find("missing"), std::string::npos) << list.output;
    EXPECT_EQ(std::count(list.output.begin(), list.output.end(), '\n'), 16) << list.output;
    // The pattern's name starts 26 characters after the start of the file name, so Snappy.fxp, 10
    // characters long, is followed by 16 more before it. The first newline in the output ends the
    // name, which requires pattern 0 to be on the first line.
    const size_t nameStart = list.output.find("Snappy.fxp") + 26;
    const std::string patternName = list.output.substr(nameStart, list.output.find('\n') - nameStart);
    const Audio byIndex = RenderAudio("index.wav", {"--preset", "0", "--seconds", "2"});
    const Audio byFile = RenderAudio("file.wav", {"--preset", "snappy", "--seconds", "2"});
    const Audio byName = RenderAudio("name.wav", {"--preset", patternName, "--seconds", "2"});
    EXPECT_EQ(byIndex.left, byFile.left);
    EXPECT_EQ(byIndex.left, byName.left);
    // The equalities above hold for silence too, so only a working engine is asked for drums and
    // for a second pattern that sounds different.
    if (EngineRenders()) {
        EXPECT_GT(Rms(byIndex.left), 1e-3) << "factory pattern 0 plays drums over silence";
        const Audio other = RenderAudio("other.wav", {"--preset", "Think", "--seconds", "2"});
        EXPECT_NE(other.left, byIndex.left);
    }
}

TEST(TolvaneRender, SavedStateReproducesTheSameAudio)
{
    std::vector<std::string> start{"--set", "5=0.1", "--set", "3=1"};
    if (FactoryPatternsPresent()) {
        start.insert(start.begin(), {"--preset", "0"});
    }
    const std::string state = Scratch("saved.fxp");
    std::vector<std::string> save = start;
    save.insert(save.end(), {"--seconds", "0.01", "--save-state", state});
    RenderAudio("save.wav", save);
    const auto bytes = FileBytes(state);
    // 60 bytes of header and 100000 of chunk. The iterators below rely on this length.
    ASSERT_EQ(bytes.size(), 100060u);
    // The VST program file layout: a magic word at 0, the kind at 8 (FPCh means that a chunk
    // follows), the plug-in's ID at 16 and the chunk's size at 56, big-endian. 0x000186A0 is
    // 100000.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FPCh");
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "Tlvn");
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 56, bytes.begin() + 60),
              (std::vector<unsigned char>{0, 1, 0x86, 0xA0}));
    // Asked this late so that the header is checked even where the chunk cannot be loaded.
    if (!ChunksLoad(state)) {
        GTEST_SKIP() << "needs state chunks that the plug-in loads";
    }
    std::vector<std::string> direct = start;
    direct.insert(direct.end(), {"--input", "pink", "--seconds", "4"});
    const Audio expected = RenderAudio("direct.wav", direct);
    const Audio restored = RenderAudio("restored.wav", {"--state", state, "--input", "pink", "--seconds", "4"});
    EXPECT_EQ(restored.left, expected.left);
    EXPECT_EQ(restored.right, expected.right);
}

TEST(TolvaneRender, HostSyncFollowsTheTransportAndNoTimeTurnsItOff)
{
    if (!FactoryPatternsPresent()) {
        GTEST_SKIP() << "needs the factory pattern files";
    }
    const std::string state = HostSyncedPatternZero();
    const std::string synced = Scratch("synced.fxp");
    const std::string unsynced = Scratch("unsynced.fxp");
    // 97 is not the host's default 120, so finding it in the saved state shows that it came from
    // this transport.
    RenderAudio("synced.wav", {"--state", state, "--bpm", "97", "--seconds", "0.5", "--save-state", synced});
    RenderAudio("unsynced.wav",
                {"--state", state, "--bpm", "97", "--no-time", "--seconds", "0.5", "--save-state", unsynced});
    const auto syncedBytes = FileBytes(synced);
    const auto unsyncedBytes = FileBytes(unsynced);
    ASSERT_EQ(syncedBytes.size(), 100060u);
    ASSERT_EQ(unsyncedBytes.size(), 100060u);
    float bpm = 0;
    std::memcpy(&bpm, &syncedBytes[kBpm], sizeof bpm);
    EXPECT_EQ(syncedBytes[kHostSync], 1);
    EXPECT_EQ(bpm, 97.0f) << "the plug-in took the transport's tempo";
    // With no time information the plug-in is to clear the switch itself, although the state it
    // loaded had it set.
    EXPECT_EQ(unsyncedBytes[kHostSync], 0);
    float ownBpm = 0;
    std::memcpy(&ownBpm, &FileBytes(state)[kBpm], sizeof ownBpm);
    std::memcpy(&bpm, &unsyncedBytes[kBpm], sizeof bpm);
    EXPECT_EQ(bpm, ownBpm) << "without time information the pattern keeps its own tempo";
}

TEST(TolvaneRender, MidiControlChangeActsAtItsSample)
{
    // A state whose map listens on channel 1 and lets control 7 drive dry/wet, fully wet, every
    // sound muted: silence until the control turns the mix dry and the input comes through.
    const std::string saved = Scratch("saved.fxp");
    RenderAudio("save.wav", {"--seconds", "0.01", "--save-state", saved});
    std::vector<unsigned char> bytes = FileBytes(saved);
    ASSERT_EQ(bytes.size(), 100060u);
    // Channels count from 0 in the map, so this is channel 1.
    PutInt(bytes, kMidiChannel, 0);
    // Stored as the control number plus one: 8 is control 7.
    PutInt(bytes, kDryWetControl, 8);
    const float wet = 1.0f;
    std::memcpy(&bytes[kDryWet], &wet, sizeof wet);
    // Muting the sounds keeps the wet side silent, so anything heard is the input.
    for (size_t sound = 0; sound < 4; ++sound) {
        bytes[kSounds + sound * kSoundSize + kMute] = 1;
    }
    const std::string state = Scratch("mapped.fxp");
    WriteBytes(state, bytes);
    if (!ChunksLoad(state) || !EngineRenders()) {
        GTEST_SKIP() << "needs state chunks, the sound engine and MIDI automation";
    }
    // Control 7 to 0 on channel 1 at tick 480 of 480 per quarter, at the default 120 BPM: 0.5 s.
    const std::vector<unsigned char> midi{'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,   0, 0,
                                          1,    0x01, 0xE0, 'M',  'T',  'r',  'k',  0,    0,   0, 9,
                                          0x83, 0x60, 0xB0, 0x07, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    const std::string midiPath = Scratch("dry.mid");
    WriteBytes(midiPath, midi);
    for (const char* rate : {"44100", "48000"}) {
        for (const char* block : {"512", "random"}) {
            const Audio audio = RenderAudio("midi.wav", {"--state", state, "--midi", midiPath, "--input", "sine:1000",
                                                         "--rate", rate, "--block", block, "--seconds", "1"});
            // Half a second in frames, 22050 or 24000. With blocks of 512 the first falls 34
            // frames past the 43 blocks before it, so the change has to act inside a block, not at
            // its edge.
            const size_t at = static_cast<size_t>(std::stoi(rate) / 2);
            ASSERT_EQ(audio.left.size(), 2 * at);
            for (size_t i = 0; i < audio.left.size(); ++i) {
                const double input =
                    0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / std::stoi(rate));
                // Once dry, the output must be the host's sine itself, of amplitude 0.5 and
                // counted from frame 0, with no fade at the switch. The tolerance covers float
                // rounding.
                ASSERT_NEAR(audio.left[i], i < at ? 0.0 : input, 1e-6)
                    << "frame " << i << " at " << rate << ", block " << block;
            }
        }
    }
}

TEST(TolvaneRender, LegacyStateFileIsTakenAndSavedInTheCurrentLayout)
{
    // A program file from the older version holds a 5760-byte state; the plug-in upgrades it.
    std::vector<unsigned char> bytes{'C', 'c', 'n', 'K', 0, 0, 0x16, 0xB4, 'F', 'P', 'C', 'h', 0,   0,   0,  1,
                                     'T', 'l', 'v', 'n', 0, 0, 0,    1,    0,   0,   0,   50,  'O', 'l', 'd'};
    bytes.resize(56, 0);
    // The chunk's size, big-endian: 0x1680 is 5760. The size near the start, 0x16B4 or 5812,
    // leaves out the first 8 bytes: 60 + 5760 - 8.
    bytes.insert(bytes.end(), {0, 0, 0x16, 0x80});
    bytes.resize(60 + 5760, 0);
    const std::string legacy = Scratch("legacy.fxp");
    WriteBytes(legacy, bytes);
    const std::string saved = Scratch("upgraded.fxp");
    RenderAudio("legacy.wav", {"--state", legacy, "--seconds", "0.1", "--save-state", saved});
    EXPECT_EQ(FileBytes(saved).size(), 100060u);
}

// The drawing libraries come only with the editor's window: the loader's own report lists every
// library the process loads.
TEST(TolvaneRender, OnlyTheEditorsWindowLoadsTheDrawingLibraries)
{
    // glibc's loader writes such lines to stderr, which RunCommand stores along with stdout.
    const auto loads = [](const std::string& library, const RunResult& run) {
        return run.output.find("file=" + library) != std::string::npos;
    };
    // env sets the variable for the child alone, as RunCommand passes on the test's own
    // environment.
    const RunResult render = RunCommand({"env", "LD_DEBUG=files", kProgram, "--quiet", "--preset", "0", "--seconds",
                                         "0.2", Scratch("render.wav")});
    ASSERT_EQ(render.exitCode, 0) << render.output;
    // Shows that the report works; without it the absent names below would prove nothing.
    EXPECT_TRUE(loads("libsndfile.so.1", render));
    for (const char* library : {"libcairo.so.2", "libX11.so.6", "libfontconfig.so.1"}) {
        EXPECT_FALSE(loads(library, render)) << library;
    }
    const RunResult picture =
        RunCommand({"env", "LD_DEBUG=files", kProgram, "--quiet", "--screenshot", Scratch("editor.png")});
    ASSERT_EQ(picture.exitCode, 0) << picture.output;
    for (const char* library : {"libcairo.so.2", "libX11.so.6", "libfontconfig.so.1"}) {
        EXPECT_TRUE(loads(library, picture)) << library;
    }
}
