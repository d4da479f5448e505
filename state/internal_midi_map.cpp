/*
 * Turns the persistent controller map into a list of parameters for each controller, and holds the
 * MIDI events queued for a block. CompileInternalMap clears the lists with Reset and refills them
 * through Map.
 */
#include "state/internal_midi_map.h"

#include <cstring>

#include "platform/trace.h"
#include "state/midi_map.h"
#include "state/relaxed.h"

InternalMIDIMap::InternalMIDIMap()
{
    Reset();
    CurrentMidiEvent = 0;
    KeptForNextBlock = false;
}

void InternalMIDIMap::Reset()
{
    // Old ParamList entries may stay, as only slots below the count are in use.
    for (int32_t& count : ParamCount) {
        count = 0;
    }
    NumEvents = 0;
}

void InternalMIDIMap::Map(int paramNum, int controlNum)
{
    DoTrace("InternalMIDIMap::Map() [%p] ParamNum = %d, ControlNum = %d", static_cast<void*>(this), paramNum,
            controlNum);
    // Unassigned entries, -1, end here, so the compile loops can pass every entry unfiltered.
    if (controlNum < 0 || controlNum >= kNumControllers) {
        return;
    }
    int32_t& count = ParamCount[controlNum];
    if (count < kMaxParamsPerController) {
        ParamList[count][controlNum] = paramNum;
        ++count;
    }
}

bool InternalMIDIMap::QueueEvent(const MidiEvent& event)
{
    if (NumEvents >= kMaxQueuedEvents) {
        return false;
    }
    Events[NumEvents] = event;
    ++NumEvents;
    // The event that fills the last slot is stored, yet the result is already false: no further
    // one fits.
    return NumEvents < kMaxQueuedEvents;
}

void InternalMIDIMap::KeepForNextBlock()
{
    int32_t kept = 0;
    for (int32_t i = CurrentMidiEvent; i < NumEvents; ++i) {
        // Copying forwards in place is sound because kept never passes i. With CurrentMidiEvent 3
        // and NumEvents 5, events 3 and 4 move to 0 and 1.
        Events[kept] = Events[i];
        Events[kept].frame = 0;
        ++kept;
    }
    NumEvents = kept;
    CurrentMidiEvent = 0;
    KeptForNextBlock = true;
}

void ExternalMIDIMap_v2::CompileInternalMap(InternalMIDIMap* map) const
{
    // The map editor assigns single controllers while blocks run; each is read whole.
    map->Reset();
    for (int i = 0; i < kNumGlobalParams; ++i) {
        map->Map(i, Relaxed(GlobalControl[i]));
    }
    for (int k = 0; k < kNumSoundRows; ++k) {
        for (int f = 0; f < kNumSoundParams; ++f) {
            map->Map(SoundParam(k, f), Relaxed(SoundControl[k][f]));
        }
    }
}
