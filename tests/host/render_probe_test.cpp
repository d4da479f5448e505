// The host's role, seen from a probe plug-in that echoes MIDI timing and the transport.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "host/render.h"
#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

void AppendBigEndian(std::vector<unsigned char>& bytes, uint32_t value, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

std::vector<unsigned char> Track(const std::vector<unsigned char>& events)
{
    std::vector<unsigned char> track{'M', 'T', 'r', 'k'};
    AppendBigEndian(track, static_cast<uint32_t>(events.size()), 4);
    track.insert(track.end(), events.begin(), events.end());
    return track;
}

// A type 1 file at 480 ticks per quarter: a tempo track that doubles the tempo after two beats,
// and a track whose control changes fall at 0.5 s and 1.25 s, among a note, a system-exclusive
// message and a running status.
std::string WriteTempoMapFile()
{
    std::vector<unsigned char> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
    const auto tempo = Track({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 120 BPM
                              0x87, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,  // tick 960: 240 BPM
                              0x00, 0xFF, 0x2F, 0x00});
    const auto controls = Track({0x00, 0x90, 0x3C, 0x64,        // a note, which is sent but changes nothing here
                                 0x00, 0xF0, 0x02, 0x7E, 0xF7,  // system-exclusive, skipped
                                 0x83, 0x60, 0xB0, 0x07, 0x7F,  // tick 480 = 0.5 s
                                 0x87, 0x40, 0x07, 0x40,        // tick 1440 = 1 s + 0.25 s, running status
                                 0x00, 0xFF, 0x2F, 0x00});
    file.insert(file.end(), tempo.begin(), tempo.end());
    file.insert(file.end(), controls.begin(), controls.end());
    const std::string path = Scratch("controls.mid");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<long>(file.size()));
    return path;
}

struct BlockCase {
    const char* block;
    int rate;
};

class ProbeBlocks : public testing::TestWithParam<BlockCase> {};

}  // namespace

TEST_P(ProbeBlocks, ControlChangesArriveAtTheirSampleAndTheTransportRunsOn)
{
    const BlockCase c = GetParam();
    const Audio audio =
        RenderAudio("probe.wav", {"--plugin", kProbe, "--midi", WriteTempoMapFile(), "--block", c.block, "--rate",
                                  std::to_string(c.rate), "--bpm", "90", "--start-beat", "3.5", "--seconds", "1.5"});
    ASSERT_EQ(audio.left.size(), static_cast<size_t>(1.5 * c.rate));
    const size_t first = static_cast<size_t>(0.5 * c.rate);
    const size_t second = static_cast<size_t>(1.25 * c.rate);
    for (size_t i = 0; i < audio.left.size(); ++i) {
        const float expected = i < first ? 0.0f : i < second ? 1.0f : 64.0f / 127.0f;
        ASSERT_EQ(audio.left[i], expected) << "frame " << i;
        ASSERT_NEAR(audio.right[i], 3.5 + i * 1.5 / c.rate, 1e-5) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ProbeBlocks,
                         testing::Values(BlockCase{"512", 44100}, BlockCase{"1", 44100}, BlockCase{"random", 44100},
                                         BlockCase{"4096", 48000}, BlockCase{"1000", 96000},
                                         BlockCase{"random", 96000}),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                             return std::string(info.param.block) + "_at_" + std::to_string(info.param.rate);
                         });

TEST(RenderProbe, WithoutTimeTheHostAnswersNothing)
{
    const Audio audio = RenderAudio("probe.wav", {"--plugin", kProbe, "--no-time", "--seconds", "0.1"});
    ASSERT_FALSE(audio.right.empty());
    for (float value : audio.right) {
        ASSERT_EQ(value, -1.0f);
    }
}

TEST(RenderProbe, ParameterListStateIsSavedAndRestored)
{
    const std::string state = Scratch("probe.fxp");
    const Audio set = RenderAudio(
        "set.wav", {"--plugin", kProbe, "--set", "offset = 0.25", "--save-state", state, "--seconds", "0.01"});
    const auto bytes = FileBytes(state);
    ASSERT_EQ(bytes.size(), 56u + 4u * 3) << "the header and the probe's three parameters";
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "FxCk");
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 20), "Prbe");
    const Audio restored = RenderAudio("restored.wav", {"--plugin", kProbe, "--state", state, "--seconds", "0.01"});
    const Audio byIndex = RenderAudio("index.wav", {"--plugin", kProbe, "--set", "0=0.25", "--seconds", "0.01"});
    for (const Audio* audio : {&set, &restored, &byIndex}) {
        ASSERT_FALSE(audio->left.empty());
        EXPECT_EQ(audio->left.front(), 0.25f);
        EXPECT_EQ(audio->left.back(), 0.25f);
    }
}

TEST(RenderProbe, TheTransportLocatesAndLoopsOnBlockStarts)
{
    // 120 BPM at 8 kHz: 4000 frames a beat. A locate to beat 0.5 at frame 2000, then a loop
    // from beat 2 back to beat 1, after stopped blocks that are not written.
    for (const char* block : {"512", "random", "1"}) {
        const Audio audio = RenderAudio("probe.wav", {"--plugin", kProbe, "--rate", "8000", "--bpm", "120", "--block",
                                                      block, "--seconds", "3", "--stopped-blocks", "3", "--locate",
                                                      "0.5@0.25", "--loop", "1:2"});
        ASSERT_EQ(audio.right.size(), 24000u) << block;
        for (size_t i = 0; i < audio.right.size(); ++i) {
            double beat = i < 2000 ? i / 4000.0 : 0.5 + (i - 2000.0) / 4000.0;
            while (beat >= 2.0) {
                beat -= 1.0;
            }
            ASSERT_NEAR(audio.right[i], beat, 1e-5) << "frame " << i << ", --block " << block;
        }
    }
}

// The render puts a plug-in's heard channels where the sink gathers them, and a plug-in without
// outputs is heard as silence, never as what that place held before.
TEST(RenderProbe, BlocksAreRenderedInPlaceExceptForAPluginWithoutOutputs)
{
    for (const int outputs : {2, 0}) {
        SCOPED_TRACE(outputs);
        PluginHost host;
        std::string error;
        auto plugin = LoadedPlugin::Load(kProbe, host, error);
        ASSERT_TRUE(plugin) << error;
        plugin->Effect()->numOutputs = outputs;
        plugin->Prepare(44100, 512);
        plugin->Resume();
        InputSignal input;
        ASSERT_TRUE(input.Open(InputSpec{}, 44100, 1, error)) << error;
        RenderJob job;
        job.frames = 3000;
        job.transport.sampleRate = 44100;
        std::vector<float> place[2] = {std::vector<float>(512, 7.0f), std::vector<float>(512, 7.0f)};
        int placed = 0;
        int inPlace = 0;
        int stale = 0;
        ProgressBar progress(job.frames, false);
        ASSERT_TRUE(RenderBlocks(
            *plugin, host, input, job,
            [&](const float* left, const float* right, int frames) {
                inPlace += left == place[0].data() && right == place[1].data();
                stale += static_cast<int>(std::count(left, left + frames, 7.0f) +
                                          std::count(right, right + frames, 7.0f));
                return true;
            },
            progress,
            [&](int, float*& left, float*& right) {
                ++placed;
                left = place[0].data();
                right = place[1].data();
            }));
        EXPECT_EQ(placed, outputs ? 6 : 0);
        EXPECT_EQ(inPlace, outputs ? 6 : 0);
        EXPECT_EQ(stale, 0);
    }
}
