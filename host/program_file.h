// VST program files (.fxp): a plug-in's state as a program, either an opaque chunk or a list of
// parameter values. Main thread of the render host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/atomic_file.h"

struct ProgramFile {
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t parameterCount = 0;  // the plug-in's; in the list form also the number of values
    std::string name;            // program name, at most 27 characters
    bool opaque = true;          // chunk form; otherwise one value per parameter
    std::vector<unsigned char> chunk;
    std::vector<float> parameters;
};

// Checks the header strictly: chunk magic, program kind, sizes that fit the file.
bool ParseProgramFile(const std::vector<unsigned char>& bytes, ProgramFile& program, std::string& error);

// The file's bytes, with a correct header.
std::vector<unsigned char> ProgramFileImage(const ProgramFile& program);

// Writes a program file into a new file beside path, which file.Replace() then puts in its place;
// false with error set when it cannot be written whole.
bool WriteProgramFile(AtomicFile& file, const std::string& path, const ProgramFile& program, std::string& error);
