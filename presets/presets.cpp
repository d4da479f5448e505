#include "presets/presets.h"

#include <cstdio>

#include "state/state.h"
#include "platform/trace.h"
#include "platform/folders.h"
#include "state/program_file_format.h"

namespace {

constexpr size_t kImageSize = fxp::kHeaderSize + kStateSize;

}  // namespace

const char* const presets[kNumFactoryPatterns] = {
    "Snappy.fxp", "Adrenelin.fxp", "Alchemy.fxp", "Growly.fxp", "Sweet.fxp", "Abcess.fxp",
    "Apache.fxp", "C Beat.fxp", "Easy.fxp", "Think.fxp", "Seven.fxp", "CounterRhythm.fxp",
    "MultibandCompressor.fxp", "Combed 9th.fxp", "Deep Comb.fxp", "Gliss Bliss.fxp",
};

const char* CPresets::getPresetName(int i) const
{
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
        if (!file.image) {
            DoTrace("file bad");
            continue;
        }
        PresetImages[i] = std::move(file.image);
    }
}

PresetFile ReadPresetFile(const std::string& resourceFolder, int index)
{
    PresetFile result;
    if (index < 0 || index >= kNumFactoryPatterns) {
        return result;
    }
    const std::string path = resourceFolder + "/" + presets[index];
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return result;
    }
    result.found = true;
    auto image = std::make_unique_for_overwrite<uint8_t[]>(kImageSize);
    result.read = std::fread(image.get(), 1, kImageSize, file);
    std::fclose(file);
    if (result.read == kImageSize) {
        // The menu shows this name: it must end inside its field whatever the file holds.
        image[fxp::kProgramNameOffset + fxp::kProgramNameSize - 1] = 0;
        result.image = std::move(image);
    }
    return result;
}

CPresets* CreatePresets()
{
    return new PresetsImplLinux(BundleResourceFolder());
}
