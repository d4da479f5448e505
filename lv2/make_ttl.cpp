// make_lv2_ttl BUNDLE_FOLDER RESOURCE_FOLDER: writes the bundle's manifest.ttl, the plug-in's
// description Tolvane.ttl and the factory patterns as presets, presets.ttl. Names, ranges and
// defaults come from the engine itself, the presets from the factory pattern files built from
// the readable sources, so that neither can drift from what the module does. Build time only.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "lv2/lv2_face.h"
#include "lv2/port_table.h"
#include "presets/presets.h"

namespace {

class NoTransport : public TransportSource {
public:
    const Transport* ReadTransport() override { return nullptr; }
};

const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

// A float that reads back as the same float.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string number = text;
    if (number.find_first_of(".eE") == std::string::npos) {
        number += ".0";
    }
    return number;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string PresetUri(int index)
{
    return std::string(TOLVANE_LV2_URI) + ":preset:" + std::to_string(index);
}

bool IsLevel(int index)
{
    return index == IN_LEVEL || index == DRY_WET || index == OUT_LEVEL;
}

// Brings the engine to factory pattern i as a new instance loads it: the pattern's whole state
// except the three levels. The engine's own loader reads the module's bundle, which a build tool
// has not; the pattern files are the same.
bool LoadPattern(Engine& engine, const CPresets& presets, int i)
{
    if (!presets.HasPreset(i)) {
        return false;
    }
    auto image = std::make_unique<ExternalStateData_v2>(*engine.GetExternalState());
    std::memcpy(static_cast<void*>(image.get()), presets.getPresetData(i), kStateSize);
    const ExternalStateData_v2& current = *engine.GetExternalState();
    image->InLevel = current.InLevel;
    image->OutLevel = current.OutLevel;
    image->DryWet = current.DryWet;
    if (engine.setChunk(image.get(), static_cast<int32_t>(kStateSize), false) == 0) {
        return false;
    }
    // The shuffle type parameter is kept aside from the record, as a new instance sets it.
    engine.setParameter(SHUFFLE_TYPE, static_cast<float>(engine.GetExternalState()->getPattern().ShuffleType));
    return true;
}

std::string Manifest(const CPresets& presets)
{
    std::ostringstream out;
    out << kPrefixes;
    out << "<" TOLVANE_LV2_URI ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <Tolvane.so> ;\n"
        << "    rdfs:seeAlso <Tolvane.ttl> .\n\n"
        << "<" TOLVANE_LV2_UI_URI ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <Tolvane_ui.so> ;\n"
        << "    rdfs:seeAlso <Tolvane.ttl> .\n";
    for (int i = 0; i < presets.getNumPresets(); ++i) {
        if (presets.HasPreset(i)) {
            out << "\n<" << PresetUri(i) << ">\n"
                << "    a pset:Preset ;\n"
                << "    lv2:appliesTo <" TOLVANE_LV2_URI "> ;\n"
                << "    rdfs:seeAlso <presets.ttl> .\n";
        }
    }
    return out.str();
}

std::string ControlPort(Engine& engine, int index)
{
    char name[64];
    engine.getParameterName(index, name);
    const lv2ports::ControlRange range = lv2ports::Range(index);
    std::ostringstream out;
    out << "[\n"
        << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << lv2ports::Symbol(index) << "\" ;\n"
        << "        lv2:name " << Quoted(name) << " ;\n"
        << "        lv2:default " << Number(lv2ports::ToPort(index, engine.getParameter(index))) << " ;\n"
        << "        lv2:minimum " << Number(range.minimum) << " ;\n"
        << "        lv2:maximum " << Number(range.maximum);
    if (range.integer) {
        out << " ;\n        lv2:portProperty lv2:integer";
    }
    if (!range.choices.empty()) {
        out << " ;\n        lv2:portProperty lv2:enumeration";
        for (const lv2ports::ScalePoint& point : range.choices) {
            out << " ;\n        lv2:scalePoint [ rdfs:label " << Quoted(point.label)
                << " ; rdf:value " << Number(point.value) << " ]";
        }
    }
    out << "\n    ]";
    return out.str();
}

std::string AudioPort(uint32_t index, bool input, const char* symbol, const char* name)
{
    std::ostringstream out;
    out << "[\n"
        << "        a " << (input ? "lv2:InputPort" : "lv2:OutputPort") << ", lv2:AudioPort ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol \"" << symbol << "\" ;\n"
        << "        lv2:name \"" << name << "\"\n"
        << "    ]";
    return out.str();
}

std::string Description(Engine& engine)
{
    std::ostringstream out;
    out << kPrefixes << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n";
    out << "<" TOLVANE_LV2_URI ">\n"
        << "    a lv2:Plugin, doap:Project ;\n"
        << "    doap:name \"Tolvane\" ;\n"
        << "    doap:maintainer [ foaf:name \"Merrowby\" ] ;\n"
        << "    rdfs:comment \"Drum machine: four synthesised sounds fed by the input and played by a step "
           "sequencer, blended with the input.\" ;\n"
        << "    lv2:optionalFeature urid:map, lv2:hardRTCapable ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" TOLVANE_LV2_UI_URI "> ;\n"
        << "    lv2:port ";
    for (int i = 0; i < kNumParams; ++i) {
        out << ControlPort(engine, i) << " , ";
    }
    out << AudioPort(lv2ports::kInputLeft, true, "in_left", "Input Left") << " , "
        << AudioPort(lv2ports::kInputRight, true, "in_right", "Input Right") << " , "
        << AudioPort(lv2ports::kOutputLeft, false, "out_left", "Output Left") << " , "
        << AudioPort(lv2ports::kOutputRight, false, "out_right", "Output Right") << " , ";
    // Optional, so that hosts with audio and controls only (lv2apply) can run it without a transport.
    out << "[\n"
        << "        a lv2:InputPort, atom:AtomPort ;\n"
        << "        lv2:index " << lv2ports::kEvents << " ;\n"
        << "        lv2:symbol \"events\" ;\n"
        << "        lv2:name \"Events\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent, time:Position ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:portProperty lv2:connectionOptional\n"
        << "    ] .\n\n";
    // The editor works on the instance's engine itself, so the host must hand the instance over.
    out << "<" TOLVANE_LV2_UI_URI ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <Tolvane_ui.so> ;\n"
        << "    lv2:requiredFeature ui:parent, <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "    lv2:optionalFeature ui:idleInterface, ui:resize, ui:touch, ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface .\n\n";
    // The plug-in's own state properties, as its state and its presets hold them.
    out << "<" TOLVANE_LV2_STATE_KEY ">\n"
        << "    a rdf:Property ;\n"
        << "    rdfs:label \"state record\" ;\n"
        << "    rdfs:comment \"The whole state: patterns, sounds, levels and the MIDI map.\" ;\n"
        << "    rdfs:range atom:Chunk .\n\n"
        << "<" TOLVANE_LV2_PATTERN_KEY ">\n"
        << "    a rdf:Property ;\n"
        << "    rdfs:label \"factory pattern\" ;\n"
        << "    rdfs:comment \"A factory pattern by its index, loaded as the editor loads it: all but the levels.\" ;\n"
        << "    rdfs:range xsd:int .\n";
    return out.str();
}

// Each factory pattern restores through the state interface as a factory pattern load, and
// tells the host the port values it leads to, except the three levels it keeps.
std::string Presets(Engine& engine, const CPresets& presets)
{
    std::ostringstream out;
    out << kPrefixes;
    for (int i = 0; i < presets.getNumPresets(); ++i) {
        if (!LoadPattern(engine, presets, i)) {
            continue;
        }
        out << "<" << PresetUri(i) << ">\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo <" TOLVANE_LV2_URI "> ;\n"
            << "    rdfs:label " << Quoted(presets.getPresetName(i)) << " ;\n";
        for (int p = 0; p < kNumParams; ++p) {
            if (!IsLevel(p)) {
                out << "    lv2:port [ lv2:symbol \"" << lv2ports::Symbol(p) << "\" ; pset:value "
                    << Number(lv2ports::ToPort(p, engine.getParameter(p))) << " ] ;\n";
            }
        }
        out << "    state:state [ <" TOLVANE_LV2_PATTERN_KEY "> \"" << i << "\"^^xsd:int ] .\n\n";
    }
    return out.str();
}

bool Write(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << path << ": cannot be written\n";
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_lv2_ttl BUNDLE_FOLDER RESOURCE_FOLDER\n";
        return 2;
    }
    const std::string bundle = argv[1];
    const PresetsImplLinux presets(argv[2]);
    if (!presets.HasPreset(0)) {
        std::cerr << argv[2] << ": no factory pattern 0, which a new instance starts from\n";
        return 1;
    }
    NoTransport transport;
    Engine engine(transport);
    LoadPattern(engine, presets, 0);
    const std::string description = Description(engine);
    const bool written = Write(bundle + "/manifest.ttl", Manifest(presets)) &&
                         Write(bundle + "/Tolvane.ttl", description) &&
                         Write(bundle + "/presets.ttl", Presets(engine, presets));
    return written ? 0 : 1;
}
