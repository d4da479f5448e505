// The factory pattern files of a plug-in bundle, as the render host offers them: by index, by
// file name or by the program name stored inside. Read with the plug-in's own reader, so that the
// host takes exactly the files the plug-in would. Main thread of the render host.
#pragma once

#include <string>
#include <vector>

struct FactoryPattern {
    int index = 0;
    std::string fileName;              // "Snappy.fxp"
    bool present = false;              // read and holding a whole state
    std::string name;                  // the program name stored in the file
    std::vector<unsigned char> chunk;  // the state, from offset 60 of the file
};

// The bundle's resource folder: "resources" beside the module.
std::string ResourceFolderBeside(const std::string& pluginPath);

// All factory patterns in index order, each read from the folder when it is there.
std::vector<FactoryPattern> ReadFactoryPatterns(const std::string& resourceFolder);

// For a pattern that is not present: one line naming its file and what is wrong with it.
std::string WhyFactoryPatternIsMissing(const FactoryPattern& pattern, const std::string& resourceFolder);

// The pattern that key names: an index, a file name with or without ".fxp", or a program name,
// compared without regard to case. Null when none matches.
const FactoryPattern* FindFactoryPattern(const std::vector<FactoryPattern>& patterns, const std::string& key);
