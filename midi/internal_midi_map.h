// The compiled controller map and the per-block event queue. Audio thread only.
#pragma once

#include <cstdint>

#include "midi/midi_map.h"
#include "vst/aeffect.h"

constexpr int kMaxParamsPerController = 20;
constexpr int kMaxQueuedEvents = 200;

struct InternalMIDIMap {
    int32_t ParamList[kMaxParamsPerController][kNumControllers];  // [slot][controller]: parameter number
    int32_t ParamCount[kNumControllers];  // slots in use per controller, 0..20
    int32_t NumEvents;  // events queued for the current block
    int32_t CurrentMidiEvent;  // next event to apply
    VstMidiEvent Events[kMaxQueuedEvents];

    InternalMIDIMap();
    void Reset();
    void Map(int paramNum, int controlNum);
    bool QueueEvent(const VstMidiEvent* event);
};
