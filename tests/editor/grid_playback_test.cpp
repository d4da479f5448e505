// The grid over the engine inside the loaded plug-in module: the step that starts a note lights
// while the note sounds, as the audio thread publishes it block by block.
#include "controls/palette.h"
#include "grid_fixture.h"
#include "loaded_engine.h"

TEST_F(GridTest, AStepLightsWhileItsNoteSoundsInTheLoadedPlugin)
{
    LoadedEngine loaded;
    ASSERT_TRUE(loaded.plugin);
    PatternData_v2& pattern = loaded.state->getPattern();
    pattern.Steps[2][5] = true;
    loaded.state->Sounds[2].Length = 1000;  // one beat: 22050 samples

    PatternEditor* grid = Open(loaded.state, loaded.engine->GetInternalState());
    loaded.Play();
    // Step 5 starts at 5 × 5512.5 samples and its note lasts 22050 more.
    constexpr int kStart = 27563;
    constexpr int kEnd = kStart + 22050;
    Block block(512);
    int lit = -1;
    int dark = -1;
    for (int frame0 = 0; frame0 < 60000; frame0 += 512) {
        block.Process(loaded.plugin->Effect());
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
