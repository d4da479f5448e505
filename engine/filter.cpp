#include "engine/filter.h"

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

void BandPass::ComputeCoefficients(int s, float u, float l)
{
    const float d = (1.0f + l) * (1.0f + u);
    K0[s] = -u / d;
    K1[s] = -K0[s];
    K2[s] = ((1.0f + l) * (1.0f - u) + (1.0f - l) * (1.0f + u)) / d;
    K3[s] = -((1.0f - l) * (1.0f - u)) / d;
    LastUpper[s] = u;
    LastLower[s] = l;
}

Compression::Compression()
{
    Reset();
}

void Compression::Reset()
{
    std::memset(Envelope, 0, sizeof Envelope);
}
