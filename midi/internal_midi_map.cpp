/*
 * Empties the controller map by its counts alone: with every ParamCount at zero, processEvents
 * skips each event before it reaches the queue.
 */
#include "midi/internal_midi_map.h"

#include "midi/midi_map.h"

// PLACEHOLDER until MIDI control lands.
InternalMIDIMap::InternalMIDIMap()
{
    Reset();
    CurrentMidiEvent = 0;
}

void InternalMIDIMap::Reset()
{
    for (int32_t& count : ParamCount) {
        count = 0;
    }
    NumEvents = 0;
}

void InternalMIDIMap::Map(int, int) {}

void ExternalMIDIMap_v2::CompileInternalMap(InternalMIDIMap* map) const
{
    map->Reset();
}

bool InternalMIDIMap::QueueEvent(const VstMidiEvent*)
{
    return false;
}
