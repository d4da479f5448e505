// The factory pattern files of a plug-in bundle, as the render host offers them: by index, by
// file name or by the program name stored inside. Read with the plug-in's own reader, so that the
// host takes exactly the files the plug-in would, and one at a time: a render keeps only the one
// it starts from. Main thread of the render host.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct FactoryPattern {
    int index = 0;
    std::string fileName;              // "Snappy.fxp"
    bool present = false;              // read and holding a whole state
    std::string name;                  // the program name stored in the file
    std::vector<unsigned char> chunk;  // the state, from offset 60 of the file; empty in a list
};

// The bundle's resource folder: "resources" beside the module.
std::string ResourceFolderBeside(const std::string& pluginPath);

// The pattern at index, its state included when present.
FactoryPattern ReadFactoryPattern(const std::string& resourceFolder, int index);

// All factory patterns in index order with their names, without their states.
std::vector<FactoryPattern> ListFactoryPatterns(const std::string& resourceFolder);

// For a pattern that is not present: one line naming its file and what is wrong with it.
std::string WhyFactoryPatternIsMissing(const FactoryPattern& pattern, const std::string& resourceFolder);

// The pattern that key names, read with its state: an index, a file name with or without
// ".fxp", or a program name, compared without regard to case; the first in index order that
// matches. Nothing when none does. Only a key that is no index reads more than one file.
std::optional<FactoryPattern> FindFactoryPattern(const std::string& resourceFolder, const std::string& key);
