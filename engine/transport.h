// The host's transport as every plug-in face hands it to the engine: what the engine asks once per
// block while host sync is on.
#pragma once

#include <cstdint>

struct Transport {
    enum Field : uint32_t { kTempo = 1, kPosition = 2, kBarStart = 4, kTimeSignature = 8 };

    uint32_t valid = 0;  // the fields the host filled in
    double tempo = 120.0;  // beats per minute
    double position = 0.0;  // quarter notes from the song start; negative during a pre-roll
    double barStart = 0.0;  // quarter-note position of the current bar's first beat
    int32_t beatsPerBar = 4;
    int32_t beatUnit = 4;
    bool playing = false;  // the host reports its transport running
    bool changed = false;  // the host reports a start, stop, locate or loop since the last block
};

// Implemented by each face. Audio thread: the transport for the block about to run, or null when
// the host gives none.
class TransportSource {
public:
    virtual ~TransportSource() = default;
    virtual const Transport* ReadTransport() = 0;
};
