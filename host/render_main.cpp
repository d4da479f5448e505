// tolvane-render: the command-line host. Loads a VST 2.4 plug-in as a DAW does, sets its start
// state, plays an input through it with a running transport and MIDI, and writes the result.
#include <dlfcn.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sstream>
#include <utility>

#include "host/audio_file_writer.h"
#include "host/input_file.h"
#include "host/plugin_info.h"
#include "host/program_module.h"
#include "host/render.h"
#include "host/render_output.h"
#include "host/start_state.h"
#include "host/waveform_plot.h"

namespace {

// Any of the process's threads may take the signal, the writer's among them: a flag the main
// thread reads must be an atomic, which is safe in a handler only when free of locks.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteInterrupt(int)
{
    interrupted.store(true, std::memory_order_relaxed);
}

// Ctrl-C, a hang-up or a kill during the render ends it between two blocks, through the same
// clean-up as any failure, so that no new file is left behind.
void CatchInterrupts()
{
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "tolvane-render: %s\n", message.c_str());
    return code;
}

// Refuses an output whose folder is missing or closed to us before any time is spent rendering.
bool CheckWritable(const std::string& path, std::string& error)
{
    if (path.empty()) {
        return true;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code)) {
        error = "cannot write " + path + ": no folder " + folder.string();
        return false;
    }
    if (std::filesystem::is_directory(path, code)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    const bool exists = std::filesystem::exists(path, code);
    if (access(exists ? path.c_str() : folder.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": permission denied";
        return false;
    }
    return true;
}

// Where the pattern's tempo came from: a pattern without host sync keeps its own.
std::string PatternTempo(const PatternGrid& grid, const RenderOptions& options)
{
    char text[64];
    if (grid.hostSync && !options.noTime) {
        std::snprintf(text, sizeof text, "following the host at %g BPM", options.bpm);
    } else {
        std::snprintf(text, sizeof text, "at its own %g BPM", grid.bpm);
    }
    return text;
}

std::string PictureTitle(LoadedPlugin& plugin, const RenderOptions& options, const PatternGrid* pattern)
{
    std::string title =
        std::filesystem::path(options.output).filename().string() + "  " + plugin.DispatchText(effGetEffectName);
    if (pattern) {
        title += "  pattern \"" + pattern->name + "\"  " + PatternTempo(*pattern, options);
    }
    return title;
}

void PrintSummary(const RenderOptions& options, const RenderOutput& output, const PatternGrid* pattern,
                  const PluginHost& host)
{
    output.PrintAudioSummary("");
    if (pattern) {
        std::printf("  pattern \"%s\": %d beats of %d steps, %s\n", pattern->name.c_str(), pattern->beats,
                    pattern->stepsPerBeat, PatternTempo(*pattern, options).c_str());
    }
    if (!options.plotPath.empty()) {
        std::printf("%s: waveform%s\n", options.plotPath.c_str(), pattern ? " with the pattern's step grid" : "");
    }
    if (!options.saveStatePath.empty()) {
        std::printf("%s: final state\n", options.saveStatePath.c_str());
    }
    if (!host.automation.empty() || !host.editBrackets.empty()) {
        std::printf("the plug-in reported %zu parameter changes and %zu edit brackets\n", host.automation.size(),
                    host.editBrackets.size() / 2);
    }
}

// An LV2 render runs in the module beside the program, which brings lilv with it.
int RenderThroughLv2Module(const RenderOptions& options)
{
    std::string why;
    void* module = LoadModuleBesideProgram("tolvane-render-lv2.so", "LV2", why);
    using RenderFunction = int(const RenderOptions&);
    auto* render = module ? reinterpret_cast<RenderFunction*>(dlsym(module, "TolvaneRenderLv2")) : nullptr;
    if (!render) {
        return Fail(kExitPluginUnloadable, module ? "the LV2 module holds no render" : why);
    }
    return render(options);
}

TransportPlan PlanTransport(const RenderOptions& options)
{
    TransportPlan plan;
    plan.sampleRate = options.sampleRate;
    plan.tempo = options.bpm;
    plan.startBeat = options.startBeat;
    plan.stoppedBlocks = options.stoppedBlocks;
    for (const LocateOption& locate : options.locates) {
        plan.locates.push_back({locate.beat, std::llround(locate.seconds * options.sampleRate)});
    }
    if (options.loop) {
        plan.loop = TransportLoop{options.loop->start, options.loop->end};
    }
    return plan;
}

int Render(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(argc, argv, TOLVANE_DEFAULT_PLUGIN, options, error)) {
        return Fail(kExitBadOption, error);
    }
    if (options.help) {
        std::fputs(RenderUsage(), stdout);
        return kExitOk;
    }
    for (const std::string& path : {options.output, options.plotPath, options.saveStatePath, options.screenshotPath}) {
        if (!options.info && !options.listPresets && !CheckWritable(path, error)) {
            return Fail(kExitOutputUnwritable, error);
        }
    }
    if (!options.lv2.empty()) {
        return RenderThroughLv2Module(options);
    }
    if (!CheckInputFile(options.pluginPath, "cannot load plug-in", error)) {
        return Fail(kExitPluginUnloadable, error);
    }
    PluginHost host;
    host.sampleRate = options.sampleRate;
    host.blockSize = options.blockSize;
    host.tempo = options.bpm;
    host.givesTime = !options.noTime;
    auto plugin = LoadedPlugin::Load(options.pluginPath, host, error);
    if (!plugin) {
        return Fail(kExitPluginUnloadable, error);
    }
    const std::string resources = ResourceFolderBeside(options.pluginPath);
    if (options.info || options.listPresets) {
        // Through a string stream: the standard streams alone would cost every run, a render too,
        // their setting up before main.
        std::ostringstream listing;
        if (options.info) {
            PrintPluginInfo(*plugin, listing);
            listing << "factory patterns:\n";
        }
        PrintFactoryPatterns(ListFactoryPatterns(resources), resources, listing);
        std::fputs(listing.str().c_str(), stdout);
        return kExitOk;
    }

    // Everything that can be missing is read before the plug-in hears of it.
    StartState start;
    if (!ReadStartState(options, resources, *plugin, start, error)) {
        return Fail(kExitInputUnreadable, error);
    }
    std::vector<TimedMidiMessage> midi;
    InputSignal input;
    if (!ReadRenderInputs(options, midi, input, error)) {
        return Fail(kExitInputUnreadable, error);
    }

    plugin->Prepare(options.sampleRate, options.blockSize);
    if (!LoadStartState(start, *plugin, error)) {
        return Fail(kExitRenderFailed, error);
    }
    for (const std::string& setting : options.settings) {
        if (!ApplySetting(setting, *plugin, error)) {
            return Fail(kExitBadOption, error);
        }
    }

    if (!options.screenshotPath.empty()) {
        // Tolvane draws its window offscreen on request: a host of ours, not a protocol of hosts.
        const intptr_t drawn = plugin->Dispatch(effVendorSpecific, FourCharCode("Tlvn"), FourCharCode("Shot"),
                                                const_cast<char*>(options.screenshotPath.c_str()),
                                                options.largeScreenshot ? 1.0f : 0.0f);
        // The plug-in drew with the process's cairo and fontconfig: their font caches go now.
        WaveformPlot::ReleaseCaches();
        if (drawn != 1) {
            return Fail(kExitOutputUnwritable, plugin->Effect()->uniqueID == FourCharCode("Tlvn")
                                                   ? "cannot write the editor picture " + options.screenshotPath
                                                   : "the plug-in draws no editor picture");
        }
        if (!options.quiet) {
            std::printf("%s: the editor window (%s)\n", options.screenshotPath.c_str(),
                        options.largeScreenshot ? "large" : "small");
        }
        if (options.output.empty()) {
            return kExitOk;
        }
    }

    CatchInterrupts();
    RenderJob job;
    job.frames = RenderFrames(options);
    job.blockSize = options.blockSize;
    job.randomBlocks = options.randomBlocks;
    job.seed = options.seed;
    job.midi = &midi;
    job.transport = PlanTransport(options);
    RenderOutput output(options, job.frames);
    if (!output.Open(error)) {
        return Fail(kExitOutputUnwritable, error);
    }
    bool rendered;
    {
        ProgressBar progress(job.frames, !options.quiet);
        plugin->Resume();
        rendered = RenderBlocks(
            *plugin, host, input, job,
            [&](const float* left, const float* right, int frames) {
                return !interrupted.load(std::memory_order_relaxed) && output.Add(left, right, frames, error);
            },
            progress, [&](int frames, float*& left, float*& right) { output.Place(frames, left, right); });
        // The audio file reaches the disk while the plug-in is suspended, asked for its state and
        // closed.
        if (rendered) {
            output.FinishAudio();
        }
        plugin->Suspend();
    }
    if (interrupted.load(std::memory_order_relaxed)) {
        return Fail(kExitInterrupted, "interrupted; no output was written");
    }
    if (!rendered) {
        return Fail(kExitOutputUnwritable, error);
    }
    // When a later output fails, a failure of the audio file is the one reported, as it would be
    // had that file been completed before the others were begun; and they begin once the audio
    // file has taken its room, so that one that fills the disk fails itself, not the audio.
    if (!options.saveStatePath.empty() || !options.plotPath.empty()) {
        output.AwaitAudioData();
    }
    const auto failOutput = [&] {
        std::string audioError;
        return Fail(kExitOutputUnwritable, output.CloseAudio(audioError) ? error : audioError);
    };
    if (!options.saveStatePath.empty() && !SaveState(*plugin, options.saveStatePath, output.StateFile(), error)) {
        return failOutput();
    }
    // The pattern is read from the plug-in's state only for the picture and the summary.
    PatternGrid grid;
    const bool hasGrid = (!options.plotPath.empty() || !options.quiet) &&
                         plugin->Effect()->uniqueID == FourCharCode("Tlvn") && ReadPatternGrid(plugin->GetChunk(), grid);
    const PatternGrid* pattern = hasGrid ? &grid : nullptr;
    if (!options.plotPath.empty() && !output.DrawPicture(PictureTitle(*plugin, options, pattern), pattern, error)) {
        return failOutput();
    }
    if (interrupted.load(std::memory_order_relaxed)) {
        return Fail(kExitInterrupted, "interrupted; no output was written");
    }
    // Only a run whose outputs are all complete replaces any of their targets, here on the
    // writer's thread while the plug-in closes.
    output.ReplaceWhenComplete();
    // Closing the effect is a call into the plug-in like any other, counted in its time.
    plugin->Close();
    // The memory the plug-in freed goes back to the system now, while the writer's thread waits for
    // the disk, rather than in the end of the process, after it: some 0.3 ms on a virtual machine.
    malloc_trim(0);
    if (!output.CloseAudio(error)) {
        return Fail(kExitOutputUnwritable, error);
    }
    if (!options.quiet) {
        PrintSummary(options, output, pattern, host);
    }
    if (options.timing) {
        const double all = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("timing: %.6f s inside the plug-in, %.6f s since the program started\n", plugin->SecondsInside(),
                    all);
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program throws nothing itself; what the standard library may throw still ends in one line.
    try {
        return Render(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail(kExitInternalFailure, "out of memory");
    } catch (const std::exception& failure) {
        return Fail(kExitInternalFailure, std::string("unexpected failure: ") + failure.what());
    }
}
