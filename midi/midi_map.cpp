/*
 * Builds a controller map with nothing assigned and MIDI input off, and widens a v1 map into the
 * same layout.
 */
#include "midi/midi_map.h"

#include <cstring>

ExternalMIDIMap_v2::ExternalMIDIMap_v2()
{
    // Also clears the padding after Changed, which the assignments below would leave as stray
    // memory.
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

// Delegates first, so that what v1 does not hold, sound fields 9 and 10 and globals 3 to 5, stays
// at -1.
ExternalMIDIMap_v2::ExternalMIDIMap_v2(const ExternalMIDIMap_v1& legacy) : ExternalMIDIMap_v2()
{
    Channel = legacy.Channel;
    Changed = legacy.Changed;
    for (int k = 0; k < 4; ++k) {
        for (int f = 0; f < 9; ++f) {
            SoundControl[k][f] = legacy.SoundControl[k][f];
        }
    }
    for (int i = 0; i < 3; ++i) {
        GlobalControl[i] = legacy.GlobalControl[i];
    }
}
