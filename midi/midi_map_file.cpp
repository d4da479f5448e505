#include "midi/midi_map_file.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "map files are little-endian memory images");

namespace {

constexpr size_t kChannelOffset = offsetof(ExternalMIDIMap_v2, Channel);
constexpr size_t kGlobalOffset = offsetof(ExternalMIDIMap_v2, GlobalControl);
constexpr size_t kSoundOffset = offsetof(ExternalMIDIMap_v2, SoundControl);

int32_t ControllerOrUnassigned(int32_t control)
{
    return control >= -1 && control < kNumControllers ? control : -1;
}

int32_t ChannelOrOff(int32_t channel)
{
    return channel >= 0 && channel <= 15 ? channel : -1;
}

}  // namespace

bool SaveMidiMapFile(const ExternalMIDIMap_v2& map, const char* path)
{
    unsigned char image[kMidiMapFileSize] = {};
    image[0] = map.IsChanged() ? 1 : 0;
    std::memcpy(image + kChannelOffset, &map.Channel, sizeof map.Channel);
    std::memcpy(image + kGlobalOffset, map.GlobalControl, sizeof map.GlobalControl);
    std::memcpy(image + kSoundOffset, map.SoundControl, sizeof map.SoundControl);

    FILE* file = std::fopen(path, "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(image, 1, sizeof image, file) == sizeof image;
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool LoadMidiMapFile(ExternalMIDIMap_v2& map, const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        return false;
    }
    unsigned char image[kMidiMapFileSize];
    const size_t got = std::fread(image, 1, sizeof image, file);
    std::fclose(file);
    if (got != sizeof image) {
        return false;
    }

    int32_t channel;
    int32_t global[kNumGlobalParams];
    int32_t sound[kNumSoundRows][kNumSoundParams];
    std::memcpy(&channel, image + kChannelOffset, sizeof channel);
    std::memcpy(global, image + kGlobalOffset, sizeof global);
    std::memcpy(sound, image + kSoundOffset, sizeof sound);

    map.Channel = ChannelOrOff(channel);
    for (int i = 0; i < kNumGlobalParams; ++i) {
        map.GlobalControl[i] = ControllerOrUnassigned(global[i]);
    }
    for (int k = 0; k < kNumSoundRows; ++k) {
        for (int f = 0; f < kNumSoundParams; ++f) {
            map.SoundControl[k][f] = ControllerOrUnassigned(sound[k][f]);
        }
    }
    map.MarkChanged();
    return true;
}
