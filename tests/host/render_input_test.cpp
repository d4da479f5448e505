// The inputs the host generates or reads, as a plug-in receives them, at each rate.
#include <cmath>
#include <numbers>

#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

// An input kind ("file" stands for a mono 22050 Hz file written by the test) and a rate.
class InputKinds : public testing::TestWithParam<std::tuple<const char*, int>> {};

// A mono 22050 Hz file holding a 1 kHz sine at half scale.
std::string WriteSineFile()
{
    const std::string path = Scratch("sine22050.wav");
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / 22050.0));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

}  // namespace

TEST_P(InputKinds, ReachThePluginAtTheRenderRate)
{
    const auto [kindName, rate] = GetParam();
    const std::string kind = kindName;
    const std::string input = kind == "file" ? WriteSineFile() : kind;
    const Audio audio = RenderAudio("in.wav", {"--plugin", kProbe, "--set", "Through=1", "--input", input, "--rate",
                                               std::to_string(rate), "--seconds", "0.5"});
    ASSERT_EQ(audio.rate, rate);
    ASSERT_EQ(audio.left.size(), static_cast<size_t>(rate / 2));
    EXPECT_EQ(audio.left, audio.right) << "the same signal on both channels";
    const std::vector<float>& x = audio.left;
    if (kind == "silence") {
        EXPECT_EQ(Rms(x), 0.0);
    } else if (kind == "white") {
        EXPECT_NEAR(Rms(x), 0.5 / std::sqrt(3.0), 0.01);
    } else if (kind == "pink") {
        // Most of its energy is low: successive samples differ far less than white noise's, whose
        // mean step is 1.15 times its RMS.
        double step = 0;
        for (size_t i = 1; i < x.size(); ++i) {
            step += std::fabs(x[i] - x[i - 1]);
        }
        EXPECT_GT(Rms(x), 0.02);
        EXPECT_LT(step / static_cast<double>(x.size()), 0.7 * Rms(x));
    } else if (kind == "sine:1000") {
        for (size_t i = 0; i < x.size(); ++i) {
            ASSERT_NEAR(x[i], 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i) / rate), 1e-6);
        }
    } else if (kind == "clicks:120") {
        for (size_t i = 0; i < x.size(); ++i) {
            ASSERT_EQ(x[i], i % static_cast<size_t>(rate / 2) == 0 ? 1.0f : 0.0f) << "frame " << i;
        }
    } else {
        // The 22050 Hz file at the render's rate: still 1 kHz at half scale.
        int crossings = 0;
        for (size_t i = 1; i < x.size(); ++i) {
            crossings += (x[i - 1] < 0) != (x[i] < 0);
        }
        EXPECT_NEAR(crossings, 1000, 3);
        EXPECT_NEAR(Rms(std::vector<float>(x.begin() + 100, x.end() - 100)), 0.5 / std::sqrt(2.0), 0.01);
    }
}

// A plug-in that writes over its inputs hears each block of the signal as the host gave it all the
// same, the channels' shared buffer included.
TEST(RenderInput, APluginWritingOverItsInputsHearsTheSignalAgainEachBlock)
{
    for (const char* input : {"silence", "sine:1000", "pink"}) {
        const std::vector<std::string> arguments{"--plugin", kProbe,  "--set",  "Through=1", "--input",
                                                 input,      "--block", "64",   "--seconds", "0.1"};
        std::vector<std::string> scribbling = arguments;
        scribbling.insert(scribbling.end(), {"--set", "Scribble=1"});
        const Audio heard = RenderAudio("heard.wav", arguments);
        const Audio scribbled = RenderAudio("scribbled.wav", scribbling);
        EXPECT_EQ(scribbled.left, heard.left) << input;
        EXPECT_EQ(scribbled.right, heard.right) << input;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputKinds,
                         testing::Combine(testing::Values("silence", "white", "pink", "sine:1000", "clicks:120",
                                                          "file"),
                                          testing::Values(44100, 48000, 96000)),
                         [](const testing::TestParamInfo<std::tuple<const char*, int>>& info) {
                             std::string name =
                                 std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<1>(info.param));
                             for (char& ch : name) {
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });
