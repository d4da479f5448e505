/*
 * Moves the controller map between memory and its file image, field by field at the struct's own
 * offsets. Saving fills a local image and hands it to SaveFileAtomically. Loading builds a
 * separate map and passes it through SanitizeMIDIMap before the caller's map changes, so a failed
 * read leaves that map alone.
 */
#include "midi/midi_map_file.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/atomic_file.h"
#include "state/state_sanitize.h"

static_assert(std::endian::native == std::endian::little, "map files are little-endian memory images");

namespace {

constexpr size_t kChannelOffset = offsetof(ExternalMIDIMap_v2, Channel);
constexpr size_t kGlobalOffset = offsetof(ExternalMIDIMap_v2, GlobalControl);
constexpr size_t kSoundOffset = offsetof(ExternalMIDIMap_v2, SoundControl);

}  // namespace

bool SaveMidiMapFile(const ExternalMIDIMap_v2& map, const char* path)
{
    // Zeroed so that padding bytes 1 to 3, which no field fills, are the same in each file.
    unsigned char image[kMidiMapFileSize] = {};
    image[0] = map.IsChanged() ? 1 : 0;
    std::memcpy(image + kChannelOffset, &map.Channel, sizeof map.Channel);
    std::memcpy(image + kGlobalOffset, map.GlobalControl, sizeof map.GlobalControl);
    std::memcpy(image + kSoundOffset, map.SoundControl, sizeof map.SoundControl);

    return SaveFileAtomically(path, [&](FILE* file) {
               return std::fwrite(image, 1, sizeof image, file) == sizeof image;
           }) == SaveResult::Saved;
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

    // Numbers that drive nothing become "unassigned", so the map editor's menus stay in bounds.
    ExternalMIDIMap_v2 loaded;
    // Byte 0, the saved Changed flag, is not read back: MarkChanged below raises the live one.
    std::memcpy(&loaded.Channel, image + kChannelOffset, sizeof loaded.Channel);
    std::memcpy(loaded.GlobalControl, image + kGlobalOffset, sizeof loaded.GlobalControl);
    std::memcpy(loaded.SoundControl, image + kSoundOffset, sizeof loaded.SoundControl);
    SanitizeMIDIMap(loaded);

    map.Channel = loaded.Channel;
    std::memcpy(map.GlobalControl, loaded.GlobalControl, sizeof map.GlobalControl);
    std::memcpy(map.SoundControl, loaded.SoundControl, sizeof map.SoundControl);
    // Comes last, because the audio thread takes the flag to mean that the entries are complete.
    map.MarkChanged();
    return true;
}
