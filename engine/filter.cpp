#include "engine/filter.h"

BandPass::BandPass()
{
    Reset();
}

void BandPass::Reset()
{
    // The edges cannot be negative: -1 forces the coefficients to be computed on first use.
    LastUpper = Splat(-1.0f);
    LastLower = Splat(-1.0f);
    K0 = K1 = K2 = K3 = Splat(0.0f);
    for (int c = 0; c < 2; ++c) {
        for (int stage = 0; stage < 2; ++stage) {
            x0[c][stage] = x1[c][stage] = x2[c][stage] = Splat(0.0f);
            y0[c][stage] = y1[c][stage] = y2[c][stage] = Splat(0.0f);
        }
    }
}

Compression::Compression()
{
    Reset();
}

void Compression::Reset()
{
    Envelope = Splat(0.0f);
}
