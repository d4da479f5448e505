// What the program writes: audio in each container and sample format, the picture, the summary.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "host/audio_file_writer.h"
#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

struct FormatCase {
    const char* file;
    const char* depth;  // null: the default
    int container;
    int samples;
    double tolerance;
};

class OutputFormats : public testing::TestWithParam<FormatCase> {};

}  // namespace

TEST_P(OutputFormats, HoldTheSignalInTheirFormat)
{
    const FormatCase& c = GetParam();
    std::vector<std::string> arguments{"--plugin", kProbe,     "--set",     "Through=1",
                                       "--input",  "sine:441", "--seconds", "0.1"};
    if (c.depth) {
        arguments.insert(arguments.end(), {"--depth", c.depth});
    }
    const Audio audio = RenderAudio(c.file, arguments);
    EXPECT_EQ(audio.format & SF_FORMAT_TYPEMASK, c.container);
    EXPECT_EQ(audio.format & SF_FORMAT_SUBMASK, c.samples);
    EXPECT_EQ(audio.channels, 2);
    ASSERT_EQ(audio.left.size(), 4410u);
    for (size_t i = 0; i < audio.left.size(); ++i) {
        const double expected = 0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * static_cast<double>(i) / 44100.0);
        ASSERT_NEAR(audio.left[i], expected, c.tolerance) << "frame " << i;
        ASSERT_EQ(audio.left[i], audio.right[i]) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OutputFormats,
    testing::Values(FormatCase{"float.wav", nullptr, SF_FORMAT_WAV, SF_FORMAT_FLOAT, 1e-6},
                    FormatCase{"pcm16.wav", "16", SF_FORMAT_WAV, SF_FORMAT_PCM_16, 1.0 / 32768},
                    FormatCase{"pcm24.wav", "24", SF_FORMAT_WAV, SF_FORMAT_PCM_24, 1.0 / 8388608 * 2},
                    FormatCase{"default.flac", nullptr, SF_FORMAT_FLAC, SF_FORMAT_PCM_24, 1.0 / 8388608 * 2},
                    FormatCase{"pcm16.flac", "16", SF_FORMAT_FLAC, SF_FORMAT_PCM_16, 1.0 / 32768},
                    FormatCase{"float.aiff", "float", SF_FORMAT_AIFF, SF_FORMAT_FLOAT, 1e-6},
                    FormatCase{"pcm16.aif", "16", SF_FORMAT_AIFF, SF_FORMAT_PCM_16, 1.0 / 32768}),
    [](const testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.file;
        name[name.find('.')] = '_';
        return name;
    });

