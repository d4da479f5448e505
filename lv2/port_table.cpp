/*
 * Derives each control port's symbol, range and value conversion from its parameter index alone,
 * using constant name tables and no stored state. make_lv2_ttl writes the results into the bundle,
 * so a change here alters what hosts read there.
 */
#include "lv2/port_table.h"

#include <cmath>

namespace lv2ports {
namespace {

constexpr int kPatterns = 32;

const char* const kGlobalSymbols[kNumGlobalParams] = {"in_level",     "dry_wet",        "out_level",
                                                      "shuffle_type", "shuffle_amount", "pattern"};
const char* const kFieldSymbols[kNumSoundParams] = {"level",  "pan",        "pan_env",  "pitch", "pitch_env", "filter",
                                                    "length", "oscillator", "feedback", "comb",  "compress"};

}  // namespace

std::string Symbol(int index)
{
    if (!IsParameter(index)) {
        return {};
    }
    if (index < kNumGlobalParams) {
        return kGlobalSymbols[index];
    }
    // Rows count from 0 and symbols from 1: row 0 with field 0 gives snd1_level.
    return "snd" + std::to_string(SoundRowOf(index) + 1) + "_" + kFieldSymbols[SoundFieldOf(index)];
}

ControlRange Range(int index)
{
    switch (index) {
    case SHUFFLE_TYPE:
        // The engine reads the type as the parameter's integer part: only 1 is steps.
        return {0.0f, 1.0f, true, {{0.0f, "Beats"}, {1.0f, "Steps"}}};
    case PATTERN:
        return {1.0f, static_cast<float>(kPatterns), true, {}};
    default:
        return {0.0f, 1.0f, false, {}};
    }
}

float ToParameter(int index, float portValue)
{
    if (index == PATTERN) {
        // Ports 1 to 32 spread over 0..1 in steps of 1/31: port 17 gives 16/31, about 0.516.
        return (portValue - 1.0f) / static_cast<float>(kPatterns - 1);
    }
    return portValue;
}

float ToPort(int index, float parameterValue)
{
    if (index == PATTERN) {
        // Rounding lands on a whole pattern number despite float error: 0.516 times 31 is 15.996,
        // which gives port 17.
        return 1.0f + std::round(parameterValue * static_cast<float>(kPatterns - 1));
    }
    return parameterValue;
}

}  // namespace lv2ports
