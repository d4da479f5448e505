#include "engine/filter.h"

#include <cstring>

// PLACEHOLDER until the sound engine lands.
BandPass::BandPass()
{
    Reset();
}

void BandPass::Reset()
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void BandPass::Filter(float*, int, float, float, int) {}
void BandPass::ApplyFilter(float*, int, int, int) {}

Compression::Compression()
{
    Reset();
}

void Compression::Reset()
{
    std::memset(Envelope, 0, sizeof Envelope);
}

void Compression::Compress(float*, int, int, int) {}

void UnDenormalise(float&) {}
