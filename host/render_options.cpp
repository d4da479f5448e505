/*
 * Turns the command line into a RenderOptions, or into one error line naming the first thing
 * wrong. ParseRenderOptions walks the arguments and looks each option up in the table from
 * Options(), whose entries carry a function that parses the value and stores it; the strict number
 * parsers below do the range checks for those functions. Rules that concern several options
 * together are checked after the walk, so the order on the command line does not matter to them.
 * RenderFrames then derives the length of the render from the parsed result, and RenderUsage holds
 * the help text.
 */
#include "host/render_options.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// The whole text must be one finite number within low..high, both ends included: "120bpm" is
// refused because strtod stops at the b and not at the terminator. value is written only on
// success.
bool ParseNumber(const std::string& text, double low, double high, double& value)
{
    // For an empty text strtod converts nothing and leaves end on the terminator, so without this
    // test it would pass as 0.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // strtod also accepts "inf" and "nan". A nan compares false with both bounds, so only isfinite
    // keeps it out.
    if (*end != 0 || !std::isfinite(parsed) || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// The same contract as ParseNumber for decimal integers: "0x10" stops at the x and "1.5" at the
// point, and both are refused. A number too large for long comes back as LONG_MAX or LONG_MIN,
// which lies outside the ranges passed in here.
bool ParseInteger(const std::string& text, long low, long high, long& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

// Keywords are tried first and whatever is left is taken as a file path, which is not opened here.
// Matching is exact, so "Pink" or a bare "sine" names a file.
bool ParseInput(const std::string& text, InputSpec& input)
{
    // True when the text has the prefix and a valid number after it: "sine:440" leaves 440 in
    // input.rate. Hz and BPM share that one field, and kind tells which is meant.
    const auto rateAfter = [&](const char* prefix, double low, double high) {
        const size_t length = std::strlen(prefix);
        return text.compare(0, length, prefix) == 0 && ParseNumber(text.substr(length), low, high, input.rate);
    };
    if (text == "silence") {
        input.kind = InputKind::Silence;
    } else if (text == "white") {
        input.kind = InputKind::White;
    } else if (text == "pink") {
        input.kind = InputKind::Pink;
    } else if (rateAfter("sine:", 0.001, 1e6)) {
        input.kind = InputKind::Sine;
    } else if (rateAfter("clicks:", 0.001, 1e6)) {
        input.kind = InputKind::Clicks;
    } else if (text.compare(0, 5, "sine:") == 0 || text.compare(0, 7, "clicks:") == 0 || text.empty()) {
        // A known prefix gets here only when its number was bad. Without this branch "sine:abc"
        // would become a file name and fail later as a missing file.
        return false;
    } else {
        input.kind = InputKind::File;
        input.path = text;
    }
    return true;
}

using Apply = std::function<bool(RenderOptions&, const std::string&)>;

// One row of the option table. apply stores the value and returns false when it is unacceptable,
// upon which the parser builds its message from name and expected.
struct Option {
    const char* name;
    bool takesValue;
    const char* expected;  // what a bad value is told it should be
    Apply apply;
};

// Text, Flag, Number and Duration each build an apply function for one field, given as a pointer
// to member, so that a plain option is a single line in the table.
Apply Text(std::string RenderOptions::*field)
{
    return [field](RenderOptions& o, const std::string& v) {
        o.*field = v;
        // The field is already overwritten when an empty value is refused; that is harmless
        // because a refusal ends the parsing.
        return !v.empty();
    };
}

Apply Flag(bool RenderOptions::*field)
{
    return [field](RenderOptions& o, const std::string&) {
        // The assignment yields true, so a flag cannot fail and needs no expected text.
        return o.*field = true;
    };
}

Apply Number(double RenderOptions::*field, double low, double high)
{
    return [=](RenderOptions& o, const std::string& v) {
        return ParseNumber(v, low, high, o.*field);
    };
}

// An optional field tells an omitted duration from a given one, which the check of --seconds
// against --bars and RenderFrames rely on.
Apply Duration(std::optional<double> RenderOptions::*field, double high)
{
    return [=](RenderOptions& o, const std::string& v) {
        // emplace makes the optional hold a value and hands ParseNumber a reference to it. The
        // lower bound of 1e-6 stands for "above 0", as the range test includes its ends.
        return ParseNumber(v, 1e-6, high, (o.*field).emplace());
    };
}

bool ParseRate(RenderOptions& o, const std::string& v)
{
    long rate = 0;
    const bool ok = ParseInteger(v, 8000, 384000, rate);
    o.sampleRate = static_cast<double>(rate);
    return ok;
}

// Sets both fields each time, so a later "--block 64" undoes an earlier "--block random". For
// random sizes blockSize is the upper limit of the draw in RenderBlocks, and the largest block the
// plug-in is prepared for.
bool ParseBlock(RenderOptions& o, const std::string& v)
{
    long size = 0;
    o.randomBlocks = v == "random";
    const bool ok = o.randomBlocks || ParseInteger(v, 1, kMaxBlock, size);
    o.blockSize = o.randomBlocks ? kMaxRandomBlock : static_cast<int>(size);
    return ok;
}

bool ParseDepth(RenderOptions& o, const std::string& v)
{
    // Any other text falls to Float here, and the return below refuses it.
    o.depth = v == "16" ? SampleDepth::Pcm16 : v == "24" ? SampleDepth::Pcm24 : SampleDepth::Float;
    return v == "16" || v == "24" || v == "float";
}

// Parsed as long long because long has only 32 bits on some platforms, too few for 4294967295. The
// range test makes the cast to unsigned lossless for an accepted seed.
bool ParseSeed(RenderOptions& o, const std::string& v)
{
    long long seed = 0;
    char* end = nullptr;
    seed = std::strtoll(v.c_str(), &end, 10);
    o.seed = static_cast<unsigned>(seed);
    return !v.empty() && *end == 0 && seed >= 0 && seed <= 4294967295LL;
}

bool ParseStoppedBlocks(RenderOptions& o, const std::string& v)
{
    long blocks = 0;
    const bool ok = ParseInteger(v, 0, 1000000, blocks);
    o.stoppedBlocks = static_cast<int>(blocks);
    return ok;
}

// Two numbers around a separator, each parsed in its range.
bool ParsePair(const std::string& v, char separator, double low, double high, double& first, double& second)
{
    // Splits at the first separator: "4@10" gives 4 and 10, while "1:2:3" leaves "2:3" as the
    // second number, which ParseNumber refuses.
    const size_t at = v.find(separator);
    return at != std::string::npos && ParseNumber(v.substr(0, at), low, high, first) &&
           ParseNumber(v.substr(at + 1), low, high, second);
}

bool ParseLocate(RenderOptions& o, const std::string& v)
{
    LocateOption locate;
    // ParsePair has one range for both numbers, so the tighter limit of a day on the seconds is
    // applied afterwards.
    const bool ok = ParsePair(v, '@', 0.0, 1e9, locate.beat, locate.seconds) && locate.seconds <= 86400.0;
    // Each --locate adds a jump, kept in the order given and not sorted by time here.
    o.locates.push_back(locate);
    return ok;
}

bool ParseLoop(RenderOptions& o, const std::string& v)
{
    // A repeated --loop replaces the earlier one. The comparison below is strict, so an empty loop
    // such as "4:4" is refused.
    LoopOption& loop = o.loop.emplace();
    return ParsePair(v, ':', 0.0, 1e9, loop.start, loop.end) && loop.start < loop.end;
}

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid. A new option needs a row here and its lines in RenderUsage.
const std::vector<Option>& Options()
{
    static const std::vector<Option> options = {
        {"--plugin", true, "a path", Text(&RenderOptions::pluginPath)},
        {"--lv2", true, "an LV2 plug-in URI or bundle folder", Text(&RenderOptions::lv2)},
        {"--preset", true, "a factory pattern index or name", Text(&RenderOptions::preset)},
        {"--state", true, "a path", Text(&RenderOptions::statePath)},
        {"--set", true, "NAME=VALUE or INDEX=VALUE",
         [](RenderOptions& o, const std::string& v) {
             // Settings accumulate in order. Only the presence of "=" can be checked now; the name
             // and value are resolved by ApplySetting once the plug-in is loaded.
             o.settings.push_back(v);
             return v.find('=') != std::string::npos;
         }},
        {"--save-state", true, "a path", Text(&RenderOptions::saveStatePath)},
        {"--input", true, "silence, white, pink, sine:HZ, clicks:BPM or an audio file",
         [](RenderOptions& o, const std::string& v) {
             return ParseInput(v, o.input);
         }},
        {"--rate", true, "a sample rate from 8000 to 384000", ParseRate},
        {"--block", true, "a block size from 1 to 65536, or random", ParseBlock},
        {"--bpm", true, "a tempo from 1 to 999", Number(&RenderOptions::bpm, 1.0, 999.0)},
        {"--start-beat", true, "a beat position of 0 or more", Number(&RenderOptions::startBeat, 0.0, 1e9)},
        {"--stopped-blocks", true, "a number of blocks from 0 to 1000000", ParseStoppedBlocks},
        {"--locate", true, "BEAT@SECONDS, a beat of 0 or more and a time from 0 to 86400 seconds", ParseLocate},
        {"--loop", true, "A:B, beats of 0 or more with A below B", ParseLoop},
        {"--no-time", false, "", Flag(&RenderOptions::noTime)},
        {"--seconds", true, "a duration above 0 and at most 86400 seconds", Duration(&RenderOptions::seconds, 86400.0)},
        {"--bars", true, "a number of bars above 0 and at most 100000", Duration(&RenderOptions::bars, 100000.0)},
        {"--midi", true, "a path", Text(&RenderOptions::midiPath)},
        {"--plot", true, "a path ending in .png",
         [](RenderOptions& o, const std::string& v) {
             o.plotPath = v;
             // The comparison is case-sensitive, unlike that for OUTPUT: "grid.PNG" is refused.
             return std::filesystem::path(v).extension() == ".png";
         }},
        {"--screenshot", true, "a path ending in .png",
         [](RenderOptions& o, const std::string& v) {
             o.screenshotPath = v;
             return std::filesystem::path(v).extension() == ".png";
         }},
        {"--large", false, "", Flag(&RenderOptions::largeScreenshot)},
        {"--depth", true, "16, 24 or float", ParseDepth},
        {"--seed", true, "an integer from 0 to 4294967295", ParseSeed},
        {"--info", false, "", Flag(&RenderOptions::info)},
        {"--list-presets", false, "", Flag(&RenderOptions::listPresets)},
        {"--quiet", false, "", Flag(&RenderOptions::quiet)},
        {"--timing", false, "", Flag(&RenderOptions::timing)},
        {"--help", false, "", Flag(&RenderOptions::help)},
    };
    return options;
}

// Compares without regard to case, so "Mix.WAV" passes. A file named just ".wav" has no extension
// for std::filesystem and is refused.
bool HasAudioExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) {
        // tolower is undefined for negative values, which a plain char may hold for bytes outside
        // ASCII; hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == ".wav" || extension == ".flac" || extension == ".aif" || extension == ".aiff";
}

}  // namespace

// Returns true when options can be acted on, false with error set. After a failure options is
// partly filled and must not be used.
bool ParseRenderOptions(int argc, char** argv, const std::string& defaultPlugin, RenderOptions& options,
                        std::string& error)
{
    // Starts from the defaults whatever the caller passed in; the default plug-in goes in before
    // the walk so that --plugin can replace it.
    options = RenderOptions{};
    options.pluginPath = defaultPlugin;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Only two dashes make an option, so "-q" counts as an OUTPUT path.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (!options.output.empty()) {
                error = "more than one OUTPUT: " + options.output + " and " + argument;
                return false;
            }
            options.output = argument;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Cuts at the first "=" only: "--set=gain=0.5" becomes the option "--set" with the value
        // "gain=0.5". hasValue keeps "--bpm=" apart from "--bpm": the first has an empty value,
        // which is refused, and the second takes the next argument.
        if (const size_t equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            hasValue = true;
        }
        const Option* option = nullptr;
        for (const Option& candidate : Options()) {
            if (argument == candidate.name) {
                option = &candidate;
            }
        }
        if (!option) {
            error = "unknown option " + argument + " (see --help)";
            return false;
        }
        if (option->takesValue && !hasValue) {
            if (i + 1 >= argc) {
                error = argument + " needs a value: " + option->expected;
                return false;
            }
            // The next argument is consumed whatever it looks like, even with leading dashes:
            // "--bpm --quiet" reports a bad value for --bpm.
            value = argv[++i];
        } else if (!option->takesValue && hasValue) {
            error = argument + " takes no value";
            return false;
        }
        if (!option->apply(options, value)) {
            error = "bad value for " + argument + ": \"" + value + "\" (expected " + option->expected + ")";
            return false;
        }
    }
    // Help skips the checks between options, but an unknown option or bad value anywhere on the
    // line has already failed above.
    if (options.help) {
        return true;
    }
    if (!options.preset.empty() && !options.statePath.empty()) {
        error = "--preset and --state both give the start state; use one";
        return false;
    }
    if (options.seconds && options.bars) {
        error = "--seconds and --bars both give the duration; use one";
        return false;
    }
    // Listings write no audio, so they need no OUTPUT; the two conflicts above are still reported
    // for them.
    if (options.info || options.listPresets) {
        return true;
    }
    if (options.largeScreenshot && options.screenshotPath.empty()) {
        error = "--large is the size of --screenshot, which is missing";
        return false;
    }
    // A picture of the editor alone needs no audio.
    if (options.output.empty() && !options.screenshotPath.empty()) {
        return true;
    }
    if (options.output.empty()) {
        error = "no OUTPUT file given (see --help)";
        return false;
    }
    if (!HasAudioExtension(options.output)) {
        error = "OUTPUT must end in .wav, .flac, .aif or .aiff: " + options.output;
        return false;
    }
    const bool flac = std::filesystem::path(options.output).extension() == ".flac";
    if (flac && options.depth == SampleDepth::Float) {
        error = "FLAC holds no float samples: use --depth 16 or 24";
        return false;
    }
    return true;
}

