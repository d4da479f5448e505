/*
 * Brings the plug-in to its start state and saves its final one. ReadStartState checks a pattern
 * or program file against the plug-in without changing it, LoadStartState then sends what was read
 * as one chunk or value by value, and ApplySetting changes single parameters; it belongs after
 * LoadStartState, which could overwrite them. SaveState goes the other way.
 */
#include "host/start_state.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>

#include "host/input_file.h"

namespace {

std::string Trimmed(const std::string& text)
{
    // Text of blanks alone gives npos, on which substr would throw, hence the test below.
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A key that is a number throughout is an index and is not tried as a name. The range is checked
// on the long, not on the narrowed index, so 4294967296 fails instead of becoming 0. Of parameters
// with the same name the first is taken.
bool ParameterIndex(const std::string& key, LoadedPlugin& plugin, int32_t& index)
{
    const int32_t count = plugin.Effect()->numParams;
    char* end = nullptr;
    const long number = std::strtol(key.c_str(), &end, 10);
    if (!key.empty() && *end == 0) {
        index = static_cast<int32_t>(number);
        return number >= 0 && number < count;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (strcasecmp(Trimmed(plugin.ParameterName(i)).c_str(), key.c_str()) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadStartState(const RenderOptions& options, const std::string& resourceFolder, LoadedPlugin& plugin,
                    StartState& state, std::string& error)
{
    // hasProgram goes back to false and is set only at the end, so a failure leaves nothing for
    // LoadStartState to send.
    state = StartState{};
    // A pattern wins over a state file when both are given.
    if (!options.preset.empty()) {
        std::optional<FactoryPattern> pattern = FindFactoryPattern(resourceFolder, options.preset);
        if (!pattern) {
            error = "no factory pattern \"" + options.preset + "\" (see --list-presets)";
            return false;
        }
        if (!pattern->present) {
            error = WhyFactoryPatternIsMissing(*pattern, resourceFolder);
            return false;
        }
        state.program.chunk = std::move(pattern->chunk);
        state.program.name = pattern->name;
        state.source = pattern->fileName;
    } else if (!options.statePath.empty()) {
        std::vector<unsigned char> bytes;
        if (!ReadInputFile(options.statePath, "cannot read state file", bytes, error)) {
            return false;
        }
        if (!ParseProgramFile(bytes, state.program, error)) {
            error = "bad state file " + options.statePath + ": " + error;
            return false;
        }
        state.source = options.statePath;
        const AEffect* effect = plugin.Effect();
        if (state.program.pluginId != effect->uniqueID) {
            error = "state file " + options.statePath + " belongs to plug-in '" + FourCharText(state.program.pluginId) +
                    "', not '" + FourCharText(effect->uniqueID) + "'";
            return false;
        }
        // Values are sent by index, so their number must match the plug-in's; for a chunk the
        // count is not compared.
        if (!state.program.opaque && state.program.parameterCount != effect->numParams) {
            error = "state file " + options.statePath + " holds " + std::to_string(state.program.parameterCount) +
                    " parameter values; the plug-in has " + std::to_string(effect->numParams);
            return false;
        }
    } else {
        // Neither was asked for: a success with hasProgram false, on which LoadStartState does
        // nothing.
        return true;
    }
    if (state.program.opaque && !plugin.UsesChunks()) {
        error = state.source + " holds a state chunk, but the plug-in takes no chunks";
        return false;
    }
    state.hasProgram = true;
    return true;
}

bool LoadStartState(StartState& state, LoadedPlugin& plugin, std::string& error)
{
    if (!state.hasProgram) {
        return true;
    }
    if (!state.program.opaque) {
        for (size_t i = 0; i < state.program.parameters.size(); ++i) {
            plugin.SetParameter(static_cast<int32_t>(i), state.program.parameters[i]);
        }
        return true;
    }
    // Taken before the chunk is moved away, as the error message needs it afterwards.
    const size_t size = state.program.chunk.size();
    if (!plugin.SetChunk(std::move(state.program.chunk))) {
        error = "the plug-in refused the state in " + state.source + " (" + std::to_string(size) + " bytes)";
        return false;
    }
    return true;
}

bool ApplySetting(const std::string& setting, LoadedPlugin& plugin, std::string& error)
{
    // The last equals sign divides, so a name may contain one: "A=B=0.5" sets "A=B" to 0.5.
    const size_t equals = setting.rfind('=');
    const std::string key = Trimmed(setting.substr(0, equals));
    const std::string valueText = Trimmed(setting.substr(equals + 1));
    int32_t index = -1;
    if (!ParameterIndex(key, plugin, index)) {
        error = "--set: no parameter \"" + key + "\" (see --info)";
        return false;
    }
    char* end = nullptr;
    const float value = std::strtof(valueText.c_str(), &end);
    // Text left over after the number is refused, as in "0.5x". The isfinite test is needed for
    // "nan", which would pass both range comparisons.
    if (valueText.empty() || *end != 0 || !std::isfinite(value) || value < 0.0f || value > 1.0f) {
        error = "--set: bad value \"" + valueText + "\" for " + key + " (expected 0 to 1)";
        return false;
    }
    plugin.SetParameter(index, value);
    return true;
}

bool SaveState(LoadedPlugin& plugin, const std::string& path, AtomicFile& file, std::string& error)
{
    const AEffect* effect = plugin.Effect();
    ProgramFile program;
    program.pluginId = effect->uniqueID;
    program.pluginVersion = effect->version;
    program.parameterCount = effect->numParams;
    program.name = plugin.DispatchText(effGetProgramName);
    program.opaque = plugin.UsesChunks();
    // UsesChunks alone decides the form; opaque records it, the flag by which LoadStartState
    // chooses between chunk and values.
    if (program.opaque) {
        program.chunk = plugin.GetChunk();
    } else {
        for (int32_t i = 0; i < effect->numParams; ++i) {
            program.parameters.push_back(plugin.GetParameter(i));
        }
    }
    return WriteProgramFile(file, path, program, error);
}
