// Approximations for the voice path where the library function costs more than the rest of a
// voice sample. Each stays within 1e-6 of the exact value relative to it. Any thread.
#pragma once

#include <cstdint>
#include <cstring>

// x^y for x >= 0 and |y| <= 1 (x = 0 gives 0 for y > 0). Relative error below 2e-7.
inline float PowNonNegative(float x, float y)
{
    if (y == 0.0f) {
        return 1.0f;
    }
    if (!(x > 0.0f)) {
        return 0.0f;
    }
    // x = 2^e * m with m in [sqrt(1/2), sqrt(2)).
    int32_t e = 0;
    if (x < 1.17549435e-38f) {
        x *= 18446744073709551616.0f;  // 2^64: lifts a denormal into the normal range
        e = -64;
    }
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    e += static_cast<int32_t>(bits >> 23) - 127;
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float mantissa;
    std::memcpy(&mantissa, &bits, sizeof mantissa);
    double m = mantissa;
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    // log2(m) = 2/ln2 * atanh(r), r = (m - 1) / (m + 1), |r| < 0.172: four odd terms.
    const double r = (m - 1.0) / (m + 1.0);
    const double r2 = r * r;
    const double log2m =
        r * (2.8853900817779268 + r2 * (0.9617966939259756 + r2 * (0.5770780163555854 + r2 * 0.4121985831111324)));
    // 2^z = 2^n * e^(f ln2), |f| <= 0.5: Taylor series to the seventh power.
    const double z = y * (static_cast<double>(e) + log2m);
    const double n = static_cast<double>(static_cast<int64_t>(z + (z >= 0.0 ? 0.5 : -0.5)));
    const double f = (z - n) * 0.6931471805599453;
    const double series =
        1.0 + f * (1.0 + f * (1.0 / 2 + f * (1.0 / 6 + f * (1.0 / 24 + f * (1.0 / 120 + f * (1.0 / 720 + f / 5040))))));
    const uint64_t scaleBits = static_cast<uint64_t>(static_cast<int64_t>(n) + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return static_cast<float>(series * scale);
}
