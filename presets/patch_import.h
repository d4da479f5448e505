// The file side of importing a patch saved by an older version: reads and checks the program file
// at path and gives its chunk, which the engine's chunk loader then takes (replacing the whole
// state, mixer levels and MIDI map included). Host or GUI thread.
#pragma once

#include <cstdint>
#include <vector>

// Null when the patch was read into chunk; otherwise the message for the user.
const char* ReadLegacyPatch(const char* path, std::vector<uint8_t>& chunk);
