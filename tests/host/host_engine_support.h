// Whole-plug-in engine tests: the loaded module, its instance, and blocks through processReplacing.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "vst/base_dll.h"
#include "host/plugin_host.h"

const std::string kEnginePlugin = std::string(TOLVANE_BUNDLE_DIR) + "/Tolvane.so";

// The instance inside a loaded module, to set up state that the host interface cannot reach yet.
// The module is built from the same sources as the core library the tests link, so the layout
// the tests see is the module's.
inline BaseDLL& InstanceIn(LoadedPlugin& plugin)
{
    return *static_cast<BaseDLL*>(static_cast<AudioEffect*>(plugin.Effect()->object));
}

// Stereo buffers for one block, filled with a steady test signal.
struct Block {
    explicit Block(int frames) : left(frames), right(frames), outLeft(frames), outRight(frames)
    {
        for (int i = 0; i < frames; ++i) {
            left[i] = 0.25f * static_cast<float>((i * 7919) % 200 - 100) / 100.0f;
            right[i] = -0.5f * left[i];
        }
    }
    // Separate input and output buffers.
    void Process(AEffect* effect)
    {
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(left.size()));
    }
    // Outputs written over the inputs, as in-place hosts do.
    void ProcessInPlace(AEffect* effect)
    {
        float* buffers[2] = {left.data(), right.data()};
        effect->processReplacing(effect, buffers, buffers, static_cast<int32_t>(left.size()));
        outLeft = left;
        outRight = right;
    }
    bool AllFinite() const
    {
        for (size_t i = 0; i < outLeft.size(); ++i) {
            if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i])) {
                return false;
            }
        }
        return true;
    }

    std::vector<float> left, right, outLeft, outRight;
};

inline std::unique_ptr<LoadedPlugin> LoadEngine(PluginHost& host)
{
    std::string error;
    auto plugin = LoadedPlugin::Load(kEnginePlugin, host, error);
    EXPECT_TRUE(plugin) << error;
    return plugin;
}
