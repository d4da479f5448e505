// The band-pass filter and the compressor shared by the four voices, with separate state per
// sound, working in place on a voice's channel accumulator. Audio thread; reset by suspend.
#pragma once

class BandPass {
public:
    BandPass();
    void Reset();
    // u and l are the band edges as fractions of the sample rate; channels is 1 or 2.
    void Filter(float* accumulator, int s, float u, float l, int channels);
    void ApplyFilter(float* accumulator, int s, int stage, int channels);

private:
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
    void Compress(float* accumulator, int amount, int s, int channels);

private:
    float Envelope[4];
};

// Flushes a denormal of either sign to +0; leaves everything else.
void UnDenormalise(float& x);
