/*
 * Loads the factory pattern files from a folder into one memory image per slot and answers name
 * and data lookups from those images. The constructor runs LoadPresets, which calls ReadPresetFile
 * for each index, and that leaves the file work to ReadPresetImage. A missing or short file leaves
 * its slot null while the others still load, and both lookups test for that through HasPreset.
 */
#include "presets/presets.h"

#include <cstdio>

#include "state/state.h"
#include "platform/trace.h"
#include "platform/folders.h"
#include "state/program_file_format.h"

// presets.h writes this size as plain numbers; the build stops here if they part from the format's
// header size and the state size.
static_assert(kPresetImageSize == fxp::kHeaderSize + kStateSize);

const char* const presets[kNumFactoryPatterns] = {
    "Snappy.fxp", "Adrenelin.fxp", "Alchemy.fxp", "Growly.fxp", "Sweet.fxp", "Abcess.fxp",
    "Apache.fxp", "C Beat.fxp", "Easy.fxp", "Think.fxp", "Seven.fxp", "CounterRhythm.fxp",
    "MultibandCompressor.fxp", "Combed 9th.fxp", "Deep Comb.fxp", "Gliss Bliss.fxp",
};

const char* CPresets::getPresetName(int i) const
{
    // The pointer leads into the slot's image and is good only while the collection lives.
    return HasPreset(i) ? reinterpret_cast<const char*>(PresetImages[i].get() + fxp::kProgramNameOffset) : "";
}

const void* CPresets::getPresetData(int i) const
{
    return HasPreset(i) ? PresetImages[i].get() + fxp::kHeaderSize : nullptr;
}

PresetsImplLinux::PresetsImplLinux(const std::string& resourceFolder)
{
    LoadPresets(resourceFolder);
}

void PresetsImplLinux::LoadPresets(const std::string& resourceFolder)
{
    DoTrace("PresetsImplLinux::LoadPresets() %s", resourceFolder.c_str());
    for (int i = 0; i < kNumFactoryPatterns; ++i) {
        PresetFile file = ReadPresetFile(resourceFolder, i);
        if (!file.found) {
            continue;
        }
        DoTrace("Found resource %s", presets[i]);
        DoTrace("%s/%s", resourceFolder.c_str(), presets[i]);
        DoTrace("resource size %d", static_cast<int>(file.read));
        // Found but without an image means that fewer than kPresetImageSize bytes could be read.
        if (!file.image) {
            DoTrace("file bad");
            continue;
        }
        PresetImages[i] = std::move(file.image);
    }
}

bool ReadPresetImage(const std::string& resourceFolder, int index, uint8_t* image, size_t& read)
{
    read = 0;
    if (index < 0 || index >= kNumFactoryPatterns) {
        return false;
    }
    const std::string path = resourceFolder + "/" + presets[index];
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    // A longer file is accepted; what follows the state image is left unread.
    read = std::fread(image, 1, kPresetImageSize, file);
    std::fclose(file);
    if (read == kPresetImageSize) {
        // The menu shows this name: it must end inside its field whatever the file holds.
        image[fxp::kProgramNameOffset + fxp::kProgramNameSize - 1] = 0;
    }
    return true;
}

PresetFile ReadPresetFile(const std::string& resourceFolder, int index)
{
    PresetFile result;
    // The buffer starts without set values, so it is handed on only when the read filled all
    // 100060 bytes.
    auto image = std::make_unique_for_overwrite<uint8_t[]>(kPresetImageSize);
    result.found = ReadPresetImage(resourceFolder, index, image.get(), result.read);
    if (result.read == kPresetImageSize) {
        result.image = std::move(image);
    }
    return result;
}

CPresets* CreatePresets()
{
    // Ownership passes to the caller.
    return new PresetsImplLinux(BundleResourceFolder());
}
