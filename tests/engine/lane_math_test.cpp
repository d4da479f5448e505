#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/lane_math.h"

namespace {

// The voice renderer runs a clone built for x86-64-v3 (with FMA) where the processor has it, the
// default build elsewhere; both must hold the bounds. Flattened as the renderer is, so that each
// build really has its own copy.
// The gain one sample's lanes at a time, and two samples' (lanes 4 to 7 a second sample); the
// pairs through memory, since the two builds pass 256-bit vectors differently.
[[gnu::flatten]] Lanes GainDefault(Lanes x, Lanes y)
{
    return CompressorGain(x, y);
}
[[gnu::flatten]] void GainPairsDefault(const LanePairs& x, const LanePairs& y, LanePairs& gain)
{
    gain = CompressorGain(x, y);
}
[[gnu::flatten]] Lanes Sin2PiDefault(Lanes phase)
{
    return Sin2Pi(phase);
}
#if defined(__x86_64__)
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] Lanes GainV3(Lanes x, Lanes y)
{
    return CompressorGain(x, y);
}
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] void GainPairsV3(const LanePairs& x, const LanePairs& y,
                                                                   LanePairs& gain)
{
    gain = CompressorGain(x, y);
}
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] Lanes Sin2PiV3(Lanes phase)
{
    return Sin2Pi(phase);
}
#endif

struct Build {
    const char* name;
    Lanes (*gain)(Lanes, Lanes);
    void (*gainPairs)(const LanePairs&, const LanePairs&, LanePairs&);
    Lanes (*sin2Pi)(Lanes);
    bool (*available)();
};

void PrintTo(const Build& build, std::ostream* out)
{
    *out << build.name;
}

const Build kBuilds[] = {
    {"Default", GainDefault, GainPairsDefault, Sin2PiDefault, [] { return true; }},
#if defined(__x86_64__)
    {"X86_64_V3", GainV3, GainPairsV3, Sin2PiV3,
     [] { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }},
#endif
};

class LaneMath : public testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        if (!GetParam().available()) {
            GTEST_SKIP() << "processor lacks " << GetParam().name;
        }
    }
};

// The compressor's exponents amount * 0.01 for every amount, and random ones between them.
std::vector<float> Exponents()
{
    std::vector<float> ys;
    for (int amount = 0; amount <= 99; ++amount) {
        ys.push_back(static_cast<float>(amount) * 0.01f);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> between(0.0f, 0.99f);
    for (int i = 0; i < 28; ++i) {
        ys.push_back(between(random));
    }
    return ys;
}

// Envelopes from 1e-30 to 1e4, log-spaced and each lane different, with exact 0 and the mantissa's
// fold points among them.
std::vector<float> Envelopes()
{
    std::vector<float> xs = {0.0f, 1.0f, 2.0f, 0.5f, std::sqrt(0.5f), std::sqrt(2.0f),
                             std::nextafter(std::sqrt(2.0f), 0.0f), 1e4f};
    constexpr int kSteps = 200000;
    for (int i = 0; i <= kSteps; ++i) {
        xs.push_back(std::pow(10.0f, -30.0f + 34.0f * static_cast<float>(i) / kSteps));
    }
    while (xs.size() % kNumLanes != 0) {
        xs.push_back(1.0f);
    }
    return xs;
}

// 1 / max(0.05, x^y) in doubles.
double ExactGain(float x, float y)
{
    return 1.0 / std::max(0.05, std::pow(static_cast<double>(x), static_cast<double>(y)));
}

TEST_P(LaneMath, CompressorGainFollowsTheExactGain)
{
    const std::vector<float> xs = Envelopes();
    double worst = 0.0;
    std::string worstAt;
    for (const float y : Exponents()) {
        for (size_t i = 0; i < xs.size(); i += 2 * kNumLanes) {
            const size_t j = std::min(i + kNumLanes, xs.size() - kNumLanes);
            const Lanes x = {xs[i], xs[i + 1], xs[i + 2], xs[i + 3]};
            const Lanes next = {xs[j], xs[j + 1], xs[j + 2], xs[j + 3]};
            const Lanes one = GetParam().gain(x, Splat(y));
            LanePairs two;
            GetParam().gainPairs(Join(x, next), Join(Splat(y), Splat(y)), two);
            for (int k = 0; k < 2 * kNumLanes; ++k) {
                const float at = k < kNumLanes ? x[k] : next[k - kNumLanes];
                const double error = std::fabs(two[k] - ExactGain(at, y)) / ExactGain(at, y);
                if (!(error <= worst)) {
                    worst = error;
                    char text[96];
                    std::snprintf(text, sizeof text, "gain(%.9g, %.9g) = %.9g, exactly %.9g", at, y, two[k],
                                  ExactGain(at, y));
                    worstAt = text;
                }
                if (k < kNumLanes) {
                    ASSERT_EQ(one[k], two[k]) << "one sample's lanes and two samples' differ at " << at << ", " << y;
                }
            }
        }
    }
    EXPECT_LE(worst, 3e-7) << worstAt;
}

TEST_P(LaneMath, CompressorGainIsExactWhereItDoesNotCompress)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    const float denormal = std::numeric_limits<float>::denorm_min() * 1000;
    const struct {
        float x, y, expected;
    } cases[] = {
        // Amount 0: no compression, whatever the envelope.
        {0.0f, 0.0f, 1.0f}, {1e-30f, 0.0f, 1.0f}, {kMax, 0.0f, 1.0f}, {denormal, 0.0f, 1.0f},
        // A silent envelope takes the full gain, however small the exponent.
        {0.0f, 0.01f, 20.0f}, {0.0f, 0.99f, 20.0f}, {0.0f, 1e-7f, 20.0f}, {denormal, 0.01f, 20.0f},
        {1e-30f, 0.5f, 20.0f}, {1.0f, 0.37f, 1.0f}, {1.0f, 0.99f, 1.0f},
    };
    for (const auto& c : cases) {
        // The same case in every lane and alone among others, since lanes must not leak.
        const Lanes together = GetParam().gain(Splat(c.x), Splat(c.y));
        const Lanes mixed = GetParam().gain(Lanes{c.x, 2.0f, 0.0f, kMax}, Lanes{c.y, 0.5f, 0.5f, 0.99f});
        for (int k = 0; k < kNumLanes; ++k) {
            EXPECT_EQ(together[k], c.expected) << "gain(" << c.x << ", " << c.y << ") lane " << k;
        }
        EXPECT_EQ(mixed[0], c.expected) << "gain(" << c.x << ", " << c.y << ") among others";
    }
}

