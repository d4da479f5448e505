#include "midi/midi_map.h"

#include <cstring>

ExternalMIDIMap_v2::ExternalMIDIMap_v2()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    Changed = false;
    Channel = -1;
    for (int32_t& control : GlobalControl) {
        control = -1;
    }
    for (auto& row : SoundControl) {
        for (int32_t& control : row) {
            control = -1;
        }
    }
}
