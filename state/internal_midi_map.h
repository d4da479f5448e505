// The compiled controller map and the per-block event queue. Audio thread only.
#pragma once

#include <cstdint>

#include "state/midi_map.h"

// One channel message as every plug-in face hands it over: its frame in the block and its bytes.
struct MidiEvent {
    int32_t frame;
    uint8_t data[3];
};

constexpr int kMaxParamsPerController = 20;
constexpr int kMaxQueuedEvents = 200;

struct InternalMIDIMap {
    int32_t ParamList[kMaxParamsPerController][kNumControllers];  // [slot][controller]: parameter number
    int32_t ParamCount[kNumControllers];  // slots in use per controller, 0..20
    int32_t NumEvents;  // events queued for the current block
    int32_t CurrentMidiEvent;  // next event to apply
    bool KeptForNextBlock;  // the events left of a block that could not run, due at the next one
    MidiEvent Events[kMaxQueuedEvents];

    InternalMIDIMap();
    void Reset();
    void Map(int paramNum, int controlNum);
    bool QueueEvent(const MidiEvent& event);
    // A block that could not run: its events not yet applied move to the front, due at frame 0 of
    // the next block, and the next event list is appended to them.
    void KeepForNextBlock();
};
