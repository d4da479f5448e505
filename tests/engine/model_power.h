// The power the voice model's compressor takes, in doubles: the engine computes the gain in floats
// within 3e-7 of this. Kept apart from the engine so that the model, the yardstick of the engine's
// speed and samples, stays as it was written.
#pragma once

#include "engine/lanes.h"

// Four doubles: the compressor's gain needs y * log2(x) to better than float precision when the
// envelope is large (log2 of 1e4 times 0.99 is 13.2, and a float at 13 is off by up to 5e-7).
using WideLanes = double __attribute__((vector_size(32)));

// x to the power y for x finite and >= 0, y in [0, 1): the model's compressor gain is
// 1 / max(0.05, Pow(envelope, amount * 0.01)). Within one float step of powf above 2^-126;
// exactly 1 for y == 0, exactly 0 for x == 0 (or denormal, as the audio thread treats it) and
// y > 0. Finite for every such lane, so that lanes of silent voices cost nothing but time.
inline Lanes Pow(Lanes x, Lanes y)
{
    // x = 2^e * m with m in [sqrt(1/2), sqrt(2)), from the bits.
    constexpr int32_t kSqrtHalf = 0x3f3504f3;
    const IntLanes bits = Bits(x);
    const IntLanes e = (bits - kSqrtHalf) >> 23;
    const Lanes m = FromBits(((bits - kSqrtHalf) & 0x007fffff) + kSqrtHalf);

    // ln m = 2 atanh s; |s| <= 0.172, so the series to s^11 leaves 2e-11. In pairs of terms, so
    // that the chain of dependent operations stays short.
    const WideLanes r = __builtin_convertvector(m, WideLanes) - 1.0;
    const WideLanes s = r / (r + 2.0);
    const WideLanes s2 = s * s;
    const WideLanes s4 = s2 * s2;
    const WideLanes lnM = 2.0 * s *
                          ((1.0 + s2 * (1.0 / 3)) +
                           s4 * ((1.0 / 5 + s2 * (1.0 / 7)) + s4 * (1.0 / 9 + s2 * (1.0 / 11))));
    constexpr double kLog2E = 1.4426950408889634;
    const WideLanes t = __builtin_convertvector(y, WideLanes) *
                        (__builtin_convertvector(e, WideLanes) + lnM * kLog2E);

    // 2^t = 2^n * e^g with n = round(t); |g| <= 0.347, so the series to g^9 leaves 7e-12. In pairs
    // of terms as above.
    constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: adding it drops the fraction
    const WideLanes n = (t + kRound) - kRound;
    constexpr double kLn2 = 0.6931471805599453;
    const WideLanes g = (t - n) * kLn2;
    const WideLanes g2 = g * g;
    const WideLanes g4 = g2 * g2;
    const WideLanes expG = ((1.0 + g) + g2 * (1.0 / 2 + g * (1.0 / 6))) +
                           g4 * ((1.0 / 24 + g * (1.0 / 120)) + g2 * (1.0 / 720 + g * (1.0 / 5040)) +
                                 g4 * (1.0 / 40320 + g * (1.0 / 362880)));

    // 2^n clamped as an integer, since comparisons on four doubles go lane by lane on the default
    // build: below 2^-126 its bits are those of 0, and only lanes of silent voices reach 2^127.
    IntLanes k = Min(__builtin_convertvector(n, IntLanes), SplatInt(127));
    k = Select(k < -127, SplatInt(-127), k);
    const Lanes power = __builtin_convertvector(expG, Lanes) * FromBits((k + 127) << 23);

    const Lanes zero = Splat(0.0f);
    return Select(y == zero, Splat(1.0f), Select(bits < 0x00800000, zero, power));
}
