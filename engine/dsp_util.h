// Plain minimum, maximum and absolute value used throughout the engine. Real-time safe.
#pragma once

inline int MYMIN(int a, int b)
{
    return a < b ? a : b;
}
inline int MYMAX(int a, int b)
{
    return a > b ? a : b;
}
inline float MYMIN(float a, float b)
{
    return a < b ? a : b;
}
inline float MYMAX(float a, float b)
{
    return a > b ? a : b;
}
inline float MYABS(float x)
{
    return x > 0 ? x : -x;
}

// A count of samples from a time: saturates instead of overflowing, and anything that is not a
// positive number is 0. The cap leaves room to add a few samples without overflow.
inline int SaturatedSamples(float samples)
{
    constexpr float kMost = 1073741824.0f;
    if (!(samples > 0.0f)) {
        return 0;
    }
    return samples >= kMost ? static_cast<int>(kMost) : static_cast<int>(samples);
}
