// The host's side of an LV2 event port: one block's atom sequence of MIDI messages and time
// positions, written with the atom forge into a buffer of fixed capacity. Main thread of the
// render host (and of tests that play a host).
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cstdint>
#include <vector>

#include "host/lv2_urid_map.h"

// What a host's transport says at a frame of the block, in the host's beats.
struct Lv2Position {
    double speed = 1.0;  // 0 stopped, 1 playing
    int64_t frame = 0;   // the transport's sample position
    int64_t bar = 0;
    float barBeat = 0.0f;
    double beat = 0.0;  // beats from the song start
    bool hasBeat = true;  // some hosts send only the bar and the beat in it
    int32_t beatUnit = 4;
    float beatsPerBar = 4.0f;
    float beatsPerMinute = 120.0f;
};

class Lv2EventBuffer {
public:
    Lv2EventBuffer(Lv2UridMap& urids, size_t capacity) : storage(capacity / sizeof(uint64_t) + 1)
    {
        lv2_atom_forge_init(&forge, &urids.map);
        midiEvent = urids.Map(LV2_MIDI__MidiEvent);
        position = urids.Map(LV2_TIME__Position);
        speed = urids.Map(LV2_TIME__speed);
        frame = urids.Map(LV2_TIME__frame);
        bar = urids.Map(LV2_TIME__bar);
        barBeat = urids.Map(LV2_TIME__barBeat);
        beat = urids.Map(LV2_TIME__beat);
        beatUnit = urids.Map(LV2_TIME__beatUnit);
        beatsPerBar = urids.Map(LV2_TIME__beatsPerBar);
        beatsPerMinute = urids.Map(LV2_TIME__beatsPerMinute);
        Clear();
    }

    // An empty sequence; events are then added in time order.
    void Clear()
    {
        auto* bytes = reinterpret_cast<uint8_t*>(storage.data());
        lv2_atom_forge_set_buffer(&forge, bytes, storage.size() * sizeof(uint64_t));
        lv2_atom_forge_sequence_head(&forge, &frameHead, 0);
    }
    // False when the buffer is full.
    bool AddMidi(int64_t at, const uint8_t* bytes, uint32_t size)
    {
        return lv2_atom_forge_frame_time(&forge, at) && lv2_atom_forge_atom(&forge, size, midiEvent) &&
               lv2_atom_forge_write(&forge, bytes, size);
    }
    bool AddPosition(int64_t at, const Lv2Position& p)
    {
        LV2_Atom_Forge_Frame object;
        if (!lv2_atom_forge_frame_time(&forge, at) || !lv2_atom_forge_object(&forge, &object, 0, position)) {
            return false;
        }
        lv2_atom_forge_key(&forge, frame);
        lv2_atom_forge_long(&forge, p.frame);
        lv2_atom_forge_key(&forge, speed);
        lv2_atom_forge_float(&forge, static_cast<float>(p.speed));
        lv2_atom_forge_key(&forge, bar);
        lv2_atom_forge_long(&forge, p.bar);
        lv2_atom_forge_key(&forge, barBeat);
        lv2_atom_forge_float(&forge, p.barBeat);
        if (p.hasBeat) {
            lv2_atom_forge_key(&forge, beat);
            lv2_atom_forge_double(&forge, p.beat);
        }
        lv2_atom_forge_key(&forge, beatUnit);
        lv2_atom_forge_int(&forge, p.beatUnit);
        lv2_atom_forge_key(&forge, beatsPerBar);
        lv2_atom_forge_float(&forge, p.beatsPerBar);
        lv2_atom_forge_key(&forge, beatsPerMinute);
        const bool written = lv2_atom_forge_float(&forge, p.beatsPerMinute) != 0;
        lv2_atom_forge_pop(&forge, &object);
        return written;
    }

    // The sequence as the plug-in's port reads it.
    LV2_Atom_Sequence* Sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(storage.data()); }

private:
    std::vector<uint64_t> storage;  // atoms are 64-bit aligned
    LV2_Atom_Forge forge{};
    LV2_Atom_Forge_Frame frameHead{};
    LV2_URID midiEvent, position, speed, frame, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
};
