// The current pattern of a Tolvane state chunk, read for drawing: which sound plays at which step,
// and when the steps fall in the render. Main thread of the render host.
#pragma once

#include <string>
#include <vector>

#include "state/state.h"

struct PatternGrid {
    std::string name;
    int stepsPerBeat = 4;
    int beats = 4;
    bool steps[kNumSounds][kMaxSteps] = {};  // sound index as in the state's Sounds
    bool hostSync = true;
    double bpm = 120.0;  // the state's own tempo, used without host sync

    int Length() const { return stepsPerBeat * beats; }
};

// Reads the current pattern from a state chunk; false when the chunk is not a Tolvane state.
bool ReadPatternGrid(const std::vector<unsigned char>& chunk, PatternGrid& grid);
