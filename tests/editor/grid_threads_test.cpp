// The grid and the pattern commands on the GUI thread while the audio thread renders blocks and a
// host thread switches patterns and moves the shuffle: steps painted with the mouse, pastes and
// clears, the playing steps read at every idle. Run under the sanitizers (ThreadSanitizer, where
// the build has it) as well as in the plain build, which checks what the blocks and the grid end with.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "controls/palette.h"
#include "grid_fixture.h"
#include "state/relaxed.h"
#include "vst/base_dll.h"

TEST_F(GridTest, PaintingPastingAndClearingWhileBlocksRenderAndTheHostSwitchesPatterns)
{
    BaseDLL plugin(&QuietHost);
    Engine& engine = plugin.GetEngine();
    ExternalStateData_v2& state = *engine.GetExternalState();
    for (SoundData_v2& sound : state.Sounds) {
        sound.Length = 300;
        sound.Mute = false;
        sound.Solo = false;
    }
    SetRelaxed(state.Sequencer.HostSync, false);
    SetRelaxed(state.Sequencer.BPM, 250.0f);
    PatternEditor* grid = Open(&state, engine.GetInternalState());
    plugin.resume();

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        std::vector<float> left(128), right(128);
        float* inputs[2] = {left.data(), right.data()};
        while (!stop.load(std::memory_order_relaxed)) {
            for (int i = 0; i < 128; ++i) {
                left[i] = right[i] = 0.1f * static_cast<float>((i * 37) % 17 - 8);
            }
            plugin.processReplacing(inputs, inputs, 128);
            if (!std::isfinite(left[0]) || !std::isfinite(right[127])) {
                finite.store(false, std::memory_order_relaxed);
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread hostThread([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            plugin.setParameter(PATTERN, static_cast<float>(i % 3) / 31.0f);
            plugin.setParameter(SHUFFLE_AMOUNT, static_cast<float>(i % 10) / 10.0f);
            std::this_thread::yield();
        }
    });

    int pastes = 0;
    for (int round = 0; round < 200 || blocks.load() < 200; ++round) {
        const int row = round % kNumSounds;
        const CCoord y = Inside(grid, 0, row).y;
        input->press(Inside(grid, round % 5, row).x, y);
        input->move(Inside(grid, 5 + round % 7, row).x, y, kLButton);
        input->release(Inside(grid, 5 + round % 7, row).x, y);
        if (round % 4 == 0) {
            engine.CopyPattern();
        } else if (round % 4 == 1) {
            pastes += engine.PastePattern();
        } else if (round % 4 == 2) {
            engine.ClearPattern();
            grid->setDirty(true);
        }
        frame->idle();
    }
    stop.store(true);
    audio.join();
    hostThread.join();

    EXPECT_TRUE(finite.load());
    EXPECT_GT(pastes, 0);
    // Once the threads are done, the grid shows what the voices and the pattern hold.
    frame->idle();
    for (int row = 0; row < kNumSounds; ++row) {
        EXPECT_EQ(grid->LitStep[row], engine.GetInternalState()->Sounds[row].TriggerStep);
    }
    grid->setDirty(true);
    frame->idle();
    const PatternData_v2& pattern = state.getPattern();
    for (int row = 0; row < kNumSounds; ++row) {
        for (int s = 0; s < pattern.Length(); ++s) {
            EXPECT_EQ(BlockColour(grid, s, row) != ControlBk, pattern.Steps[row][s]) << row << ", " << s;
        }
    }
}
