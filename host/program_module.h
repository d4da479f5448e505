// Modules beside the render host's program, loaded only for the runs that need them, so that
// other runs do not load their libraries. Main thread of the render host.
#pragma once

#include <string>

// The module of that file name in the running program's folder.
std::string ModuleBesideProgram(const std::string& fileName);

// Loads it for good (the libraries beneath keep process-wide state); null with why set when it
// cannot be loaded, naming what the module is for.
void* LoadModuleBesideProgram(const std::string& fileName, const std::string& what, std::string& why);
