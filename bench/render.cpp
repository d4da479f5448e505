// Whole-program rendering: tolvane-render playing 60 and 600 seconds of factory patterns 0 (a
// groove of all four sounds) and 15 (gliding pitches) at 120 BPM, as a user runs it, with its
// real-time factor, peak memory and the host's own share of the wall time; the program's start-up
// (a render of one millisecond); and the plug-in's start-up (instance creation, which reads the 16
// factory pattern files) through the host's loader.
//
// The host's share is the wall time less what the program reports with --timing as spent inside
// the plug-in: loading it, its entry point, and every dispatcher and process call.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/plugin_host.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kBundle = TOLVANE_BUNDLE_DIR;
const std::string kProgram = kBundle + "/../host/tolvane-render";
const std::string kPlugin = kBundle + "/Tolvane.so";

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the program to its end with its output in a file; false when it could not start or failed.
bool RunProgram(const std::vector<std::string>& arguments, const std::string& outputFile, rusage& usage)
{
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const bool started = posix_spawn(&child, kProgram.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The seconds inside the plug-in from the program's --timing line; negative when there is none.
double PluginSeconds(const std::string& outputFile)
{
    std::ifstream in(outputFile);
    std::string line;
    while (std::getline(in, line)) {
        double seconds = 0.0;
        if (std::sscanf(line.c_str(), "timing: %lf s inside the plug-in", &seconds) == 1) {
            return seconds;
        }
    }
    return -1.0;
}

std::vector<std::string> RenderArguments(int pattern, double seconds, const std::string& output)
{
    return {"--quiet", "--timing", "--preset", std::to_string(pattern), "--bpm", "120", "--seconds", std::to_string(seconds),
            output};
}

void BM_Render(benchmark::State& state)
{
    const int pattern = static_cast<int>(state.range(0));
    const auto seconds = static_cast<double>(state.range(1));
    const std::string output = (std::filesystem::temp_directory_path() / "tolvane-bench-render.wav").string();
    const std::vector<std::string> arguments = RenderArguments(pattern, seconds, output);
    const std::string report = output + ".txt";
    long peakKilobytes = 0;
    double wallTotal = 0.0, pluginTotal = 0.0;
    for (auto _ : state) {
        // A new file each time: replacing the last one would time the file system's release of it.
        std::filesystem::remove(output);
        rusage usage{};
        const Clock::time_point start = Clock::now();
        if (!RunProgram(arguments, report, usage)) {
            state.SkipWithError("tolvane-render failed");
            break;
        }
        const double wall = Since(start);
        state.SetIterationTime(wall);
        wallTotal += wall;
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
        const double plugin = PluginSeconds(report);
        if (plugin < 0.0) {
            state.SkipWithError("tolvane-render gave no timing");
            break;
        }
        pluginTotal += plugin;
    }
    std::filesystem::remove(output);
    std::filesystem::remove(report);
    if (wallTotal > 0.0) {
        state.counters["realtime_factor"] = seconds * static_cast<double>(state.iterations()) / wallTotal;
        state.counters["host_share_%"] = 100.0 * (wallTotal - pluginTotal) / wallTotal;
    }
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes) / 1024.0;
}
// Ten of the short renders, since a slow flush of the disk at the end of one moves its host's share
// by a point; three of the long ones.
BENCHMARK(BM_Render)
    ->ArgNames({"pattern", "seconds"})
    ->Args({0, 60})
    ->Args({15, 60})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_Render)
    ->ArgNames({"pattern", "seconds"})
    ->Args({0, 600})
    ->Args({15, 600})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ProgramStartUp(benchmark::State& state)
{
    const std::string output = (std::filesystem::temp_directory_path() / "tolvane-bench-start.wav").string();
    const std::vector<std::string> arguments = RenderArguments(0, 0.001, output);
    for (auto _ : state) {
        rusage usage{};
        const Clock::time_point start = Clock::now();
        if (!RunProgram(arguments, "/dev/null", usage)) {
            state.SkipWithError("tolvane-render failed");
            break;
        }
        state.SetIterationTime(Since(start));
    }
    std::filesystem::remove(output);
}
BENCHMARK(BM_ProgramStartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PluginStartUp(benchmark::State& state)
{
    for (auto _ : state) {
        PluginHost host;
        std::string error;
        auto plugin = LoadedPlugin::Load(kPlugin, host, error);
        if (!plugin) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(plugin->Effect());
    }
}
BENCHMARK(BM_PluginStartUp)->Unit(benchmark::kMillisecond);

}  // namespace
