// What the LV2 tests share beyond the render host's test harness: the bundle's place, the LV2
// path, and sample-for-sample comparison of renders.
#pragma once

#include <cstdlib>

#include "tests/host/render_test_harness.h"

namespace lv2test {

using namespace render_test;

const std::string kUri = "urn:merrowby:tolvane";
const std::string kBundle = TOLVANE_LV2_BUNDLE;
const std::string kLv2Path = TOLVANE_LV2_PATH;

// lilv and the LV2 tools find the bundle, and only it, through LV2_PATH.
inline void UseBundlePath()
{
    setenv("LV2_PATH", kLv2Path.c_str(), 1);
}

// The number of samples that differ, or -1 when the lengths differ.
inline long Differences(const Audio& a, const Audio& b)
{
    if (a.left.size() != b.left.size() || a.right.size() != b.right.size()) {
        return -1;
    }
    long count = 0;
    for (size_t i = 0; i < a.left.size(); ++i) {
        count += (a.left[i] != b.left[i]) + (a.right[i] != b.right[i]);
    }
    return count;
}

inline double Peak(const Audio& audio)
{
    double peak = 0.0;
    for (const auto* channel : {&audio.left, &audio.right}) {
        for (const float x : *channel) {
            peak = std::max(peak, static_cast<double>(std::abs(x)));
        }
    }
    return peak;
}

}  // namespace lv2test
