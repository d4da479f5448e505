// The LV2 ports of the plug-in and how a control port's value maps to its parameter. Control
// ports carry the parameters' own 0..1 values, except the pattern, which hosts show as the
// pattern's number, and the shuffle type, which they offer as its two choices. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/parameter_layout.h"

namespace lv2ports {

// Ports 0..49 are the parameters in their own order; then the audio and the event ports.
constexpr uint32_t kInputLeft = kNumParams;
constexpr uint32_t kInputRight = kNumParams + 1;
constexpr uint32_t kOutputLeft = kNumParams + 2;
constexpr uint32_t kOutputRight = kNumParams + 3;
constexpr uint32_t kEvents = kNumParams + 4;
constexpr uint32_t kNumPorts = kNumParams + 5;

struct ScalePoint {
    float value;
    const char* label;
};

struct ControlRange {
    float minimum;
    float maximum;
    bool integer;
    std::vector<ScalePoint> choices;  // an enumeration when not empty
};

// The stable symbol of parameter index's port: hosts save sessions and automation by it.
std::string Symbol(int index);
ControlRange Range(int index);

// The parameter value a port value stands for, and back.
float ToParameter(int index, float portValue);
float ToPort(int index, float parameterValue);

}  // namespace lv2ports
