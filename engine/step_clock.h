// Where the step clock stands. Block-size independence comes from one anchor per stretch of
// constant tempo and pattern (renewed at each pattern cycle): every sample's position is computed
// from the anchor and the number of samples since it, never carried from block to block, so a
// block boundary changes no position. Host sync keeps the anchor while the host's position agrees
// with it within a sample, and re-seats it only when the transport starts, stops or jumps.
// Audio thread only.
#pragma once

#include <cmath>
#include <cstdint>

struct PatternData_v2;

// A position this close below a step's start counts as reaching it. Far above the rounding of a
// position (about 1e-13 steps) and far below one sample (at least 3e-7 steps at 30 BPM, one step
// per beat and the highest rate), so that an exact tie resolves the same from any anchor.
constexpr double kTieSteps = 1e-9;

// x modulo m, in 0 <= result < m for m > 0, also for negative x.
inline double FlooredModulo(double x, double m)
{
    const double r = x - m * std::floor(x / m);
    return r >= 0.0 && r < m ? r : 0.0;
}

struct StepClock {
    // The stretch: the position in steps at sample `origin`, counted from the first sample of the
    // block being rendered (so negative for an anchor in an earlier block), and its speed.
    double anchor = 0.0;
    int64_t origin = 0;
    double stepsPerSample = 0.0;
    // What the stretch was computed for; a change of any of them starts a new one.
    const PatternData_v2* pattern = nullptr;
    int length = 0;  // steps; 0 before the first block after a reset
    int stepsPerBeat = 0;
    float bpm = 0.0f;
    float sampleRate = 0.0f;

    // The host's transport as the previous block heard it, with host sync on.
    bool heardHost = false;
    double hostBeat = 0.0;  // its position in quarter notes
    bool standing = false;  // it stood still: no step plays until it moves

    // Steps at sample i of the block, before wrapping: a run never reaches past one cycle.
    double RawAt(int64_t i) const { return anchor + static_cast<double>(i - origin) * stepsPerSample; }
    // Steps at sample i, wrapped into the pattern.
    double At(int64_t i) const
    {
        const double raw = RawAt(i);
        return raw < length ? raw : FlooredModulo(raw, length);
    }
    void Anchor(int64_t i, double position)
    {
        anchor = position;
        origin = i;
    }
};
