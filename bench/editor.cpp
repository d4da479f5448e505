// The editor window offscreen, through the plug-in instance: opening it (every control built from
// the state), a full redraw of each size, and the idle call while a pattern plays (the mailbox
// drained, the dirty controls redrawn).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/editor.h"
#include "gui/frame.h"
#include "state/relaxed.h"
#include "vst/base_dll.h"

namespace {

intptr_t HostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Instance {
    Instance()
    {
        CFrame::setDefaultPlatform(PlatformType::kOffscreen);
        plugin = std::make_unique<BaseDLL>(&HostCallback);
        // Tempo and position of its own: no transport here.
        SetRelaxed(plugin->GetEngine().GetExternalState()->Sequencer.HostSync, false);
    }
    Editor& editor() { return *static_cast<Editor*>(plugin->getEditor()); }
    std::unique_ptr<BaseDLL> plugin;
};

void BM_Open(benchmark::State& state)
{
    Instance instance;
    for (auto _ : state) {
        instance.editor().open(nullptr);
        instance.editor().close();
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state)
{
    Instance instance;
    SetRelaxed(instance.plugin->GetEngine().GetExternalState()->WindowSize, static_cast<int32_t>(state.range(0)));
    instance.editor().open(nullptr);
    CFrame* frame = instance.editor().getFrame();
    frame->idle();
    for (auto _ : state) {
        frame->invalid();
        frame->redrawDirty();
    }
    instance.editor().close();
    state.SetLabel(state.range(0) == 1 ? "large" : "small");
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IdleWhilePlaying(benchmark::State& state)
{
    Instance instance;
    instance.editor().open(nullptr);
    instance.plugin->resume();
    constexpr int kFrames = 512;
    std::vector<float> inLeft(kFrames), inRight(kFrames), outLeft(kFrames), outRight(kFrames);
    float* inputs[2] = {inLeft.data(), inRight.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    // About a host's idle rate: 30 idles a second, a block of 512 frames at 44.1 kHz between each
    // two and a host automation of the dry/wet level, which the idle shows.
    float level = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int b = 0; b < 3; ++b) {
            instance.plugin->processReplacing(inputs, outputs, kFrames);
        }
        level = level > 0.9f ? 0 : level + 0.01f;
        instance.plugin->setParameter(1, level);
        state.ResumeTiming();
        instance.editor().idle();
    }
    instance.plugin->suspend();
    instance.editor().close();
}
BENCHMARK(BM_IdleWhilePlaying)->Unit(benchmark::kMicrosecond);

}  // namespace
