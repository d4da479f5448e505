/*
 * Prints a report on a loaded plug-in and a table of factory patterns. PrintPluginInfo mixes
 * fields read directly from the effect record with queries dispatched to the plug-in while
 * printing, so the plug-in must be loaded and not yet closed. PrintFactoryPatterns works only from
 * the list it is given. Both set alignment on the caller's stream and leave it set.
 */
#include "host/plugin_info.h"

#include <algorithm>
#include <iomanip>

namespace {

// The category value is the position in the table, so the order of names matters: 2 gives "synth".
// Negative values and those from 12 up give "unknown".
const char* CategoryName(intptr_t category)
{
    static const char* const names[] = {"unknown",     "effect",          "synth",       "analysis",
                                        "mastering",   "spatializer",     "room effect", "surround",
                                        "restoration", "offline process", "shell",       "generator"};
    return category >= 0 && category < static_cast<intptr_t>(std::size(names)) ? names[category] : "unknown";
}

}  // namespace

void PrintPluginInfo(LoadedPlugin& plugin, std::ostream& out)
{
    const AEffect* effect = plugin.Effect();
    out << "magic:          " << FourCharText(effect->magic) << "\n"
        << "name:           " << plugin.DispatchText(effGetEffectName) << "\n"
        << "vendor:         " << plugin.DispatchText(effGetVendorString) << "\n"
        << "product:        " << plugin.DispatchText(effGetProductString) << "\n"
        << "vendor version: " << plugin.Dispatch(effGetVendorVersion) << "\n"
        << "VST version:    " << plugin.Dispatch(effGetVstVersion) << "\n"
        << "category:       " << CategoryName(plugin.Dispatch(effGetPlugCategory)) << "\n"
        << "unique ID:      " << FourCharText(effect->uniqueID) << "\n"
        << "version:        " << effect->version << "\n"
        << "programs:       " << effect->numPrograms << "\n"
        << "program name:   " << plugin.DispatchText(effGetProgramName) << "\n"
        << "parameters:     " << effect->numParams << "\n"
        << "inputs:         " << effect->numInputs << "\n"
        << "outputs:        " << effect->numOutputs << "\n"
        << "initial delay:  " << effect->initialDelay << "\n"
        << "flags:         ";
    // Bits without an entry here are not printed, and an effect with none of them leaves the list
    // after "flags:" empty.
    const struct {
        int32_t flag;
        const char* name;
    } flags[] = {{effFlagsHasEditor, "has-editor"},           {effFlagsCanReplacing, "can-replacing"},
                 {effFlagsProgramChunks, "program-chunks"},   {effFlagsIsSynth, "synth"},
                 {effFlagsNoSoundInStop, "no-sound-in-stop"}, {effFlagsCanDoubleReplacing, "can-double-replacing"}};
    for (const auto& f : flags) {
        if (effect->flags & f.flag) {
            out << " " << f.name;
        }
    }
    out << "\ncanDo (1 yes, 0 don't know, -1 no):\n";
    for (const char* text :
         {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "sendVstEvents", "sendVstMidiEvent",
          "1in1out", "1in2out", "2in2out", "bypass", "offline", "midiProgramNames"}) {
        // setw holds for the next item only, so it is repeated for each column, while left and
        // right last until changed. The answer is printed as the number the plug-in gave.
        out << "  " << std::left << std::setw(22) << text << plugin.CanDo(text) << "\n";
    }
    out << "parameters (index, name, value, display, label):\n";
    for (int32_t i = 0; i < effect->numParams; ++i) {
        // One row per parameter, such as index 0 with value 0.500000. Fixed notation with six
        // decimals keeps the values equally wide, so the display column lines up.
        out << "  " << std::right << std::setw(3) << i << "  " << std::left << std::setw(16) << plugin.ParameterName(i)
            << std::fixed << std::setprecision(6) << plugin.GetParameter(i) << "  " << std::setw(16)
            << plugin.DispatchText(effGetParamDisplay, i) << " " << plugin.DispatchText(effGetParamLabel, i) << "\n";
    }
    // Fixed notation would otherwise carry over to whatever the caller prints next on this stream.
    out << std::defaultfloat;
}

void PrintFactoryPatterns(const std::vector<FactoryPattern>& patterns, const std::string& folder, std::ostream& out)
{
    // none_of is also true for an empty list, so that prints the "none in" line too. As soon as
    // one pattern is present, the absent ones get rows of their own.
    if (std::none_of(patterns.begin(), patterns.end(), [](const FactoryPattern& p) { return p.present; })) {
        out << "  none in " << folder << "\n";
        return;
    }
    for (const FactoryPattern& pattern : patterns) {
        out << std::right << std::setw(3) << pattern.index << "  " << std::left << std::setw(26) << pattern.fileName
            << (pattern.present ? pattern.name : "(missing or not a whole state)") << "\n";
    }
}
