// The editor of the loaded plug-in in a real window under a virtual X server: steps of the grid
// toggled by clicks and a drag of the server's own pointer, then rendered; the toggled steps play
// at their samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "loaded_engine.h"
#include "tests/support/virtual_display.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace {

// Frames where the output starts to sound after at least a step's worth of silence.
std::vector<int> Onsets(const std::vector<float>& output)
{
    std::vector<int> onsets;
    int quiet = 1 << 20;
    for (int i = 0; i < static_cast<int>(output.size()); ++i) {
        if (output[i] != 0.0f) {
            if (quiet > 3000) {
                onsets.push_back(i);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

class GridWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.start() || !ChooserProcess::installed("xdotool")) {
            GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb, xdotool)";
        }
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 620, 468, 0, 0, 0);
        XMapWindow(host, parent);
        XSync(host, False);
    }
    void TearDown() override
    {
        if (host) {
            XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }

    // Runs xdotool with the arguments to its end, idling the editor meanwhile as a host would.
    void Pointer(LoadedPlugin& plugin, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "xdotool");
        ChooserProcess tool;
        ASSERT_TRUE(tool.start(arguments));
        for (int i = 0; i < 1000 && !tool.poll(); ++i) {
            plugin.Dispatch(effEditIdle);
            usleep(2000);
        }
        ASSERT_EQ(tool.exitStatus(), 0) << tool.output();
        for (int i = 0; i < 20; ++i) {
            XSync(host, False);
            plugin.Dispatch(effEditIdle);
            usleep(5000);
        }
    }

    VirtualDisplay display;
    Display* host = nullptr;
    Window parent = 0;
};

}  // namespace

TEST_F(GridWindow, StepsClickedInTheWindowPlayAtTheirSamples)
{
    LoadedEngine loaded;
    ASSERT_TRUE(loaded.plugin);
    ExternalStateData_v2& state = *loaded.state;
    state.DryWet = 1.0f;
    PatternData_v2& pattern = state.getPattern();
    // Sound record 0, the top row: a short flat noise burst, so each note is heard from its first sample.
    SoundData_v2& sound = state.Sounds[0];
    sound.Level = 100;
    sound.OscLevel = 100;
    sound.OscType[0] = OSC_NOISE;
    sound.OscType[1] = OSC_NOISE;
    sound.Length = 100;  // a tenth of a beat: 2206 samples, well inside a step
    sound.Envelopes[ENV_LEVEL].Set({0.0f, 1.0f, 1.0f, 1.0f});

    ASSERT_EQ(loaded.plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
    loaded.plugin->Dispatch(effEditIdle);
    Window root = 0;
    Window parentOfChild = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(host, parent, &root, &parentOfChild, &children, &count);
    ASSERT_EQ(count, 1u);
    const std::string window = std::to_string(children[0]);
    XFree(children);

    // The small window's grid spans x = 54 to 569 below a 16-pixel header from y = 25: the top
    // row's cells start at 54 + trunc(515 s / 16), and y = 46 lies inside the row.
    const auto x = [](int step) { return std::to_string(54 + 515 * step / 16 + 8); };
    const std::string y = "46";
    Pointer(*loaded.plugin, {"mousemove", "--window", window, x(2), y, "click", "1"});
    // Set and taken back.
    Pointer(*loaded.plugin, {"mousemove", "--window", window, x(5), y, "click", "1", "click", "1"});
    // A drag along the row.
    Pointer(*loaded.plugin, {"mousemove", "--window", window, x(9), y, "mousedown", "1", "mousemove", "--window", window, x(10), y,
                     "mousemove", "--window", window, x(12), y, "mouseup", "1"});
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(pattern.Steps[0][s], s == 2 || (s >= 9 && s <= 12)) << s;
    }

    loaded.plugin->Dispatch(effEditClose);
    loaded.Play();
    Block block(512);
    std::vector<float> output;
    for (int frame0 = 0; frame0 < 88200; frame0 += 512) {
        block.Process(loaded.plugin->Effect());
        output.insert(output.end(), block.outLeft.begin(), block.outLeft.end());
    }
    // Steps last 5512.5 samples at 120 beats per minute; step s starts on the first sample at or after s × 5512.5.
    std::vector<int> expected;
    for (int s : {2, 9, 10, 11, 12}) {
        expected.push_back(static_cast<int>(std::ceil(s * 5512.5)));
    }
    const std::vector<int> onsets = Onsets(output);
    ASSERT_EQ(onsets.size(), expected.size());
    for (size_t i = 0; i < onsets.size(); ++i) {
        EXPECT_NEAR(onsets[i], expected[i], 1) << i;
    }
}