TEST(RenderOutput, SummaryGivesLengthPeakAndRms)
{
    const RunResult run = RunRender(
        {"--plugin", kProbe, "--set", "Through=1", "--input", "sine:441", "--seconds", "1.5", Scratch("a.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("a.wav: 1.500 s, 44100 Hz, stereo, 32-bit float"), std::string::npos) << run.output;
    // A half-scale sine: peak -6.02 dBFS, RMS 3.01 dB lower.
    EXPECT_NE(run.output.find("peak -6.02 dBFS, RMS -9.03 dBFS"), std::string::npos) << run.output;
    const RunResult quiet = RunRender({"--quiet", "--seconds", "0.1", Scratch("b.wav")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.output, "");
}

TEST(RenderOutput, TimingSaysWhatThePluginTookOfTheWhole)
{
    const RunResult run = RunRender({"--quiet", "--timing", "--seconds", "2", Scratch("a.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    double inside = -1.0, all = -1.0;
    ASSERT_EQ(std::sscanf(run.output.c_str(), "timing: %lf s inside the plug-in, %lf s since the program started\n",
                          &inside, &all),
              2)
        << run.output;
    EXPECT_GT(inside, 0.0);
    EXPECT_LT(inside, all);
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

TEST(RenderOutput, PictureShowsThePatternRowsOnlyForTolvane)
{
    const auto size = [](const std::string& path) {
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        const std::pair<int, int> result{cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
        const bool ok = cairo_surface_status(image) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(image);
        return ok ? result : std::pair<int, int>{0, 0};
    };
    const std::string tolvane = Scratch("tolvane.png");
    const std::string probe = Scratch("probe.png");
    ASSERT_EQ(
        RunRender({"--quiet", "--input", "white", "--seconds", "2", "--plot", tolvane, Scratch("t.wav")}).exitCode, 0);
    ASSERT_EQ(RunRender({"--quiet", "--plugin", kProbe, "--seconds", "2", "--plot", probe, Scratch("p.wav")}).exitCode,
              0);
    const auto [tolvaneWidth, tolvaneHeight] = size(tolvane);
    const auto [probeWidth, probeHeight] = size(probe);
    EXPECT_EQ(tolvaneWidth, 1600);
    EXPECT_EQ(probeWidth, 1600);
    EXPECT_GT(tolvaneHeight, probeHeight + 100) << "four step rows below the waveforms";
    EXPECT_GT(probeHeight, 400);
}

TEST(RenderOutput, ScreenshotsShowTheEditorAtEitherSizeWithoutChangingTheState)
{
    const auto size = [](const std::string& path) {
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        const std::pair<int, int> result{cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
        cairo_surface_destroy(image);
        return result;
    };
    const std::string small = Scratch("small.png");
    const std::string large = Scratch("large.png");
    const RunResult alone = RunRender({"--preset", "0", "--screenshot", small});
    ASSERT_EQ(alone.exitCode, 0) << alone.output;
    EXPECT_NE(alone.output.find("small.png: the editor window (small)"), std::string::npos) << alone.output;
    EXPECT_EQ(size(small), (std::pair<int, int>{620, 468}));
    // With a render: the picture, then the audio, and the saved state keeps the small window.
    const std::string state = Scratch("after.fxp");
    ASSERT_EQ(RunRender({"--quiet", "--screenshot", large, "--large", "--seconds", "0.1", "--save-state", state,
                         Scratch("a.wav")})
                  .exitCode,
              0);
    EXPECT_EQ(size(large), (std::pair<int, int>{780, 588}));
    const auto bytes = FileBytes(state);
    // WindowSize sits at 22932 in the state, after the 60-byte program file header.
    ASSERT_GT(bytes.size(), 60u + 22936u);
    EXPECT_EQ(bytes[60 + 22932], 0);
}

// Blocks rendered where the writer places them and blocks copied in, of sizes that straddle its
// parts, cut them short or are longer than one, come out in order and whole, also once the ring
// has come round several times and when the last part is not full.
TEST(RenderOutput, TheWriterKeepsPlacedAndCopiedBlocksInOrder)
{
    const std::string path = Scratch("placed.wav");
    AudioFileWriter writer;
    std::string error;
    writer.Open(path, 44100, SampleDepth::Float);
    const auto value = [](long long frame, int channel) {
        return static_cast<float>(frame % 65521) * (channel ? -1.0f : 1.0f);
    };
    constexpr int part = static_cast<int>(AudioFileWriter::kPartFrames);
    const int sizes[] = {1, 512, part - 1, part, 3, 4096, 4096, part + 1, 700, 3 * part, part / 2, part, 1};
    long long frame = 0;
    std::vector<float> own[2];
    // Whole rounds of the sizes, until the ring has come round three times.
    for (size_t b = 0; frame <= 3LL * AudioFileWriter::kParts * part || b % std::size(sizes) != 0; ++b) {
        const int size = sizes[b % std::size(sizes)];
        float* channels[2];
        for (int c = 0; c < 2; ++c) {
            own[c].assign(static_cast<size_t>(size), 0.0f);
            channels[c] = own[c].data();
        }
        if (b % 3 != 2) {  // every third copied in; a block longer than a part is copied too
            writer.Place(size, channels[0], channels[1]);
        }
        EXPECT_EQ(channels[0] == own[0].data(), b % 3 == 2 || size > part) << "block " << b;
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < size; ++i) {
                channels[c][i] = value(frame + i, c);
            }
        }
        ASSERT_TRUE(writer.Write(channels[0], channels[1], size, error)) << error;
        frame += size;
    }
    ASSERT_TRUE(writer.Close(error)) << error;
    ASSERT_TRUE(writer.Output().Replace());
    Audio audio;
    ASSERT_TRUE(ReadAudio(path, audio));
    ASSERT_EQ(static_cast<long long>(audio.left.size()), frame);
    for (long long i = 0; i < frame; ++i) {
        ASSERT_EQ(audio.left[static_cast<size_t>(i)], value(i, 0)) << i;
        ASSERT_EQ(audio.right[static_cast<size_t>(i)], value(i, 1)) << i;
    }

    // Closing released the ring; the next file gets one again.
    const std::string next = Scratch("placed-next.wav");
    writer.Open(next, 44100, SampleDepth::Float);
    float* channels[2] = {};
    writer.Place(part, channels[0], channels[1]);
    ASSERT_NE(channels[0], nullptr);
    for (int i = 0; i < part; ++i) {
        channels[0][i] = value(i, 0);
        channels[1][i] = value(i, 1);
    }
    ASSERT_TRUE(writer.Write(channels[0], channels[1], part, error)) << error;
    ASSERT_TRUE(writer.Close(error)) << error;
    ASSERT_TRUE(writer.Output().Replace());
    Audio again;
    ASSERT_TRUE(ReadAudio(next, again));
    ASSERT_EQ(again.left.size(), static_cast<size_t>(part));
    EXPECT_EQ(again.right.back(), value(part - 1, 1));
}

TEST(RenderOutput, ReadmeDocumentsEveryOptionOfTheHelp)
{
    const RunResult help = RunRender({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::string readme = [] {
        const auto bytes = FileBytes(std::string(TOLVANE_SOURCE_DIR) + "/README.md");
        return std::string(bytes.begin(), bytes.end());
    }();
    int options = 0;
    for (size_t at = help.output.find("  --"); at != std::string::npos; at = help.output.find("  --", at + 1)) {
        const size_t end = help.output.find_first_of(" =\n", at + 2);
        const std::string option = help.output.substr(at + 2, end - at - 2);
        EXPECT_NE(readme.find("`" + option), std::string::npos) << option << " is not in the README";
        ++options;
    }
    EXPECT_GE(options, 22);
}
