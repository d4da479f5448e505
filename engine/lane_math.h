// The compressor's gain and the sine on lanes, so that they are computed for all voices together
// instead of by calls into the C library. Any thread,
// real-time safe; header only, since the voice renderer inlines it.
#pragma once

#include "engine/lanes.h"

// The compressor's gain for an envelope x (>= 0, finite) and an exponent y in [0, 1), the sound's
// Compress field times 0.01: 1 / max(0.05, x^y), computed as min(20, 2^(-y log2 x)) in floats, one
// sample's lanes or two samples' at a time. Within 3e-7 of the exact gain, relative, for every such
// x and y, so that a sample at or below full scale moves by well under 1e-6. Exactly 1 for y == 0
// and for x == 1, exactly 20 for x == 0 (or denormal, as the audio thread treats it) and y > 0.
template <typename V>
PAIR_INLINE V CompressorGain(V x, V y)
{
    using Ints = IntLanesOf<V>;
    // x = 2^e * m with m in [sqrt(1/2), sqrt(2)), from the bits.
    constexpr int32_t kSqrtHalf = 0x3f3504f3;
    const Ints bits = reinterpret_cast<Ints>(x);
    const V e = __builtin_convertvector((bits - kSqrtHalf) >> 23, V);
    const V m = reinterpret_cast<V>(((bits - kSqrtHalf) & 0x007fffff) + kSqrtHalf);

    // log2 m = 2 atanh(s) / ln 2 = s Q(s^2) with |s| <= 0.172: Q fitted to degree 3 over that range
    // leaves 4e-10.
    const V r = m - 1.0f;
    const V s = r / (r + 2.0f);
    const V s2 = s * s;
    const V log2M = s * (2.88539004f + s2 * (0.961798847f + s2 * (0.576715171f + s2 * 0.431717694f)));

    // t = y (e + log2 m) = n + f with n whole and |f| <= 1/2, kept to float precision of f whatever
    // the size of e: y splits into 12 high bits and the rest, whose products with e (8 bits) are
    // exact, and the whole part comes off before the small terms are added.
    const V yHigh = reinterpret_cast<V>(reinterpret_cast<Ints>(y) & static_cast<int32_t>(0xfffff000));
    const V high = yHigh * e;
    const V low = (y - yHigh) * e + y * log2M;
    constexpr float kRound = 12582912.0f;  // 1.5 * 2^23: adding it drops the fraction
    const V n = (high + kRound) - kRound;
    const V rest = (high - n) + low;  // high - n is exact
    const V carry = (rest + kRound) - kRound;
    const V f = rest - carry;

    // 2^-f for |f| <= 1/2, fitted to degree 6 over that range: within 2e-9.
    const V expF =
        1.0f + f * (-0.693147182f +
                    f * (0.240226507f + f * (-0.0555032715f + f * (0.00961805694f +
                                                                   f * (-0.0013400428f + f * 0.000154614449f)))));
    // 2^-(n + carry) from the bits, held where the gain is far past either end of its range.
    Ints k = __builtin_convertvector(-(n + carry), Ints);
    k = k < -125 ? Ints{} - 125 : k;
    k = k > 8 ? Ints{} + 8 : k;
    const V gain = expF * reinterpret_cast<V>((k + 127) << 23);
    const V limited = gain < 20.0f ? gain : V{} + 20.0f;

    const V silent = V{} + 20.0f;
    return (bits < 0x00800000) & (y != 0.0f) ? silent : limited;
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
