#include <gtest/gtest.h>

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
[[gnu::flatten]] Lanes PowDefault(Lanes x, Lanes y)
{
    return Pow(x, y);
}
[[gnu::flatten]] Lanes Sin2PiDefault(Lanes phase)
{
    return Sin2Pi(phase);
}
#if defined(__x86_64__)
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] Lanes PowV3(Lanes x, Lanes y)
{
    return Pow(x, y);
}
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] Lanes Sin2PiV3(Lanes phase)
{
    return Sin2Pi(phase);
}
#endif

struct Build {
    const char* name;
    Lanes (*pow)(Lanes, Lanes);
    Lanes (*sin2Pi)(Lanes);
    bool (*available)();
};

void PrintTo(const Build& build, std::ostream* out)
{
    *out << build.name;
}

const Build kBuilds[] = {
    {"Default", PowDefault, Sin2PiDefault, [] { return true; }},
#if defined(__x86_64__)
    {"X86_64_V3", PowV3, Sin2PiV3,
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

TEST_P(LaneMath, PowFollowsPowfWhereTheGainDependsOnIt)
{
    const std::vector<float> xs = Envelopes();
    double worstRelative = 0.0, worstAbsolute = 0.0;
    std::string worstRelativeAt, worstAbsoluteAt;
    for (const float y : Exponents()) {
        for (size_t i = 0; i < xs.size(); i += kNumLanes) {
            const Lanes x = {xs[i], xs[i + 1], xs[i + 2], xs[i + 3]};
            const Lanes power = GetParam().pow(x, Splat(y));
            for (int k = 0; k < kNumLanes; ++k) {
                const float expected = powf(x[k], y);
                const auto at = [&] {
                    char text[96];
                    std::snprintf(text, sizeof text, "Pow(%.9g, %.9g) = %.9g, powf %.9g", x[k], y, power[k],
                                  expected);
                    return std::string(text);
                };
                ASSERT_TRUE(std::isfinite(power[k])) << at();
                // Below the clamp at 0.05 only the side of the clamp matters.
                const double error = std::fabs(static_cast<double>(power[k]) - expected);
                if (expected >= 0.05f && error / expected > worstRelative) {
                    worstRelative = error / expected;
                    worstRelativeAt = at();
                } else if (expected < 0.05f && error > worstAbsolute) {
                    worstAbsolute = error;
                    worstAbsoluteAt = at();
                }
            }
        }
    }
    EXPECT_LE(worstRelative, 2e-7) << worstRelativeAt;
    EXPECT_LE(worstAbsolute, 1e-8) << worstAbsoluteAt;
}

TEST_P(LaneMath, PowIsExactForZeroAndOne)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    const float denormal = std::numeric_limits<float>::denorm_min() * 1000;
    const struct {
        float x, y, expected;
    } cases[] = {
        // Amount 0: no compression, whatever the envelope.
        {0.0f, 0.0f, 1.0f}, {1e-30f, 0.0f, 1.0f}, {kMax, 0.0f, 1.0f}, {denormal, 0.0f, 1.0f},
        // A silent envelope, however small the exponent.
        {0.0f, 0.01f, 0.0f}, {0.0f, 0.99f, 0.0f}, {0.0f, 1e-7f, 0.0f}, {denormal, 0.01f, 0.0f},
        {1.0f, 0.37f, 1.0f}, {1.0f, 0.99f, 1.0f},
    };
    for (const auto& c : cases) {
        // The same case in every lane and alone among others, since lanes must not leak.
        const Lanes together = GetParam().pow(Splat(c.x), Splat(c.y));
        const Lanes mixed = GetParam().pow(Lanes{c.x, 2.0f, 0.0f, kMax}, Lanes{c.y, 0.5f, 0.5f, 0.99f});
        for (int k = 0; k < kNumLanes; ++k) {
            EXPECT_EQ(together[k], c.expected) << "Pow(" << c.x << ", " << c.y << ") lane " << k;
        }
        EXPECT_EQ(mixed[0], c.expected) << "Pow(" << c.x << ", " << c.y << ") among others";
    }
}

TEST_P(LaneMath, PowStaysFiniteAtTheEndsOfItsRange)
{
    const float xs[] = {0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                        1e-30f, 1.0f, 1e4f, std::numeric_limits<float>::max()};
    const float ys[] = {0.0f, std::numeric_limits<float>::min(), 1e-7f, 0.5f, 0.99f,
                        std::nextafter(1.0f, 0.0f)};
    for (const float x : xs) {
        for (const float y : ys) {
            const float power = GetParam().pow(Splat(x), Splat(y))[0];
            EXPECT_TRUE(std::isfinite(power) && power >= 0.0f) << "Pow(" << x << ", " << y << ") = " << power;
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
