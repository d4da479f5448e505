#include "engine/filter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/dsp_util.h"

BandPass::BandPass()
{
    Reset();
}

void BandPass::Reset()
{
    for (int s = 0; s < 4; ++s) {
        LastUpper[s] = -1.0f;
        LastLower[s] = -1.0f;
    }
    std::memset(x0, 0, sizeof x0);
    std::memset(x1, 0, sizeof x1);
    std::memset(x2, 0, sizeof x2);
    std::memset(y0, 0, sizeof y0);
    std::memset(y1, 0, sizeof y1);
    std::memset(y2, 0, sizeof y2);
}

void BandPass::Filter(float* accumulator, int s, float u, float l, int channels)
{
    if (u != LastUpper[s] || l != LastLower[s]) {
        const float d = (1.0f + l) * (1.0f + u);
        K0[s] = -u / d;
        K1[s] = -K0[s];
        K2[s] = ((1.0f + l) * (1.0f - u) + (1.0f - l) * (1.0f + u)) / d;
        K3[s] = -((1.0f - l) * (1.0f - u)) / d;
        LastUpper[s] = u;
        LastLower[s] = l;
    }
    ApplyFilter(accumulator, s, 0, channels);
    ApplyFilter(accumulator, s, 1, channels);
}

void BandPass::ApplyFilter(float* accumulator, int s, int stage, int channels)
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

Compression::Compression()
{
    Reset();
}

void Compression::Reset()
{
    std::memset(Envelope, 0, sizeof Envelope);
}

void Compression::Compress(float* accumulator, int amount, int s, int channels)
{
    const float level =
        channels == 1 ? MYABS(accumulator[0]) : MYABS((accumulator[0] + accumulator[1]) * 0.5f);
    float& e = Envelope[s];
    if (level > e) {
        e = 0.99f * e + 0.01f * level;
    } else {
        e = 0.999f * e + 0.001f * level;
    }
    const float gain = 1.0f / MYMAX(0.05f, powf(e, static_cast<float>(amount) / 100.0f));
    accumulator[0] *= gain;
    if (channels > 1) {
        accumulator[1] *= gain;
    }
}

void UnDenormalise(float& x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    if ((bits & 0x7F800000u) == 0 && (bits & 0x007FFFFFu) != 0) {
        x = 0.0f;
    }
}
