#include "host/waveform_plot.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using DrawFunction = bool(const WaveformPlot&, const std::string&, const std::string&, const PlotTimeline&,
                          const PatternGrid*, std::string&);

// The drawing module beside the running program.
std::string DrawingModulePath()
{
    std::error_code code;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    return (code ? std::filesystem::path(".") : program.parent_path()) / "tolvane-render-plot.so";
}

}  // namespace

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
        const auto x = static_cast<size_t>(std::min<long long>(kColumns - 1, added * kColumns / totalFrames));
        for (int c = 0; c < 2; ++c) {
            const float value = std::isfinite(channels[c][i]) ? std::clamp(channels[c][i], -1.0f, 1.0f) : 0.0f;
            columns[c][x].low = std::min(columns[c][x].low, value);
            columns[c][x].high = std::max(columns[c][x].high, value);
        }
    }
}

bool WaveformPlot::Write(const std::string& path, const std::string& title, const PlotTimeline& timeline,
                         const PatternGrid* grid, std::string& error) const
{
    // Loaded for good: the drawing library keeps process-wide state of its own.
    const std::string module = DrawingModulePath();
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* draw = handle ? reinterpret_cast<DrawFunction*>(dlsym(handle, "TolvaneDrawWaveformPlot")) : nullptr;
    if (!draw) {
        const char* reason = dlerror();
        error = "cannot write " + path + ": the drawing module " + module + " cannot be loaded" +
                (reason ? std::string(": ") + reason : std::string());
        return false;
    }
    return draw(*this, path, title, timeline, grid, error);
}
