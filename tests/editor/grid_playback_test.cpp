// The grid over the engine inside the loaded plug-in module: the step that starts a note lights
// while the note sounds, as the audio thread publishes it block by block.
#include <cstring>

#include "controls/palette.h"
#include "grid_fixture.h"
#include "tests/host/host_engine_support.h"

TEST_F(GridTest, AStepLightsWhileItsNoteSoundsInTheLoadedPlugin)
{
    PluginHost host;
    auto plugin = LoadEngine(host);
    ASSERT_TRUE(plugin);
    Engine& engine = InstanceIn(*plugin).GetEngine();
    ExternalStateData_v2& state = *engine.GetExternalState();
    state.Sequencer.HostSync = false;
    state.Sequencer.BPM = 120.0f;
    PatternData_v2& pattern = state.getPattern();
    pattern.Beats = 4;
    pattern.StepsPerBeat = 4;
    pattern.ShuffleAmount = 0.0f;
    std::memset(pattern.Steps, 0, sizeof pattern.Steps);
    pattern.Steps[2][5] = true;
    for (SoundData_v2& sound : state.Sounds) {
        sound.Mute = false;
        sound.Solo = false;
    }
    state.Sounds[2].Length = 1000;  // one beat: 22050 samples
    engine.ShuffleChanged();

    PatternEditor* grid = Open(&state, engine.GetInternalState());
    plugin->Prepare(44100.0, 512);
    plugin->Resume();
    // Step 5 starts at 5 × 5512.5 samples and its note lasts 22050 more.
    constexpr int kStart = 27563;
    constexpr int kEnd = kStart + 22050;
    Block block(512);
    int lit = -1;
    int dark = -1;
    for (int frame0 = 0; frame0 < 60000; frame0 += 512) {
        block.Process(plugin->Effect());
        frame->idle();
        const CColor colour = BlockColour(grid, 5, 2);
        const int end = frame0 + 512;
        if (colour == VeryLightSoundCol[2] && lit < 0) {
            lit = end;
        } else if (colour == SoundCol[2] && lit >= 0 && dark < 0) {
            dark = end;
        } else {
            EXPECT_TRUE(colour == SoundCol[2] || colour == VeryLightSoundCol[2]) << end;
        }
    }
    EXPECT_GE(lit, kStart);
    EXPECT_LT(lit, kStart + 512);
    EXPECT_GE(dark, kEnd);
    EXPECT_LT(dark, kEnd + 512);
}
