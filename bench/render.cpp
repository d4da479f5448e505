// Whole-program rendering: tolvane-render playing 60 seconds of factory pattern 0, whose groove
// uses all four sounds, as a user runs it; and the plug-in's start-up (instance creation, which
// reads the 16 factory pattern files) through the host's loader.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "host/plugin_host.h"

extern char** environ;

namespace {

const std::string kBundle = TOLVANE_BUNDLE_DIR;
const std::string kProgram = kBundle + "/../host/tolvane-render";
constexpr double kSeconds = 60.0;

// Runs the program to its end; false when it could not start or failed.
bool RunProgram(const std::vector<std::string>& arguments, rusage& usage)
{
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, kProgram.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_RenderSixtySecondsOfPatternZero(benchmark::State& state)
{
    const std::string output = (std::filesystem::temp_directory_path() / "tolvane-bench-render.wav").string();
    std::vector<std::string> arguments{"--quiet", "--seconds", "60", "--bpm", "120"};
    if (std::filesystem::exists(kBundle + "/resources/Snappy.fxp")) {
        arguments.insert(arguments.end(), {"--preset", "0"});
    } else {
        state.SetLabel("factory pattern files missing: default state");
    }
    arguments.push_back(output);
    long peakKilobytes = 0;
    double elapsedTotal = 0.0;
    for (auto _ : state) {
        rusage usage{};
        const auto start = std::chrono::steady_clock::now();
        if (!RunProgram(arguments, usage)) {
            state.SkipWithError("tolvane-render failed");
            break;
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        elapsedTotal += elapsed;
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
    }
    std::filesystem::remove(output);
    if (elapsedTotal > 0.0) {
        state.counters["realtime_factor"] = kSeconds * static_cast<double>(state.iterations()) / elapsedTotal;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / 1024.0;
}
BENCHMARK(BM_RenderSixtySecondsOfPatternZero)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PluginStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        PluginHost host;
        std::string error;
        auto plugin = LoadedPlugin::Load(kBundle + "/Tolvane.so", host, error);
        if (!plugin) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(plugin->Effect());
    }
}
BENCHMARK(BM_PluginStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
