// A test seam: what a block that runs sees of the state, at its start (after its block-start
// steps) and at its end. Called on the audio thread while the block holds the state guard; it
// must read only what the audio thread may read there, single fields through state/relaxed.h.
// No face installs one.
#pragma once

#include "state/state.h"

class BlockObserver {
public:
    virtual ~BlockObserver() = default;
    virtual void BlockStarts(const ExternalStateData_v2& state) = 0;
    virtual void BlockEnds(const ExternalStateData_v2& state) = 0;
};
