// The command line of tolvane-render: what to load, the start state, the input, the host's role
// and what to write. Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Distinct exit codes, so that scripts can tell failures apart.
enum RenderExitCode : int {
    kExitOk = 0,
    kExitRenderFailed = 1,      // the plug-in refused its start state
    kExitBadOption = 2,         // unknown option or bad option value
    kExitPluginUnloadable = 3,  // plug-in missing, not loadable, or not a VST 2.4 effect
    kExitInputUnreadable = 4,   // input audio, MIDI file, state or factory pattern unreadable or damaged
    kExitOutputUnwritable = 5,  // output audio, picture or saved state cannot be written
    kExitInternalFailure = 6,   // out of memory, or a failure of the system the host cannot name
    kExitInterrupted = 130,     // stopped by a signal (Ctrl-C) during the render
};

enum class InputKind { Silence, White, Pink, Sine, Clicks, File };

struct InputSpec {
    InputKind kind = InputKind::Silence;
    double rate = 0.0;  // sine frequency in Hz, or clicks per minute
    std::string path;   // audio file
};

enum class SampleDepth { Pcm16, Pcm24, Float };

struct LocateOption {
    double beat = 0.0;     // quarter notes
    double seconds = 0.0;  // into the render
};

struct LoopOption {
    double start = 0.0;  // quarter notes, start < end
    double end = 0.0;
};

struct RenderOptions {
    std::string output;
    std::string pluginPath;
    std::string lv2;                    // an LV2 plug-in URI or bundle folder, in place of pluginPath
    std::string preset;                 // factory pattern: index, file name or program name
    std::string statePath;              // program file to start from
    std::vector<std::string> settings;  // "NAME=VALUE" or "INDEX=VALUE", applied in order
    std::string saveStatePath;
    InputSpec input;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool randomBlocks = false;  // sizes drawn from 1..kMaxRandomBlock
    double bpm = 120.0;
    double startBeat = 0.0;
    int stoppedBlocks = 0;              // blocks with the transport stopped before it plays
    std::vector<LocateOption> locates;  // in the order given
    std::optional<LoopOption> loop;
    bool noTime = false;
    std::optional<double> seconds;
    std::optional<double> bars;
    std::string midiPath;
    std::string plotPath;
    std::string screenshotPath;  // the editor window as a picture, drawn after the start state
    bool largeScreenshot = false;
    std::optional<SampleDepth> depth;  // default: float, or 24-bit for FLAC
    unsigned seed = 1;                 // noise and random block sizes
    bool info = false;
    bool listPresets = false;
    bool quiet = false;
    bool timing = false;
    bool help = false;
};

constexpr int kMaxRandomBlock = 4096;
constexpr int kMaxBlock = 65536;
constexpr double kDefaultBars = 8.0;

// Fills options from argv; false with a one-line error for an unknown option, a missing or bad
// value, or a missing OUTPUT. defaultPlugin is used without --plugin.
bool ParseRenderOptions(int argc, char** argv, const std::string& defaultPlugin, RenderOptions& options,
                        std::string& error);

// Render length in samples: --seconds, else --bars of 4/4 at the tempo, else kDefaultBars bars.
long long RenderFrames(const RenderOptions& options);

// The --help text.
const char* RenderUsage();
