// The host's transport as LV2 time positions describe it, kept as the engine's transport record
// and moved on with the samples between positions: hosts send a position when the transport
// changes and at block starts, not necessarily every block. Audio thread only.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "engine/transport.h"

class Lv2Transport {
public:
    // map may be null: then no position is ever read.
    explicit Lv2Transport(const LV2_URID_Map* map);

    // Whether body is a time position object; Read takes its fields, keeping the earlier value
    // of any field it lacks. Speed 0 is a stopped transport.
    bool IsPosition(const LV2_Atom& body) const;
    void Read(const LV2_Atom_Object& position);
    // The clock after frames more samples at the current speed and tempo.
    void Advance(uint32_t frames, double sampleRate);

    // The record for the block about to run; null until the host sent a position.
    const Transport* Current() const { return known ? &time : nullptr; }
    // Called once a block has run: a start, stop or locate is reported once.
    void BlockDone() { time.changed = false; }

private:
    struct Uris {
        LV2_URID atomBlank, atomObject, atomInt, atomLong, atomFloat, atomDouble;
        LV2_URID position, speed, bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute;
    };
    bool Number(const LV2_Atom* atom, double& value) const;

    Uris uris{};
    bool mapped = false;
    Transport time;
    bool known = false;
    double speed = 0.0;
};
