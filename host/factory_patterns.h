// The factory pattern files of a plug-in bundle, as the render host offers them: by index, by
// file name or by the program name stored inside. Main thread of the render host.
#pragma once

#include <string>
#include <vector>

#include "host/program_file.h"

struct FactoryPattern {
    int index = 0;
    std::string fileName;  // "Snappy.fxp"
    std::string path;
    bool present = false;  // read and holding a state
    std::string problem;  // why not, when not present
    ProgramFile program;
};

// The bundle's resource folder: "resources" beside the module.
std::string ResourceFolderBeside(const std::string& pluginPath);

// All factory patterns in index order, each read from the folder when it is there.
std::vector<FactoryPattern> ReadFactoryPatterns(const std::string& resourceFolder);

// The pattern that key names: an index, a file name with or without ".fxp", or a program name,
// compared without regard to case. Null when none matches.
const FactoryPattern* FindFactoryPattern(const std::vector<FactoryPattern>& patterns, const std::string& key);
