#include "host/factory_patterns.h"

#include <strings.h>

#include <charconv>
#include <filesystem>

namespace {

// The bundle's factory pattern files in the order the plug-in numbers them.
const char* const kFactoryPatternFiles[] = {
    "Snappy.fxp", "Adrenelin.fxp", "Alchemy.fxp", "Growly.fxp", "Sweet.fxp", "Abcess.fxp",
    "Apache.fxp", "C Beat.fxp", "Easy.fxp", "Think.fxp", "Seven.fxp", "CounterRhythm.fxp",
    "MultibandCompressor.fxp", "Combed 9th.fxp", "Deep Comb.fxp", "Gliss Bliss.fxp",
};

bool SameText(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

std::string ResourceFolderBeside(const std::string& pluginPath)
{
    return (std::filesystem::path(pluginPath).parent_path() / "resources").string();
}

std::vector<FactoryPattern> ReadFactoryPatterns(const std::string& resourceFolder)
{
    std::vector<FactoryPattern> patterns;
    int index = 0;
    for (const char* fileName : kFactoryPatternFiles) {
        FactoryPattern pattern;
        pattern.index = index++;
        pattern.fileName = fileName;
        pattern.path = (std::filesystem::path(resourceFolder) / fileName).string();
        std::vector<unsigned char> bytes;
        pattern.present = ReadFileBytes(pattern.path, bytes, pattern.problem) &&
                          ParseFactoryProgram(bytes, pattern.program, pattern.problem);
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

const FactoryPattern* FindFactoryPattern(const std::vector<FactoryPattern>& patterns, const std::string& key)
{
    int index = -1;
    const auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (failure == std::errc() && end == key.data() + key.size()) {
        return index >= 0 && index < static_cast<int>(patterns.size()) ? &patterns[static_cast<size_t>(index)] : nullptr;
    }
    for (const FactoryPattern& pattern : patterns) {
        const std::string stem = std::filesystem::path(pattern.fileName).stem().string();
        if (SameText(key, pattern.fileName) || SameText(key, stem) || (pattern.present && SameText(key, pattern.program.name))) {
            return &pattern;
        }
    }
    return nullptr;
}
