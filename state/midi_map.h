// The persistent MIDI controller map: which controller drives which of the 50 parameters, and on
// which channel. Its 208-byte image is the map file and sits inside the state chunk.
// Controller numbers: -1 unassigned, 0 pitch bend, 1..128 control change 0..127 plus one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/parameter_layout.h"

constexpr int kNumControllers = 129;

struct InternalMIDIMap;

// The map as older versions stored it inside their 5760-byte state: read only.
struct ExternalMIDIMap_v1 {
    uint8_t Pointer[8];  // written by the older program; meaningless
    bool Changed;
    int32_t Channel;
    int32_t GlobalControl[3];  // global parameters 0..2
    int32_t SoundControl[4][9];  // fields 0..8 of each row
    uint8_t Padding[4];
};

struct ExternalMIDIMap_v2 {
    bool Changed;  // raised by writers after they finish; taken by the audio thread with one exchange
    int32_t Channel;  // 0..15 for MIDI channels 1..16; -1 MIDI input off
    int32_t GlobalControl[kNumGlobalParams];
    int32_t SoundControl[kNumSoundRows][kNumSoundParams];  // row k is the sound the user sees as k + 1

    ExternalMIDIMap_v2();
    explicit ExternalMIDIMap_v2(const ExternalMIDIMap_v1& legacy);

    // Audio thread (after taking Changed): rebuilds the compiled map in compile order: the six
    // global parameters, then each sound row's eleven fields. Entries are read whole, so a map
    // editor assigns them with SetRelaxed (state/relaxed.h) and then calls MarkChanged.
    void CompileInternalMap(InternalMIDIMap* map) const;

    // Writer threads, after every entry is stored: asks the audio thread to compile the map at its
    // next block, where it takes the flag back with one exchange.
    void MarkChanged();
    // Any thread: whether a change waits to be compiled.
    bool IsChanged() const;
};

static_assert(sizeof(ExternalMIDIMap_v1) == 176);
static_assert(offsetof(ExternalMIDIMap_v1, Changed) == 8 && offsetof(ExternalMIDIMap_v1, Channel) == 12);
static_assert(offsetof(ExternalMIDIMap_v1, GlobalControl) == 16 && offsetof(ExternalMIDIMap_v1, SoundControl) == 28);
static_assert(sizeof(ExternalMIDIMap_v2) == 208);
static_assert(offsetof(ExternalMIDIMap_v2, Changed) == 0);
static_assert(offsetof(ExternalMIDIMap_v2, Channel) == 4);
static_assert(offsetof(ExternalMIDIMap_v2, GlobalControl) == 8);
static_assert(offsetof(ExternalMIDIMap_v2, SoundControl) == 32);
