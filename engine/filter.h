// The band-pass filter and the compressor shared by the four voices, with separate state per
// sound, working in place on a voice's channel accumulator. Audio thread; reset by suspend.
// The per-sample operations are defined here so that they inline into the voice renderer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/dsp_util.h"

// Flushes a denormal of either sign to +0; leaves everything else.
inline void UnDenormalise(float& x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if ((bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0) {
        x = 0.0f;
    }
}

class BandPass {
public:
    BandPass();
    void Reset();

    // u and l are the band edges as fractions of the sample rate; channels is 1 or 2.
    void Filter(float* accumulator, int s, float u, float l, int channels)
    {
        if (u != LastUpper[s] || l != LastLower[s]) {
            ComputeCoefficients(s, u, l);
        }
        ApplyFilter(accumulator, s, 0, channels);
        ApplyFilter(accumulator, s, 1, channels);
    }

    // One second-order section with zeros at 0 Hz and half the sample rate.
    void ApplyFilter(float* accumulator, int s, int stage, int channels)
    {
        for (int c = 0; c < channels; ++c) {
            x2[c][s][stage] = x1[c][s][stage];
            x1[c][s][stage] = x0[c][s][stage];
            x0[c][s][stage] = accumulator[c];
            y2[c][s][stage] = y1[c][s][stage];
            y1[c][s][stage] = y0[c][s][stage];
            float y = x0[c][s][stage] * K0[s] + x2[c][s][stage] * K1[s] + y1[c][s][stage] * K2[s] +
                      y2[c][s][stage] * K3[s];
            UnDenormalise(y);
            y0[c][s][stage] = y;
            accumulator[c] = y;
        }
    }

private:
    void ComputeCoefficients(int s, float u, float l);

    float LastUpper[4];
    float LastLower[4];
    float K0[4], K1[4], K2[4], K3[4];
    float x0[2][4][2], x1[2][4][2], x2[2][4][2];  // [channel][sound][stage]
    float y0[2][4][2], y1[2][4][2], y2[2][4][2];
};

class Compression {
public:
    Compression();
    void Reset();

    // amount is the sound's Compress field, 0..99.
    void Compress(float* accumulator, int amount, int s, int channels)
    {
        const float level =
            channels == 1 ? MYABS(accumulator[0]) : MYABS((accumulator[0] + accumulator[1]) * 0.5f);
        float& e = Envelope[s];
        if (level > e) {
            e = 0.99f * e + 0.01f * level;  // attack
        } else {
            e = 0.999f * e + 0.001f * level;  // release
        }
        const float gain = 1.0f / MYMAX(0.05f, powf(e, static_cast<float>(amount) * 0.01f));
        accumulator[0] *= gain;
        if (channels > 1) {
            accumulator[1] *= gain;
        }
    }

private:
    float Envelope[4];
};
