/*
 * Reduces a render to the lowest and highest sample per pixel column and hands those columns to a
 * separately loaded module that draws the picture. Add folds in the frames in render order, since
 * a running count places each one. LoadDrawing, Write and ReleaseCaches share one module handle
 * and look up their functions in it by name.
 */
#include "host/waveform_plot.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/program_module.h"

namespace {

using DrawFunction = bool(const WaveformPlot&, FILE*, const std::string&, const PlotTimeline&, const PatternGrid*);
using ReleaseFunction = void();

const char* const kDrawingModule = "tolvane-render-plot.so";

// Loaded once; null when missing.
void* DrawingModule(std::string& why)
{
    static void* handle = nullptr;
    static std::string failure;
    // A failure that left a message is remembered, so later calls return the same message without
    // another load attempt.
    if (!handle && failure.empty()) {
        handle = LoadModuleBesideProgram(kDrawingModule, "drawing", failure);
    }
    why = failure;
    return handle;
}

}  // namespace

// The total is at least 1 because Add divides by it.
WaveformPlot::WaveformPlot(long long frames) : totalFrames(std::max(1LL, frames))
{
    for (auto& channel : columns) {
        channel.assign(kColumns, Column{});
    }
}

void WaveformPlot::Add(const float* left, const float* right, int frames)
{
    const float* channels[2] = {left, right};
    for (int i = 0; i < frames; ++i, ++added) {
        // With 44100 frames in total, frame 22050 lands in column 22050 * 1520 / 44100 = 760.
        // Frames beyond the announced total pile into the last column instead of running off the
        // array.
        const auto x = static_cast<size_t>(std::min<long long>(kColumns - 1, added * kColumns / totalFrames));
        for (int c = 0; c < 2; ++c) {
            // NaN and infinity count as silence. Columns start at 0, so low never rises above 0
            // and high never falls below it.
            const float value = std::isfinite(channels[c][i]) ? std::clamp(channels[c][i], -1.0f, 1.0f) : 0.0f;
            columns[c][x].low = std::min(columns[c][x].low, value);
            columns[c][x].high = std::max(columns[c][x].high, value);
        }
    }
}

bool WaveformPlot::Write(FILE* file, const std::string& title, const PlotTimeline& timeline,
                         const PatternGrid* grid) const
{
    std::string why;
    void* module = DrawingModule(why);
    auto* draw = module ? reinterpret_cast<DrawFunction*>(dlsym(module, "TolvaneDrawWaveformPlot")) : nullptr;
    return draw && draw(*this, file, title, timeline, grid);
}

bool WaveformPlot::LoadDrawing(const std::string& path, std::string& error)
{
    std::string why;
    void* module = DrawingModule(why);
    if (module && !dlsym(module, "TolvaneDrawWaveformPlot")) {
        why = "the drawing module " + ModuleBesideProgram(kDrawingModule) + " holds no drawing";
    }
    // Either step fills this text: a module that did not load, or one that lacks the draw
    // function.
    if (!why.empty()) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

void WaveformPlot::ReleaseCaches()
{
    std::string why;
    void* module = DrawingModule(why);
    if (auto* release = module ? reinterpret_cast<ReleaseFunction*>(dlsym(module, "TolvaneReleaseDrawingCaches"))
                               : nullptr) {
        release();
    }
}
