// The render host against a VST 2.4 plug-in that is not ours: Debian's room reverb.
#include <cmath>

#include "tests/host/render_test_harness.h"

using namespace render_test;

TEST(RenderThirdParty, WhiteNoiseThroughTheDebianReverb)
{
    if (!std::filesystem::exists(kDragonfly)) {
        GTEST_SKIP() << kDragonfly << " is not installed (scripts/install-deps.sh installs it)";
    }
    const Audio audio = RenderAudio("reverb.wav", {"--plugin", kDragonfly, "--input", "white", "--block", "random",
                                                   "--seconds", "2", "--rate", "48000"});
    // 2 s at 48000 frames a second. The random block sizes must not change the length.
    ASSERT_EQ(audio.left.size(), 96000u);
    double energy = 0;
    for (size_t i = 0; i < audio.left.size(); ++i) {
        // Checked before summing, so a NaN or infinity is reported at its frame rather than as a
        // bad total.
        ASSERT_TRUE(std::isfinite(audio.left[i]) && std::isfinite(audio.right[i])) << "frame " << i;
        energy += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    }
    // 96000 frames of two channels make 192000 samples; a mean square of 1e-4 is an RMS of 0.01.
    EXPECT_GT(energy / 192000.0, 1e-4);
    EXPECT_NE(audio.left, audio.right) << "a room spreads the noise differently to each side";

    const RunResult info = RunRender({"--plugin", kDragonfly, "--info"});
    EXPECT_EQ(info.exitCode, 0) << info.output;
    EXPECT_NE(info.output.find("name:           Dragonfly Room Reverb"), std::string::npos) << info.output;
    // The host is expected to look for patterns in a resources folder beside the plug-in file, and
    // to find none there.
    EXPECT_NE(info.output.find("factory patterns:\n  none in /usr/lib/lxvst/resources\n"), std::string::npos)
        << info.output;
}

TEST(RenderThirdParty, ReverbStateSavedAndRestored)
{
    if (!std::filesystem::exists(kDragonfly)) {
        GTEST_SKIP() << kDragonfly << " is not installed (scripts/install-deps.sh installs it)";
    }
    const std::string state = Scratch("reverb.fxp");
    const Audio set = RenderAudio("set.wav", {"--plugin", kDragonfly, "--set", "1=0.3", "--set", "2=0.9", "--input",
                                              "white", "--seconds", "1", "--save-state", state});
    // No --set here: the settings can come from the state file alone, and the samples must match
    // exactly.
    const Audio restored =
        RenderAudio("restored.wav", {"--plugin", kDragonfly, "--state", state, "--input", "white", "--seconds", "1"});
    const Audio plain = RenderAudio("plain.wav", {"--plugin", kDragonfly, "--input", "white", "--seconds", "1"});
    EXPECT_EQ(restored.left, set.left);
    EXPECT_EQ(restored.right, set.right);
    // Without this, a plug-in that ignored its parameters would pass the two checks above.
    EXPECT_NE(plain.left, set.left) << "the settings change the sound";
}