// Needs options that passed ParseRenderOptions, which keeps a given tempo at 1 or more for the
// division. The seconds win when given; otherwise a bar is four beats of 60 / bpm seconds: 8 bars
// at 120 BPM last 16 s, or 705600 frames at 44100 Hz. Loops and locates move the transport but do
// not change this length.
long long RenderFrames(const RenderOptions& options)
{
    const double seconds =
        options.seconds ? *options.seconds : options.bars.value_or(kDefaultBars) * 4.0 * 60.0 / options.bpm;
    // At least one frame: 1e-6 s at 44100 Hz is 0.044 frames and would round to none.
    return std::max(1LL, std::llround(seconds * options.sampleRate));
}

// The ranges and defaults in this text are written by hand and not derived from the table or the
// constants, so a change to either must be repeated here.
const char* RenderUsage()
{
    return R"(usage: tolvane-render [options] OUTPUT
       tolvane-render [options] --screenshot FILE.png [--large] [OUTPUT]
       tolvane-render --info | --list-presets [--plugin PLUGIN.so]

Loads a VST 2.4 plug-in as a host does, plays the input through it and writes the result to
OUTPUT (.wav, .flac, .aif or .aiff, chosen by the extension).

Plug-in and start state (applied in this order):
  --plugin FILE.so      the plug-in to load (default: the Tolvane.so built beside this program)
  --lv2 URI|BUNDLE      load an LV2 plug-in through lilv instead; --state then also takes an
                        LV2 state file (.ttl), --set a control's symbol or name and its value
  --preset NAME|INDEX   start from a factory pattern: index 0-15, file name or pattern name
  --state FILE.fxp      start from a program file (chunk or parameter list)
  --set NAME=VALUE      set a parameter, by name or index, to VALUE in 0..1; repeatable
  --save-state FILE.fxp write the state at the end of the render as a program file

Input (both channels; a mono file feeds both):
  --input silence       the default
  --input white|pink    noise at half full scale
  --input sine:HZ       a sine at half full scale
  --input clicks:BPM    a full-scale one-sample click at that rate
  --input FILE          an audio file, resampled when its rate differs; silence after its end
  --seed N              seed of the noise and of --block random (default 1)

Host role:
  --rate HZ             sample rate, 8000-384000 (default 44100)
  --block N|random      block size 1-65536 (default 512), or sizes drawn from 1-4096
  --bpm BPM             transport tempo (default 120)
  --start-beat BEAT     quarter-note position of the first sample (default 0)
  --stopped-blocks N    first call the plug-in N blocks with the transport stopped at the start
                        position, as a DAW does before it plays; those blocks are not written
  --locate BEAT@SECONDS at SECONDS into the render the transport jumps to BEAT; repeatable
  --loop A:B            the transport loops from beat B back to beat A
  --no-time             answer requests for time information with nothing
  --seconds S           render S seconds
  --bars B              render B bars of 4/4 at the tempo (default 8)
  --midi FILE.mid       send the channel messages of a Standard MIDI File (type 0 or 1) at their
                        sample, timed by the file's own tempo map

Output:
  --depth 16|24|float   sample format (default float; 24 for FLAC)
  --plot FILE.png       draw both channels with the step grid of the current pattern
  --screenshot FILE.png draw the plug-in's editor window (Tolvane's) after the start state is
                        loaded; OUTPUT may then be left out
  --large               the screenshot of the large window instead of the small one
  --info                print what a host learns of the plug-in, and its factory patterns
  --list-presets        print the factory patterns: index, file and pattern name
  --quiet               no progress bar and no summary
  --timing              prints the seconds spent inside the plug-in and in all
  --help                this text

Exit codes: 0 done, 1 the plug-in refused the start state, 2 bad option or value,
3 plug-in missing or unloadable, 4 an input file unreadable, 5 an output file unwritable.
)";
}
