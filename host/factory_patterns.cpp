/*
 * Loads factory patterns from a resource folder through ReadPresetImage. ReadFactoryPattern fills
 * one entry, and both the list and the search by key go through it. A file that does not yield a
 * whole image still gives an entry with its index and file name but present false.
 * WhyFactoryPatternIsMissing can then open that file again to word the reason.
 */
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

// The index is used unchecked to pick the file name, so it must lie from 0 to kNumFactoryPatterns
// - 1, as the callers here see to.
FactoryPattern ReadFactoryPattern(const std::string& resourceFolder, int index)
{
    FactoryPattern pattern;
    pattern.index = index;
    pattern.fileName = presets[index];
    // Read into the buffer the state is handed on in, whose header then makes way for it: one
    // allocation, and no second buffer to copy the state into.
    std::vector<unsigned char> image(kPresetImageSize);
    size_t read = 0;
    ReadPresetImage(resourceFolder, index, image.data(), read);
    pattern.present = read == kPresetImageSize;
    if (pattern.present) {
        // The name is copied out before the erase, which shifts the bytes that its offset counts
        // from.
        pattern.name = reinterpret_cast<const char*>(image.data() + fxp::kProgramNameOffset);
        image.erase(image.begin(), image.begin() + fxp::kHeaderSize);
        pattern.chunk = std::move(image);
    }
    return pattern;
}

std::vector<FactoryPattern> ListFactoryPatterns(const std::string& resourceFolder)
{
    std::vector<FactoryPattern> patterns;
    for (int i = 0; i < kNumFactoryPatterns; ++i) {
        patterns.push_back(ReadFactoryPattern(resourceFolder, i));
        patterns.back().chunk = {};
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

std::optional<FactoryPattern> FindFactoryPattern(const std::string& resourceFolder, const std::string& key)
{
    int index = -1;
    const auto [end, failure] = std::from_chars(key.data(), key.data() + key.size(), index);
    // Only a key that is a number to its last character counts as an index: "3" is pattern 3,
    // while "3x" stops at the x and is looked up as a name.
    if (failure == std::errc() && end == key.data() + key.size()) {
        if (index < 0 || index >= kNumFactoryPatterns) {
            return std::nullopt;
        }
        return ReadFactoryPattern(resourceFolder, index);
    }
    for (int i = 0; i < kNumFactoryPatterns; ++i) {
        const std::string fileName = presets[i];
        const std::string stem = std::filesystem::path(fileName).stem().string();
        FactoryPattern pattern = ReadFactoryPattern(resourceFolder, i);
        // File name and stem match even when the pattern is not present, so a caller can still say
        // what is wrong with it; the stored name exists only once the file was read.
        if (SameText(key, fileName) || SameText(key, stem) || (pattern.present && SameText(key, pattern.name))) {
            return pattern;
        }
    }
    return std::nullopt;
}
