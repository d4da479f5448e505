// The pattern grid's costs on the GUI thread: a full redraw at the largest pattern (128 columns,
// four rows, the large window), which a note start or end causes, and the idle check that runs
// on every idle while nothing plays.
#include "editor/pattern_editor.h"
#include "gui/bitmap.h"
#include "gui/frame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Grid {
    Grid()
    {
        toolkit::init(std::string(TOLVANE_BUNDLE_DIR) + "/resources");
        PatternData_v2& pattern = state->getPattern();
        pattern.Beats = 16;
        pattern.StepsPerBeat = 8;
        pattern.ShuffleType = 0;
        pattern.ShuffleAmount = 0.4f;
        for (int s = 0; s < kNumSounds; ++s) {
            for (int i = 0; i < kMaxSteps; ++i) {
                pattern.Steps[s][i] = (i + s) % 3 == 0;
            }
        }
        frame->open(nullptr, PlatformType::kOffscreen);
        grid = new PatternEditor(CRect(54, 25, 726, 178), state.get(), runtime.get(), nullptr, nullptr);
        frame->addView(grid);
        frame->idle();
    }
    ~Grid() { frame->forget(); }

    std::unique_ptr<ExternalStateData_v2> state = std::make_unique<ExternalStateData_v2>();
    std::unique_ptr<InternalStateData> runtime = std::make_unique<InternalStateData>();
    CFrame* frame = new CFrame(CRect(0, 0, 780, 588), nullptr);
    PatternEditor* grid = nullptr;
};

}  // namespace

static void BM_GridRedraw128Steps(benchmark::State& state)
{
    Grid grid;
    int step = 0;
    for (auto _ : state) {
        // A note starts somewhere: the idle check marks the grid and the frame redraws it.
        grid.runtime->Sounds[0].TriggerStep = step;
        step = (step + 3) % kMaxSteps;
        grid.frame->idle();
    }
}
BENCHMARK(BM_GridRedraw128Steps)->Unit(benchmark::kMicrosecond);

static void BM_GridIdleWithoutNoteChanges(benchmark::State& state)
{
    Grid grid;
    for (auto _ : state) {
        grid.grid->onIdle();
        benchmark::DoNotOptimize(grid.grid->isDirty());
    }
}
BENCHMARK(BM_GridIdleWithoutNoteChanges)->Unit(benchmark::kNanosecond);
