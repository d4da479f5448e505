// VST program files (.fxp): a plug-in's state as a program, either an opaque chunk or a list of
// parameter values. Main thread of the render host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProgramFile {
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t parameterCount = 0;  // the plug-in's; in the list form also the number of values
    std::string name;            // program name, at most 27 characters
    bool opaque = true;          // chunk form; otherwise one value per parameter
    std::vector<unsigned char> chunk;
    std::vector<float> parameters;
};

// Reads a whole file; false with error set when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& error);

// Checks the header strictly: chunk magic, program kind, sizes that fit the file.
bool ParseProgramFile(const std::vector<unsigned char>& bytes, ProgramFile& program, std::string& error);

// Writes a program file with a correct header; false with error set when the file cannot be written.
bool WriteProgramFile(const std::string& path, const ProgramFile& program, std::string& error);
