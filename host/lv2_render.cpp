/*
 * Renders MIDI and audio input offline through an LV2 plug-in, block by block, and writes audio, a
 * picture and, if asked, the end state. RenderLv2 drives the helpers in a fixed order: ReadRecord
 * gathers a start state that is held in memory, LoadStart hands it to the plug-in or lets lilv
 * load one and then applies the settings, and the block loop queues the transport position and
 * MIDI before each Run. Helpers report through an error string, which Fail prints as it passes the
 * exit code on. Replacing the targets is the last step that can fail, after audio, state and
 * picture are done.
 */
#include "host/lv2_render.h"

#include <lv2/atom/atom.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#include "host/factory_patterns.h"
#include "host/input_file.h"
#include "host/input_signal.h"
#include "host/lv2_plugin.h"
#include "host/midi_file.h"
#include "host/pattern_grid.h"
#include "host/plugin_info.h"
#include "host/program_file.h"
#include "host/progress_bar.h"
#include "host/render.h"
#include "host/render_output.h"
#include "lv2/lv2_uris.h"
#include "platform/four_char_code.h"

namespace {

int Fail(int code, const std::string& message)
{
    std::cerr << "tolvane-render: " << message << "\n";
    return code;
}

// Decides the format for both loading and saving state. The comparison is case-sensitive, so
// "a.fxp" is a program file while "a.FXP" goes to lilv's state files.
bool IsProgramFile(const std::string& path)
{
    return std::filesystem::path(path).extension() == ".fxp";
}

// Tolvane's start state as its state record, from a factory pattern or a VST program file.
struct Lv2StartState {
    std::vector<unsigned char> record;  // empty: none, or one the plug-in reads from a file
    // File name or path of the record, needed only to name it when the plug-in refuses it.
    std::string source;
};

// Fills start only when the state comes as a record. For a preset URI, a lilv state file or no
// state at all it returns true with the record empty, and LoadStart takes the matching path from
// there.
bool ReadRecord(const RenderOptions& options, Lv2Plugin& plugin, const std::string& resources, Lv2StartState& start,
                std::string& error)
{
    const bool tolvane = plugin.Uri() == TOLVANE_LV2_URI;
    // An LV2 preset's URI is loaded as a host loads the preset, through lilv.
    std::optional<FactoryPattern> pattern;
    if (tolvane && !options.preset.empty()) {
        pattern = FindFactoryPattern(resources, options.preset);
    }
    // A preset text with a colon may be a URI, so it fails here only if it matches a factory
    // pattern that is not present. Without a colon it must be a factory pattern: "Foo" with no
    // match is an error, "urn:foo" with no match falls through.
    if (!options.preset.empty() && tolvane && (pattern || options.preset.find(':') == std::string::npos)) {
        if (!pattern || !pattern->present) {
            error = "no factory pattern \"" + options.preset + "\" in " + plugin.BundleFolder() + "resources";
            return false;
        }
        start.record = std::move(pattern->chunk);
        start.source = pattern->fileName;
    } else if (!options.statePath.empty() && IsProgramFile(options.statePath)) {
        std::vector<unsigned char> bytes;
        ProgramFile program;
        if (!ReadInputFile(options.statePath, "cannot read state file", bytes, error)) {
            return false;
        }
        if (!ParseProgramFile(bytes, program, error)) {
            error = "bad state file " + options.statePath + ": " + error;
            return false;
        }
        // The record is restored under Tolvane's own key, so the loaded plug-in, the program's id
        // and its kind of content must all fit before the chunk is taken.
        if (!tolvane || program.pluginId != FourCharCode("Tlvn") || !program.opaque) {
            error = "state file " + options.statePath + " holds no Tolvane state chunk for <" + plugin.Uri() + ">";
            return false;
        }
        start.record = program.chunk;
        start.source = options.statePath;
    }
    return true;
}

// On failure, code says which kind of failure it was. On success it holds a leftover value, so the
// caller must read it only when this returns false.
bool LoadStart(const RenderOptions& options, Lv2Plugin& plugin, const Lv2StartState& start, int& code,
               std::string& error)
{
    code = kExitRenderFailed;
    // One source wins: the record first, then the state file, then the preset. The settings come
    // after whichever was loaded, since loading later would overwrite them.
    if (!start.record.empty()) {
        if (!plugin.RestoreProperty(TOLVANE_LV2_STATE_KEY, LV2_ATOM__Chunk, start.record)) {
            error = "the plug-in refused the state in " + start.source + " (" + std::to_string(start.record.size()) +
                    " bytes)";
            return false;
        }
    } else if (!options.statePath.empty()) {
        code = kExitInputUnreadable;
        return plugin.LoadStateFile(options.statePath, error);
    } else if (!options.preset.empty()) {
        code = kExitInputUnreadable;
        return plugin.LoadPreset(options.preset, error);
    }
    for (const std::string& setting : options.settings) {
        // The last equals sign splits the setting, so a control name may contain one: "a=b=0.5"
        // sets "a=b" to 0.5.
        const size_t equals = setting.rfind('=');
        const std::string key = setting.substr(0, equals);
        char* end = nullptr;
        const float value = std::strtof(setting.c_str() + equals + 1, &end);
        code = kExitBadOption;
        // The number must fill the rest of the text: "gain=" leaves end at its start and
        // "gain=0.5x" leaves it on the x, and both are refused. The control is touched only once
        // the number is good. SetControl explains its own refusals; the general message covers a
        // malformed number.
        if (*end != 0 || end == setting.c_str() + equals + 1 || !plugin.SetControl(key, value, error)) {
            if (error.empty()) {
                error = "--set: bad value in \"" + setting + "\"";
            }
            return false;
        }
    }
    return true;
}

void PrintInfo(Lv2Plugin& plugin, std::ostream& out)
{
    out << "LV2 plug-in <" << plugin.Uri() << ">: " << plugin.Name() << "\n";
    out << "bundle: " << plugin.BundleFolder() << "\n";
    out << "controls: " << plugin.Controls().size() << "\n";
    for (size_t c = 0; c < plugin.Controls().size(); ++c) {
        // The number printed first is the port index, not the position in this list, and
        // SetControl accepts it as a key.
        const Lv2Plugin::Control& control = plugin.Controls()[c];
        char line[256];
        std::snprintf(line, sizeof line, "  %3u %-18s %-18s %g .. %g, default %g\n", control.index,
                      control.symbol.c_str(), control.name.c_str(), static_cast<double>(control.minimum),
                      static_cast<double>(control.maximum), static_cast<double>(control.defaultValue));
        out << line;
    }
    out << "events: " << (plugin.TakesEvents() ? "MIDI and time positions through its event port" : "no event port")
        << "\n";
}

// LoadPreset takes either the label or the URI. For Tolvane, though, ReadRecord looks up a label
// without a colon among the factory patterns only, so there the URI is the form to pass.
void PrintPresets(Lv2Plugin& plugin, std::ostream& out)
{
    out << "LV2 presets:\n";
    for (const auto& [label, uri] : plugin.Presets()) {
        out << "  " << label << "  <" << uri << ">\n";
    }
}

// The MIDI message's length by its status: program change and channel pressure carry one byte.
uint32_t MessageSize(uint8_t status)
{
    // Masking drops the channel: 0xC5 becomes 0xC0 and gives 2 bytes with the status, 0x95 becomes
    // 0x90 and gives 3.
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

// The transport at the first frame of a block, as the VST side reports it: 4/4 at the tempo,
// playing from startBeat.
Lv2Position PositionAt(const RenderOptions& options, long long frame)
{
    const double beatsPerSample = options.bpm / (60.0 * options.sampleRate);
    Lv2Position position;
    position.speed = 1.0;
    // Computed from the absolute frame rather than added up per block, so rounding errors do not
    // build up over a long render.
    position.beat = options.startBeat + static_cast<double>(frame) * beatsPerSample;
    // Frames count from beat 0, not from the start of the render. At 120 bpm and 48000 Hz a beat
    // is 24000 frames, so startBeat 4 puts the first block at frame 96000.
    position.frame = std::llround(options.startBeat / beatsPerSample) + frame;
    // Rounding down keeps barBeat from 0 up to 4 even before beat 0: beat 9.5 is bar 2, beat 1.5,
    // and beat -1 is bar -1, beat 3.
    position.bar = static_cast<int64_t>(std::floor(position.beat / 4.0));
    position.barBeat = static_cast<float>(position.beat - 4.0 * static_cast<double>(position.bar));
    position.beatUnit = 4;
    position.beatsPerBar = 4.0f;
    position.beatsPerMinute = static_cast<float>(options.bpm);
    return position;
}

}  // namespace

int RenderLv2(const RenderOptions& options)
{
    std::string error;
    // The largest block the loop can ask for. The plug-in is loaded with this limit and the input
    // buffers have this size, so the block sizes chosen below must stay within it.
    const int maxBlock = options.randomBlocks ? kMaxRandomBlock : options.blockSize;
    auto plugin = Lv2Plugin::Load(options.lv2, options.sampleRate, maxBlock, error);
    if (!plugin) {
        return Fail(kExitPluginUnloadable, error);
    }
    const bool tolvane = plugin->Uri() == TOLVANE_LV2_URI;
    const std::string resources = plugin->BundleFolder() + "resources";
    // Listing ends the run here, before inputs are read or outputs opened.
    if (options.info || options.listPresets) {
        if (options.info) {
            PrintInfo(*plugin, std::cout);
        }
        if (tolvane) {
            std::cout << "factory patterns:\n";
            PrintFactoryPatterns(ListFactoryPatterns(resources), resources, std::cout);
        }
        PrintPresets(*plugin, std::cout);
        return kExitOk;
    }

    // Everything that can be missing is read before the plug-in hears of it.
    Lv2StartState start;
    if (!ReadRecord(options, *plugin, resources, start, error)) {
        return Fail(kExitInputUnreadable, error);
    }
    std::vector<TimedMidiMessage> midi;
    InputSignal input;
    if (!ReadRenderInputs(options, midi, input, error)) {
        return Fail(kExitInputUnreadable, error);
    }
    int code = kExitOk;
    if (!LoadStart(options, *plugin, start, code, error)) {
        return Fail(code, error);
    }

    const long long frames = RenderFrames(options);
    RenderOutput output(options, frames);
    if (!output.Open(error)) {
        return Fail(kExitOutputUnwritable, error);
    }
    std::vector<float> left(static_cast<size_t>(maxBlock)), right(static_cast<size_t>(maxBlock));
    // Seeded from the options so that a run with random block sizes can be repeated.
    std::minstd_rand blockRandom(options.seed);
    std::uniform_int_distribution<int> randomSize(1, maxBlock);
    size_t nextMessage = 0;
    bool written = true;
    {
        // The enclosing scope ends the progress bar's life before state is saved and the summary
        // printed.
        ProgressBar progress(frames, !options.quiet);
        plugin->Activate();
        for (long long done = 0; done < frames && written;) {
            const int wanted = options.randomBlocks ? randomSize(blockRandom) : options.blockSize;
            // The last block is cut to what remains: 1000 frames in blocks of 512 run as 512 and
            // 488.
            const int count = static_cast<int>(std::min<long long>(wanted, frames - done));
            input.Fill(left.data(), right.data(), count);
            Lv2EventBuffer& events = plugin->Events();
            if (!options.noTime) {
                // The position goes in at frame 0 ahead of the MIDI, because events in an LV2
                // sequence must be in time order.
                events.AddPosition(0, PositionAt(options, done));
            }
            // nextMessage carries over between blocks, so each message is sent once; this relies
            // on midi being sorted by frame. With done and count both 512, a message at frame 700
            // goes out at offset 188, and one at 1024 waits for the next block.
            for (; nextMessage < midi.size() && midi[nextMessage].frame < done + count; ++nextMessage) {
                const TimedMidiMessage& message = midi[nextMessage];
                // A message before the start of the render has a negative frame and is played at
                // offset 0.
                events.AddMidi(std::max(0LL, message.frame - done), message.bytes, MessageSize(message.bytes[0]));
            }
            plugin->Run(left.data(), right.data(), count);
            const float* outLeft = plugin->Output(0);
            // A plug-in with one output feeds both channels.
            const float* outRight = plugin->NumOutputs() > 1 ? plugin->Output(1) : outLeft;
            written = output.Add(outLeft, outRight, count, error);
            done += count;
            progress.Update(done);
        }
        // A failed write ends the loop through its condition, so the plug-in is deactivated on
        // that path too.
        plugin->Deactivate();
    }
    // After a failed write CloseAudio is not called, and error still holds the reason for the
    // write failure.
    if (!written || !output.CloseAudio(error)) {
        return Fail(kExitOutputUnwritable, error);
    }

    std::vector<unsigned char> record;
    // Read once after the run, this record serves both the program file and the pattern in the
    // picture.
    const bool hasRecord = tolvane && plugin->SaveProperty(TOLVANE_LV2_STATE_KEY, record);
    if (!options.saveStatePath.empty()) {
        if (IsProgramFile(options.saveStatePath)) {
            if (!hasRecord) {
                return Fail(kExitOutputUnwritable, "only Tolvane's state is written as a program file: " +
                                                       options.saveStatePath);
            }
            ProgramFile program;
            program.pluginId = FourCharCode("Tlvn");
            program.pluginVersion = 1;
            program.parameterCount = static_cast<int32_t>(plugin->Controls().size());
            program.name = "LV2 state";
            program.chunk = record;
            if (!WriteProgramFile(output.StateFile(), options.saveStatePath, program, error)) {
                return Fail(kExitOutputUnwritable, error);
            }
        } else if (!plugin->SaveStateFile(options.saveStatePath, error)) {
            return Fail(kExitOutputUnwritable, error);
        }
    }
    PatternGrid grid;
    // A record that is absent or cannot be read as a grid is no error: the null pointer goes to
    // DrawPicture and the summary leaves out the pattern.
    const PatternGrid* pattern = hasRecord && ReadPatternGrid(record, grid) ? &grid : nullptr;
    const std::string title = std::filesystem::path(options.output).filename().string() + "  " + plugin->Name();
    if (!output.DrawPicture(title, pattern, error)) {
        return Fail(kExitOutputUnwritable, error);
    }
    // Only a run whose outputs are all complete replaces any of their targets.
    if (!output.Replace(error)) {
        return Fail(kExitOutputUnwritable, error);
    }
    if (!options.quiet) {
        output.PrintAudioSummary(", through LV2 <" + plugin->Uri() + ">");
        if (pattern) {
            std::printf("  pattern \"%s\": %d beats of %d steps\n", pattern->name.c_str(), pattern->beats,
                        pattern->stepsPerBeat);
        }
    }
    return kExitOk;
}
