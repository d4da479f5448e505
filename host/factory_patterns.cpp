#include "host/factory_patterns.h"

#include <strings.h>

#include <charconv>
#include <filesystem>

#include "host/input_file.h"
#include "presets/presets.h"
#include "state/program_file_format.h"
#include "state/state.h"

namespace {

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
    const PresetsImplLinux files(resourceFolder);
    std::vector<FactoryPattern> patterns;
    for (int i = 0; i < files.getNumPresets(); ++i) {
        FactoryPattern pattern;
        pattern.index = i;
        pattern.fileName = presets[i];
        pattern.present = files.HasPreset(i);
        if (pattern.present) {
            pattern.name = files.getPresetName(i);
            const auto* state = static_cast<const unsigned char*>(files.getPresetData(i));
            pattern.chunk.assign(state, state + kStateSize);
        }
        patterns.push_back(std::move(pattern));
    }
    return patterns;
}

std::string WhyFactoryPatternIsMissing(const FactoryPattern& pattern, const std::string& resourceFolder)
{
    const std::string path = resourceFolder + "/" + pattern.fileName;
    std::vector<unsigned char> bytes;
    std::string error;
    if (!ReadInputFile(path, "cannot read factory pattern", bytes, error)) {
        return error;
    }
    // The plug-in's reader takes a file that holds at least a header and a whole state.
    return "cannot read factory pattern " + path + ": it is cut short (" + std::to_string(bytes.size()) + " of " +
           std::to_string(fxp::kHeaderSize + kStateSize) + " bytes)";
}

const FactoryPattern* FindFactoryPattern(const std::vector<FactoryPattern>& patterns, const std::string& key)
{
    int index = -1;
    const auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), index);
    if (failure == std::errc() && end == key.data() + key.size()) {
        return index >= 0 && index < static_cast<int>(patterns.size()) ? &patterns[static_cast<size_t>(index)]
                                                                       : nullptr;
    }
    for (const FactoryPattern& pattern : patterns) {
        const std::string stem = std::filesystem::path(pattern.fileName).stem().string();
        if (SameText(key, pattern.fileName) || SameText(key, stem) ||
            (pattern.present && SameText(key, pattern.name))) {
            return &pattern;
        }
    }
    return nullptr;
}
