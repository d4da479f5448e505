/*
 * Pins the numeric behaviour of the per-sample signal helpers: small arithmetic macros, denormal
 * flushing, a band-pass filter and a compressor. The filter and the compressor work in place on a
 * two-channel buffer and remember earlier samples per sound, so the order of calls matters and the
 * loops build a fresh input for each sample. Each test makes its own instance and so starts from a
 * reset memory. Exact comparisons stand where the result must be bit for bit the same, tolerances
 * where rounding is expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/dsp_util.h"
#include "engine/filter.h"

namespace {

constexpr float kPi = 3.14159265f;

// Steady-state peak of a sine at the given fraction of the sample rate through the filter.
float BandGain(float frequency, float u, float l)
{
    BandPass filter;
    float peak = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float accumulator[2] = {std::sin(2 * kPi * frequency * i), 0.0f};
        filter.Filter(accumulator, 0, u, l, 1);
        // Skips the start-up transient and measures the last 4999 samples. That is long enough for
        // the slowest sine used, 0.0005, whose period is 2000 samples.
        if (i > 15000) {
            peak = std::max(peak, std::fabs(accumulator[0]));
        }
    }
    return peak;
}

// Compares representations, since 0.0f == -0.0f holds and would hide a lost sign. Copying with
// memcpy avoids the undefined behaviour of reading a float through an integer pointer.
uint32_t Bits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

}  // namespace

TEST(Dsp, MinMaxAbs)
{
    EXPECT_EQ(MYMIN(3, -2), -2);
    EXPECT_EQ(MYMAX(3, -2), 3);
    EXPECT_EQ(MYMIN(0.5f, 0.25f), 0.25f);
    EXPECT_EQ(MYMAX(0.5f, 0.25f), 0.5f);
    EXPECT_EQ(MYABS(-1.5f), 1.5f);
    EXPECT_EQ(MYABS(2.0f), 2.0f);
}

TEST(Dsp, UnDenormaliseFlushesOnlyDenormals)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    const struct {
        float in;
        uint32_t out;
    } cases[] = {
        {tiny, Bits(0.0f)},
        {-tiny * 1000, Bits(0.0f)},
        {0.0f, Bits(0.0f)},
        {-0.0f, Bits(-0.0f)},
        {std::numeric_limits<float>::min(), Bits(std::numeric_limits<float>::min())},
        {-1.5f, Bits(-1.5f)},
        {std::numeric_limits<float>::infinity(), Bits(std::numeric_limits<float>::infinity())},
    };
    // Denormals of either sign become positive zero, while a negative zero that was already there
    // keeps its sign.
    for (const auto& c : cases) {
        float x = c.in;
        UnDenormalise(x);
        EXPECT_EQ(Bits(x), c.out) << c.in;
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    UnDenormalise(nan);
    EXPECT_TRUE(std::isnan(nan));
}

TEST(BandPass, PassesTheBandAndStopsBothEnds)
{
    // A band around 0.05 of the sample rate, width factor 2.
    const float u = 0.1f, l = 0.025f;
    // 0.05 is the geometric middle of the edges: 0.025 times 2, and 0.1 divided by 2.
    EXPECT_GT(BandGain(0.05f, u, l), 0.25f);
    EXPECT_LT(BandGain(0.0005f, u, l), 0.01f);
    EXPECT_LT(BandGain(0.4999f, u, l), 0.01f);
}

TEST(BandPass, ResetForcesNewCoefficientsEvenForZeroEdges)
{
    BandPass filter;
    float accumulator[2] = {1.0f, 1.0f};
    // Leaves sound 2 with coefficients and memory from a real band, which Reset has to clear.
    filter.Filter(accumulator, 2, 0.1f, 0.01f, 2);
    EXPECT_NE(accumulator[0], 0.0f);
    filter.Reset();
    // With both edges 0 the section's gain is 0; stale coefficients would let the impulse through.
    for (int i = 0; i < 4; ++i) {
        // An impulse followed by zeros, so a leftover in the delay memory would show in the later
        // samples.
        float impulse[2] = {i == 0 ? 1.0f : 0.0f, 0.0f};
        filter.Filter(impulse, 2, 0.0f, 0.0f, 2);
        EXPECT_EQ(impulse[0], 0.0f);
    }
}

TEST(BandPass, EqualEdgesStillFilterAndSoundsAndChannelsKeepTheirOwnMemory)
{
    BandPass filter;
    float a[2] = {1.0f, 0.0f};
    filter.Filter(a, 1, 0.05f, 0.05f, 2);
    EXPECT_TRUE(std::isfinite(a[0]));
    EXPECT_NE(a[0], 0.0f);
    // Channel 1 was fed silence and must stay silent, although channel 0 carried the impulse.
    EXPECT_EQ(a[1], 0.0f);
    // Sound 3 has seen nothing yet: the same impulse gives the same first output.
    float b[2] = {1.0f, 0.0f};
    filter.Filter(b, 3, 0.05f, 0.05f, 1);
    EXPECT_EQ(b[0], a[0]);
}

TEST(Compression, AmountZeroLeavesTheSignal)
{
    Compression compressor;
    for (int i = 0; i < 100; ++i) {
        float accumulator[2] = {0.3f * std::sin(0.1f * i), -0.2f};
        const float before[2] = {accumulator[0], accumulator[1]};
        // The envelope still sees a changing level here; at amount 0 the gain must be exactly 1
        // whatever it holds.
        compressor.Compress(accumulator, 0, 0, 2);
        EXPECT_EQ(accumulator[0], before[0]);
        EXPECT_EQ(accumulator[1], before[1]);
    }
}

TEST(Compression, AttackThenReleaseUpToTheGainLimit)
{
    Compression compressor;
    // From a reset envelope, level 1 gives E = 0.01 and, at amount 50, gain 1 / 0.1.
    float accumulator[2] = {1.0f, 1.0f};
    compressor.Compress(accumulator, 50, 1, 2);
    EXPECT_NEAR(accumulator[0], 10.0f, 1e-4f);
    EXPECT_NEAR(accumulator[1], 10.0f, 1e-4f);
    for (int i = 0; i < 2000; ++i) {
        float loud[2] = {1.0f, 1.0f};
        compressor.Compress(loud, 50, 1, 2);
    }
    // Near silence: E decays by 0.999 per sample, the gain rises and stops at 20.
    float previous = 0.0f;
    float gain = 0.0f;
    // 0.999 to the power 10000 is about 0.000045, so the envelope falls far enough for the limit
    // to be what stops the gain.
    for (int i = 0; i < 10000; ++i) {
        float quiet[2] = {1e-6f, 1e-6f};
        compressor.Compress(quiet, 50, 1, 2);
        gain = quiet[0] / 1e-6f;
        // The small slack absorbs rounding; apart from it the gain may not fall during the
        // release.
        EXPECT_GE(gain, previous - 1e-3f);
        previous = gain;
    }
    EXPECT_NEAR(gain, 20.0f, 1e-3f);
    // The other sounds' envelopes are untouched.
    float other[2] = {1.0f, 1.0f};
    compressor.Compress(other, 50, 0, 2);
    EXPECT_NEAR(other[0], 10.0f, 1e-4f);
}

TEST(Compression, OneChannelMeasuresAndScalesOnlyChannelZero)
{
    Compression compressor;
    float accumulator[2] = {-1.0f, 5.0f};
    compressor.Compress(accumulator, 50, 0, 1);
    // A gain of 10 shows that the 5.0 in channel 1 was left out of the measured level, and the
    // sign survives because only the magnitude is measured.
    EXPECT_NEAR(accumulator[0], -10.0f, 1e-4f);
    EXPECT_EQ(accumulator[1], 5.0f);
}
