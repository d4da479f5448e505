/*
 * Sets up the persistent controller map, upgrades the older one and passes its changed flag
 * between threads. The upgrade starts from an unassigned map and overwrites the entries the older
 * layout has.
 */
#include "state/midi_map.h"

#include <atomic>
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

ExternalMIDIMap_v2::ExternalMIDIMap_v2(const ExternalMIDIMap_v1& legacy) : ExternalMIDIMap_v2()
{
    Channel = legacy.Channel;
    Changed = legacy.Changed;
    for (int k = 0; k < kNumSoundRows; ++k) {
        // Older rows end at FEEDBACK, so COMB and COMPRESS stay at -1, as do global parameters 3
        // to 5.
        for (int f = 0; f < 9; ++f) {
            SoundControl[k][f] = legacy.SoundControl[k][f];
        }
    }
    for (int i = 0; i < 3; ++i) {
        GlobalControl[i] = legacy.GlobalControl[i];
    }
}

void ExternalMIDIMap_v2::MarkChanged()
{
    // Release pairs with an acquiring read: a thread that sees true also sees the entries stored
    // before it.
    std::atomic_ref<bool>(Changed).store(true, std::memory_order_release);
}

bool ExternalMIDIMap_v2::IsChanged() const
{
    return std::atomic_ref<bool>(const_cast<bool&>(Changed)).load(std::memory_order_acquire);
}
