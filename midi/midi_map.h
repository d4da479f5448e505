// The persistent MIDI controller map: which controller drives which of the 50 parameters, and on
// which channel. Its 208-byte image is the map file and sits inside the state chunk.
// Controller numbers: -1 unassigned, 0 pitch bend, 1..128 control change 0..127 plus one.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kNumGlobalParams = 6;
constexpr int kNumSoundParams = 11;
constexpr int kNumControllers = 129;

struct InternalMIDIMap;

struct ExternalMIDIMap_v2 {
    bool Changed;  // raised by writers after they finish; taken by the audio thread with one exchange
    int32_t Channel;  // 0..15 for MIDI channels 1..16; -1 MIDI input off
    int32_t GlobalControl[kNumGlobalParams];
    int32_t SoundControl[4][kNumSoundParams];  // row k is the sound the user sees as k + 1

    ExternalMIDIMap_v2();
};

static_assert(sizeof(ExternalMIDIMap_v2) == 208);
static_assert(offsetof(ExternalMIDIMap_v2, Changed) == 0);
static_assert(offsetof(ExternalMIDIMap_v2, Channel) == 4);
static_assert(offsetof(ExternalMIDIMap_v2, GlobalControl) == 8);
static_assert(offsetof(ExternalMIDIMap_v2, SoundControl) == 32);
