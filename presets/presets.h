// The 16 factory patterns: complete states stored as VST program files among the bundle's
// resources, all read when the plug-in instance is created. Built on a host thread; read-only
// afterwards, so any thread may look them up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr int kNumFactoryPatterns = 16;
// The used part of a factory pattern file: its header and a state image.
constexpr size_t kPresetImageSize = 60 + 100000;

// Resource file names in index order.
extern const char* const presets[kNumFactoryPatterns];

class CPresets {
public:
    virtual ~CPresets() = default;

    int getNumPresets() const { return kNumFactoryPatterns; }
    // False for a slot whose file was missing or too short; such a slot has no name and no data.
    bool HasPreset(int i) const { return i >= 0 && i < kNumFactoryPatterns && PresetImages[i] != nullptr; }
    // The program name stored in the file; "" for an empty slot.
    const char* getPresetName(int i) const;
    // The 100000-byte state image; null for an empty slot.
    const void* getPresetData(int i) const;

protected:
    // The used part of each file (header and state image); null until read.
    std::unique_ptr<uint8_t[]> PresetImages[kNumFactoryPatterns];
};

// Reads the files from a resources folder: the bundle's own, or one a test or host names.
class PresetsImplLinux : public CPresets {
public:
    explicit PresetsImplLinux(const std::string& resourceFolder);

private:
    void LoadPresets(const std::string& resourceFolder);
};

// The collection of the bundle this code was loaded from.
CPresets* CreatePresets();

// One factory pattern file as the collection reads it: the header and the state image, the
// program name terminated inside its field. Any thread.
struct PresetFile {
    bool found = false;  // the file could be opened
    size_t read = 0;     // bytes read, at most a header and a state image
    std::unique_ptr<uint8_t[]> image;  // null unless the whole image was read
};
PresetFile ReadPresetFile(const std::string& resourceFolder, int index);
// The same reading into image, which holds kPresetImageSize bytes: false when the file cannot be
// opened, else read is the bytes read, and the name is terminated when the whole image was read.
bool ReadPresetImage(const std::string& resourceFolder, int index, uint8_t* image, size_t& read);
