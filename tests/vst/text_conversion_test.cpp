/*
 * Pins the exact text AudioEffect makes of floats and decibel levels in a field of eight
 * characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vst/audio_effect.h"

namespace {

std::string FloatText(float value)
{
    // Shows up in the result if the conversion writes nothing.
    char text[32] = "unchanged";
    AudioEffect::float2string(value, text, 8);
    return text;
}

std::string DecibelText(float value)
{
    char text[32] = "unchanged";
    AudioEffect::dB2string(value, text, 8);
    return text;
}

}  // namespace

TEST(TextConversion, FloatTextHasEightCharactersWithTruncatedFraction)
{
    // The sign and the point count towards the eight, and digits are cut, not rounded: 1.6666f is
    // stored just below 1.6666.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.000000"},   {0.5f, "0.500000"},     {1.6666f, "1.666599"},  {-0.25f, "-0.25000"},
        {123.456f, "123.4560"}, {1234567.0f, "1234567."}, {-9999999.0f, "-9999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text) << c.value;
    }
}

TEST(TextConversion, FloatTextOutOfRangeLeavesTextUnchanged)
{
    // Nine characters are needed here.
    EXPECT_EQ(FloatText(100000000.0f), "unchanged");
    EXPECT_EQ(FloatText(-10000000.0f), "unchanged");
}

TEST(TextConversion, DecibelText)
{
    EXPECT_EQ(DecibelText(0.0f), "-oo");
    EXPECT_EQ(DecibelText(-1.0f), "-oo");
    EXPECT_EQ(DecibelText(1.0f), "0.000000");
    // 20 * log10(0.5) is -6.0205999, cut after eight characters.
    EXPECT_EQ(DecibelText(0.5f), "-6.02059");
    EXPECT_EQ(DecibelText(2.0f), "6.020599");
}
