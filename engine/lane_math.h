// Power and sine on four lanes, so that the compressor's gain and the sine oscillator are
// computed for all voices together instead of by four calls into the C library. Any thread,
// real-time safe; header only, since the voice renderer inlines it.
#pragma once

#include "engine/lanes.h"

// Four doubles: the compressor's gain needs y * log2(x) to better than float precision when the
// envelope is large (log2 of 1e4 times 0.99 is 13.2, and a float at 13 is off by up to 5e-7).
using WideLanes = double __attribute__((vector_size(32)));

// x to the power y for x finite and >= 0, y in [0, 1): the compressor's gain is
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

// The sine oscillator's sinf(6.28318548f * phase) for phase in [0, 1], and for small negative
// phases alike; within 3e-7 of it, most of which is sinf's own rounding of the product.
// For one sample's lanes or two samples' side by side.
template <typename V = Lanes>
PAIR_INLINE V Sin2Pi(V phase)
{
    // x = phase - round(phase), exact, in [-0.5, 0.5]; 1.5 * 2^23: adding it drops the fraction.
    V x = phase - ((phase + 12582912.0f) - 12582912.0f);
    // The oscillator's constant is 2 pi (1 + 2.78e-8); near phase 1, where its sine is steepest,
    // that shifts the sine by 1.7e-7.
    x += phase * 2.78275e-8f;

    // sin(2 pi x) = sin(2 pi (0.5 - x)): fold into [-0.25, 0.25].
    x = x > 0.25f ? 0.5f - x : (x < -0.25f ? -0.5f - x : x);

    // Near-minimax odd polynomial over [-0.25, 0.25]: 7e-9 before rounding.
    const V x2 = x * x;
    return x *
           (6.28318528f + x2 * (-41.3416806f + x2 * (81.6024764f + x2 * (-76.5811726f + x2 * 39.7598271f))));
}
