#include "host/plugin_info.h"

#include <iomanip>

void PrintPluginInfo(LoadedPlugin& plugin, std::ostream& out)
{
    const AEffect* effect = plugin.Effect();
    out << "magic:          " << FourCharText(effect->magic) << "\n"
        << "name:           " << plugin.DispatchText(effGetEffectName) << "\n"
        << "vendor:         " << plugin.DispatchText(effGetVendorString) << "\n"
        << "product:        " << plugin.DispatchText(effGetProductString) << "\n"
        << "vendor version: " << plugin.Dispatch(effGetVendorVersion) << "\n"
        << "VST version:    " << plugin.Dispatch(effGetVstVersion) << "\n"
        << "unique ID:      " << FourCharText(effect->uniqueID) << "\n"
        << "programs:       " << effect->numPrograms << "\n"
        << "parameters:     " << effect->numParams << "\n"
        << "inputs:         " << effect->numInputs << "\n"
        << "outputs:        " << effect->numOutputs << "\n"
        << "flags:         ";
    const struct {
        int32_t flag;
        const char* name;
    } flags[] = {{effFlagsHasEditor, "has-editor"},       {effFlagsCanReplacing, "can-replacing"},
                 {effFlagsProgramChunks, "program-chunks"}, {effFlagsIsSynth, "synth"},
                 {effFlagsNoSoundInStop, "no-sound-in-stop"}, {effFlagsCanDoubleReplacing, "can-double-replacing"}};
    for (const auto& f : flags) {
        if (effect->flags & f.flag) {
            out << " " << f.name;
        }
    }
    out << "\ncanDo:\n";
    for (const char* text : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo", "1in2out", "2in2out"}) {
        out << "  " << std::left << std::setw(22) << text << plugin.CanDo(text) << "\n";
    }
    out << "parameters:\n";
    for (int32_t i = 0; i < effect->numParams; ++i) {
        out << "  " << std::right << std::setw(3) << i << "  " << std::left << std::setw(16)
            << plugin.DispatchText(effGetParamName, i) << std::setw(10) << plugin.DispatchText(effGetParamDisplay, i)
            << plugin.DispatchText(effGetParamLabel, i) << "\n";
    }
}
