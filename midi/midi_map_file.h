// Map files ("tvm"): the 208-byte image of the persistent controller map, with no header.
// GUI thread; the audio thread picks a loaded map up through its Changed flag.
#pragma once

#include <cstddef>

#include "state/midi_map.h"

constexpr size_t kMidiMapFileSize = sizeof(ExternalMIDIMap_v2);

// Writes the map's image to path, replacing it only once complete. False, with any previous file
// as it was, when the file cannot be made or written whole.
bool SaveMidiMapFile(const ExternalMIDIMap_v2& map, const char* path);

// Replaces map with the first 208 bytes of path and marks it changed. False, with map untouched,
// when the file cannot be opened or is shorter. Controller numbers outside -1..128 and channels
// outside 0..15 are stored as -1, which drives and matches nothing just as they would, so every
// entry stays one the map editor can show.
bool LoadMidiMapFile(ExternalMIDIMap_v2& map, const char* path);
