// The plug-in's state before the render and after it: a factory pattern or a program file, then
// parameter settings; and the final state written back as a program file. Main thread.
#pragma once

#include <string>
#include <vector>

#include "host/factory_patterns.h"
#include "host/plugin_host.h"
#include "host/program_file.h"
#include "host/render_options.h"

// What the start state needs from files, read before anything is sent to the plug-in.
struct StartState {
    bool hasProgram = false;
    ProgramFile program;
    std::string source;  // the file it came from, for messages
};

// Reads --preset or --state; false with error set (an unreadable input) when the file is missing,
// damaged, meant for another plug-in or of a form this plug-in cannot take.
bool ReadStartState(const RenderOptions& options, const std::string& resourceFolder, LoadedPlugin& plugin,
                    StartState& state, std::string& error);

// Hands the program to the plug-in, its chunk given away; false with error set when the plug-in
// refuses it.
bool LoadStartState(StartState& state, LoadedPlugin& plugin, std::string& error);

// Applies one "NAME=VALUE" or "INDEX=VALUE"; false with error set for an unknown parameter or a
// value outside 0..1. Names are compared without regard to case or surrounding blanks.
bool ApplySetting(const std::string& setting, LoadedPlugin& plugin, std::string& error);

// Writes the plug-in's current state into a new file beside path (file.Replace() puts it in place):
// its chunk when it keeps programs as chunks, else its values.
bool SaveState(LoadedPlugin& plugin, const std::string& path, AtomicFile& file, std::string& error);
