// lv2apply, an LV2 host that is not ours, renders a file through the LV2 face; the VST 2.4 face
// gives the same samples through the render host when, like lv2apply, it gives no transport.
#include <cmath>

#include "lv2/port_table.h"
#include "tests/lv2/lv2_support.h"

namespace {

using namespace lv2test;

// Two seconds of a sine on the left and a tone burst pattern on the right, as 32-bit floats.
std::string WriteInput()
{
    const std::string path = Scratch("input.wav");
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_TRUE(file);
    std::vector<float> frames;
    for (int i = 0; i < 2 * 44100; ++i) {
        frames.push_back(0.4f * std::sin(static_cast<float>(i) * 0.031f));
        frames.push_back((i / 2000) % 3 == 0 ? 0.3f * std::sin(static_cast<float>(i) * 0.2f) : 0.0f);
    }
    sf_writef_float(file, frames.data(), 2 * 44100);
    sf_close(file);
    return path;
}

struct Control {
    int index;
    float portValue;
    std::string parameterText;  // the same value as the VST face's parameter
};

struct ApplyCase {
    const char* name;
    std::vector<Control> controls;
};

class Lv2Apply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(Lv2Apply, RendersWhatTheVstFaceRendersWithoutTransport)
{
#ifdef TOLVANE_SANITIZE
    GTEST_SKIP() << "lv2apply cannot load a module built with the sanitizers";
#endif
    UseBundlePath();
    const std::string input = WriteInput();
    const std::string lv2Output = Scratch("lv2.wav");
    const std::string vstOutput = Scratch("vst.wav");
    std::vector<std::string> apply{"lv2apply", "-i", input, "-o", lv2Output};
    std::vector<std::string> render{kProgram, "--plugin", kTolvane, "--no-time", "--input", input,
                                    "--seconds", "2", "--quiet"};
    for (const Control& control : GetParam().controls) {
        char value[32];
        std::snprintf(value, sizeof value, "%.9g", static_cast<double>(control.portValue));
        apply.insert(apply.end(), {"-c", lv2ports::Symbol(control.index), value});
        render.insert(render.end(), {"--set", std::to_string(control.index) + "=" + control.parameterText});
    }
    apply.push_back(kUri);
    render.push_back(vstOutput);
    const RunResult applied = RunCommand(apply);
    ASSERT_EQ(applied.exitCode, 0) << applied.output;
    const RunResult rendered = RunCommand(render);
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;

    Audio lv2, vst;
    ASSERT_TRUE(ReadAudio(lv2Output, lv2));
    ASSERT_TRUE(ReadAudio(vstOutput, vst));
    EXPECT_EQ(lv2.left.size(), 2u * 44100u);
    EXPECT_EQ(Differences(lv2, vst), 0);
    EXPECT_GT(Peak(lv2), 0.05) << "the render is heard";
}

INSTANTIATE_TEST_SUITE_P(
    States, Lv2Apply,
    ::testing::Values(ApplyCase{"NewInstance", {}},
                      ApplyCase{"MovedControls",
                                {{DRY_WET, 0.8f, "0.8"},
                                 {PATTERN, 4.0f, "0.0967741936"},
                                 {SoundParam(1, PITCH), 0.3f, "0.3"},
                                 {SoundParam(3, OSCILLATOR), 0.9f, "0.9"}}}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

}  // namespace