TEST_P(LaneMath, CompressorGainStaysFiniteAtTheEndsOfItsRange)
{
    const float xs[] = {0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                        1e-30f, 1.0f, 1e4f, std::numeric_limits<float>::max()};
    const float ys[] = {0.0f, std::numeric_limits<float>::min(), 1e-7f, 0.5f, 0.99f,
                        std::nextafter(1.0f, 0.0f)};
    for (const float x : xs) {
        for (const float y : ys) {
            const float gain = GetParam().gain(Splat(x), Splat(y))[0];
            EXPECT_TRUE(std::isfinite(gain) && gain >= 0.0f && gain <= 20.0f) << "gain(" << x << ", " << y << ") = " << gain;
        }
    }
}

TEST_P(LaneMath, Sin2PiFollowsTheOscillatorsSinf)
{
    double worst = 0.0;
    float worstPhase = 0.0f;
    const auto check = [&](Lanes phase) {
        const Lanes sine = GetParam().sin2Pi(phase);
        for (int k = 0; k < kNumLanes; ++k) {
            const double error = std::fabs(static_cast<double>(sine[k]) - sinf(6.28318548f * phase[k]));
            if (!(error <= worst)) {
                worst = error;
                worstPhase = phase[k];
            }
        }
    };
    // Every float of [0.5, 1) and a 2^-24 grid below it, then the quarter points and the ends.
    constexpr float kStep = 1.0f / 16777216.0f;
    for (uint32_t i = 0; i < (1u << 24); i += kNumLanes) {
        check(Lanes{static_cast<float>(i), static_cast<float>(i + 1), static_cast<float>(i + 2),
                    static_cast<float>(i + 3)} * kStep);
    }
    check(Lanes{0.25f, 0.5f, 0.75f, 1.0f});
    check(Lanes{std::nextafter(0.25f, 0.0f), std::nextafter(0.5f, 1.0f), std::nextafter(0.75f, 1.0f),
                std::nextafter(1.0f, 0.0f)});
    check(Lanes{-1e-7f, -1e-3f, -std::numeric_limits<float>::min(), 1e-30f});
    EXPECT_LE(worst, 5e-7) << "at phase " << worstPhase;
}

INSTANTIATE_TEST_SUITE_P(Builds, LaneMath, testing::ValuesIn(kBuilds),
                         [](const testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

}  // namespace
