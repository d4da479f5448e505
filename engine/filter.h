// The band-pass filter and the compressor shared by the four voices, with separate state per
// sound, working in place on the voices' channel accumulators. Audio thread; reset by suspend.
// The voices are processed together, one sound per lane; a call for one sound is a call with only
// its lane active. Inactive lanes keep their state. Defined here so that it inlines into the voice
// renderer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/dsp_util.h"
#include "engine/lane_math.h"
#include "engine/lanes.h"

// Flushes a denormal of either sign to +0; leaves everything else.
inline void UnDenormalise(float& x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if ((bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0) {
        x = 0.0f;
    }
}

// In lanes, compares on floats, which keep the chains through the filter's memories short: every
// magnitude below the smallest normal becomes +0, which leaves each value as it is but turns -0
// into +0.
inline void UnDenormalise(Lanes& x)
{
    const Lanes magnitude = FromBits(Bits(x) & 0x7FFFFFFF);
    x = Select(magnitude < 1.17549435e-38f, Splat(0.0f), x);
}

// Two samples' lanes, or any other vector of floats, alike.
template <typename V>
PAIR_INLINE void UnDenormalise(V& x)
{
    using Bits = decltype(x < x);
    const V magnitude = reinterpret_cast<V>(reinterpret_cast<Bits>(x) & 0x7FFFFFFF);
    x = magnitude < 1.17549435e-38f ? V{} : x;
}

// The same lane of a one-sound call.
inline LaneMask OnlyLane(int s)
{
    return SplatInt(s) == IntLanes{0, 1, 2, 3};
}

class BandPass {
public:
    BandPass();
    void Reset();

    // u and l are the band edges as fractions of the sample rate; channels is 1 or 2.
    void Filter(float* accumulator, int s, float u, float l, int channels)
    {
        Lanes lanes[2] = {Splat(accumulator[0]), Splat(channels > 1 ? accumulator[1] : 0.0f)};
        const LaneMask active = OnlyLane(s);
        Lanes k[4];
        SetBand(Splat(u), Splat(l), active, k);
        ApplySections(lanes, k, active, channels);
        accumulator[0] = lanes[0][s];
        if (channels > 1) {
            accumulator[1] = lanes[1][s];
        }
    }

    // The four sounds at once: recomputes the coefficients of the active lanes whose edges moved
    // and hands out the coefficients in force, K0, K1, K2, K3.
    void SetBand(Lanes u, Lanes l, LaneMask active, Lanes* k)
    {
        const LaneMask moved = active & ((u != LastUpper) | (l != LastLower));
        if (Any(moved)) {
            ComputeCoefficients(moved, u, l);
        }
        k[0] = K0;
        k[1] = K1;
        k[2] = K2;
        k[3] = K3;
    }

    // A run of samples, each with its band edges Upper and Lower: sets each sample's coefficients
    // K[4]. A coefficient is a function of the edges alone, so when an active lane's edges move
    // within the run they are computed for every sample, two at a time, and else the ones in force
    // serve the whole run.
    template <typename Sample>
    void SetBands(Sample* samples, int count, LaneMask active)
    {
        LaneMask moved{};
        for (int i = 0; i < count; ++i) {
            moved |= (samples[i].Upper != LastUpper) | (samples[i].Lower != LastLower);
        }
        if (!Any(active & moved)) {
            for (int i = 0; i < count; ++i) {
                samples[i].K[0] = K0;
                samples[i].K[1] = K1;
                samples[i].K[2] = K2;
                samples[i].K[3] = K3;
            }
            return;
        }
        int i = 0;
        for (; i + 1 < count; i += 2) {
            LanePairs k[4];
            Coefficients(Join(samples[i].Upper, samples[i + 1].Upper), Join(samples[i].Lower, samples[i + 1].Lower), k);
            #pragma GCC unroll 4
            for (int c = 0; c < 4; ++c) {
                samples[i].K[c] = Low(k[c]);
                samples[i + 1].K[c] = High(k[c]);
            }
        }
        if (i < count) {
            Coefficients(samples[i].Upper, samples[i].Lower, samples[i].K);
        }
        const Sample& last = samples[count - 1];
        K0 = Select(active, last.K[0], K0);
        K1 = Select(active, last.K[1], K1);
        K2 = Select(active, last.K[2], K2);
        K3 = Select(active, last.K[3], K3);
        LastUpper = Select(active, last.Upper, LastUpper);
        LastLower = Select(active, last.Lower, LastLower);
    }

    // Stage 0 and then stage 1, with the coefficients SetBand gave for this sample.
    void ApplySections(Lanes* accumulator, const Lanes* k, LaneMask active, int channels)
    {
        ApplyFilter(accumulator, 0, k, active, channels);
        ApplyFilter(accumulator, 1, k, active, channels);
    }

    // One second-order section with zeros at 0 Hz and half the sample rate.
    void ApplyFilter(Lanes* accumulator, int stage, const Lanes* k, LaneMask active, int channels)
    {
        for (int c = 0; c < channels; ++c) {
            // Computed before the memories shift by one sample: x1 and y0, y1 become x2, y1, y2.
            const Lanes x = accumulator[c];
            Lanes y = x * k[0] + x1[c][stage] * k[1] + y0[c][stage] * k[2] + y1[c][stage] * k[3];
            UnDenormalise(y);
            x2[c][stage] = Select(active, x1[c][stage], x2[c][stage]);
            x1[c][stage] = Select(active, x0[c][stage], x1[c][stage]);
            x0[c][stage] = Select(active, x, x0[c][stage]);
            y2[c][stage] = Select(active, y1[c][stage], y2[c][stage]);
            y1[c][stage] = Select(active, y0[c][stage], y1[c][stage]);
            y0[c][stage] = Select(active, y, y0[c][stage]);
            accumulator[c] = y;
        }
    }

    // A run of samples, each with its Accumulator[2] and the coefficients K[4] that SetBand gave
    // for it: both sections on both channels at once, the memories held through the run and
    // stored for the active lanes at its end.
    template <typename Sample>
    void ApplyRun(Sample* samples, int count, LaneMask active)
    {
        // [age][stage], as x0, x1, x2 and y0, y1, y2; the loops over the stages are unrolled, so
        // that the memories stay in registers and out of the chains through them.
        LanePairs in[3][2], out[3][2];
        #pragma GCC unroll 2
        for (int stage = 0; stage < 2; ++stage) {
            in[0][stage] = Join(x0[0][stage], x0[1][stage]);
            in[1][stage] = Join(x1[0][stage], x1[1][stage]);
            in[2][stage] = Join(x2[0][stage], x2[1][stage]);
            out[0][stage] = Join(y0[0][stage], y0[1][stage]);
            out[1][stage] = Join(y1[0][stage], y1[1][stage]);
            out[2][stage] = Join(y2[0][stage], y2[1][stage]);
        }
        for (int i = 0; i < count; ++i) {
            Sample& sample = samples[i];
            const LanePairs k[4] = {Join(sample.K[0], sample.K[0]), Join(sample.K[1], sample.K[1]),
                                    Join(sample.K[2], sample.K[2]), Join(sample.K[3], sample.K[3])};
            LanePairs x = Join(sample.Accumulator[0], sample.Accumulator[1]);
            #pragma GCC unroll 2
            for (int stage = 0; stage < 2; ++stage) {
                // No flush of its own, which would lengthen the chain from sample to sample by a
                // third: the block runs with flush-to-zero, so a result that would be denormal is 0.
                const LanePairs y = x * k[0] + in[1][stage] * k[1] + out[0][stage] * k[2] + out[1][stage] * k[3];
                in[2][stage] = in[1][stage];
                in[1][stage] = in[0][stage];
                in[0][stage] = x;
                out[2][stage] = out[1][stage];
                out[1][stage] = out[0][stage];
                out[0][stage] = y;
                x = y;
            }
            sample.Accumulator[0] = Low(x);
            sample.Accumulator[1] = High(x);
        }
        #pragma GCC unroll 2
        for (int stage = 0; stage < 2; ++stage) {
            Keep(x0, stage, in[0][stage], active);
            Keep(x1, stage, in[1][stage], active);
            Keep(x2, stage, in[2][stage], active);
            Keep(y0, stage, out[0][stage], active);
            Keep(y1, stage, out[1][stage], active);
            Keep(y2, stage, out[2][stage], active);
        }
    }

private:
    PAIR_INLINE static void Keep(Lanes (&memory)[2][2], int stage, LanePairs value, LaneMask active)
    {
        memory[0][stage] = Select(active, Low(value), memory[0][stage]);
        memory[1][stage] = Select(active, High(value), memory[1][stage]);
    }

    // K0, K1, K2, K3 for the edges, lane by lane, for one sample or two.
    template <typename V>
    PAIR_INLINE static void Coefficients(V u, V l, V* k)
    {
        const V one = V{} + 1.0f;
        const V d = (one + l) * (one + u);
        k[0] = -u / d;
        k[1] = -k[0];
        k[2] = ((one + l) * (one - u) + (one - l) * (one + u)) / d;
        k[3] = -((one - l) * (one - u)) / d;
    }

    void ComputeCoefficients(LaneMask moved, Lanes u, Lanes l)
    {
        Lanes k[4];
        Coefficients(u, l, k);
        K0 = Select(moved, k[0], K0);
        K1 = Select(moved, k[1], K1);
        K2 = Select(moved, k[2], K2);
        K3 = Select(moved, k[3], K3);
        LastUpper = Select(moved, u, LastUpper);
        LastLower = Select(moved, l, LastLower);
    }

    // Per sound, lane by lane: the edges the coefficients were computed for, and the coefficients.
    Lanes LastUpper, LastLower;
    Lanes K0, K1, K2, K3;
    // [channel][stage], a lane per sound: the last three inputs and outputs, x0 and y0 the newest.
    Lanes x0[2][2], x1[2][2], x2[2][2];
    Lanes y0[2][2], y1[2][2], y2[2][2];
};

class Compression {
public:
    Compression();
    void Reset();

    // amount is the sound's Compress field, 0..99.
    void Compress(float* accumulator, int amount, int s, int channels)
    {
        const Lanes lanes[2] = {Splat(accumulator[0]), Splat(channels > 1 ? accumulator[1] : 0.0f)};
        const Lanes gain = CompressorGain(Follow(lanes, OnlyLane(s), channels), Splat(static_cast<float>(amount) * 0.01f));
        for (int c = 0; c < channels; ++c) {
            accumulator[c] *= gain[s];
        }
    }

    // The four sounds at once: the envelopes of the active lanes follow the accumulator's level,
    // and the gain for an envelope follows from CompressorGain. Returns the envelopes.
    Lanes Follow(const Lanes* accumulator, LaneMask active, int channels)
    {
        const Lanes e = Followed(Envelope, channels == 1 ? accumulator[0] : Level(accumulator));
        Envelope = Select(active, e, Envelope);
        return e;
    }

    // The level the envelopes follow: the mean of the two channels.
    static Lanes Level(const Lanes* accumulator) { return (accumulator[0] + accumulator[1]) * 0.5f; }

    // One sample's step of the four sounds' envelopes towards a level: attack when the level is
    // above the envelope, else release. Both steps are taken and one kept, so that the choice is not
    // on the chain from sample to sample; 1 - 0.01 and 1 - 0.001 round to exactly 0.99 and 0.999.
    static Lanes Followed(Lanes envelope, Lanes level)
    {
        level = Select(level > 0.0f, level, -level);
        const Lanes attack = 0.99f * envelope + 0.01f * level;
        const Lanes release = 0.999f * envelope + 0.001f * level;
        return Select(level > envelope, attack, release);
    }

    // The envelopes held through a run of samples: taken at its start, kept for the active lanes
    // at its end.
    Lanes Envelopes() const { return Envelope; }
    void Keep(Lanes envelopes, LaneMask active) { Envelope = Select(active, envelopes, Envelope); }

private:
    Lanes Envelope;  // a lane per sound
};
