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
