// One instance of the built LV2 module, loaded through lilv as a host loads it, with its ports
// connected to buffers the test fills: controls at their defaults, a steady stereo input and an
// event sequence.
#pragma once

#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "host/lv2_event_buffer.h"
#include "host/lv2_urid_map.h"
#include "lv2/lv2_face.h"
#include "tests/lv2/lv2_support.h"

namespace lv2test {

class Lv2World {
public:
    Lv2World()
    {
        UseBundlePath();
        world = lilv_world_new();
        lilv_world_load_all(world);
        LilvNode* uri = lilv_new_uri(world, kUri.c_str());
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
    }
    ~Lv2World() { lilv_world_free(world); }
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

class Lv2Instance {
public:
    static constexpr int kMaxFrames = 4096;

    Lv2Instance(Lv2World& world, Lv2UridMap& urids, double rate = 44100.0)
        : events(urids, 65536), controls(lv2ports::kNumPorts), left(kMaxFrames), right(kMaxFrames),
          outLeft(kMaxFrames), outRight(kMaxFrames)
    {
        const LV2_Feature* features[] = {&urids.mapFeature, &urids.unmapFeature, nullptr};
        instance = lilv_plugin_instantiate(world.plugin, rate, features);
        if (!instance) {
            return;
        }
        lilv_plugin_get_port_ranges_float(world.plugin, nullptr, nullptr, controls.data());
        for (int i = 0; i < kMaxFrames; ++i) {
            left[i] = 0.25f * static_cast<float>((i * 7919) % 200 - 100) / 100.0f;
            right[i] = -0.5f * left[i];
        }
        for (uint32_t p = 0; p < static_cast<uint32_t>(kNumParams); ++p) {
            lilv_instance_connect_port(instance, p, &controls[p]);
        }
        lilv_instance_connect_port(instance, lv2ports::kInputLeft, left.data());
        lilv_instance_connect_port(instance, lv2ports::kInputRight, right.data());
        lilv_instance_connect_port(instance, lv2ports::kOutputLeft, outLeft.data());
        lilv_instance_connect_port(instance, lv2ports::kOutputRight, outRight.data());
        lilv_instance_connect_port(instance, lv2ports::kEvents, events.Sequence());
        lilv_instance_activate(instance);
    }
    ~Lv2Instance()
    {
        if (instance) {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    explicit operator bool() const { return instance != nullptr; }
    Engine& GetEngine() { return static_cast<Lv2Face*>(lilv_instance_get_handle(instance))->GetEngine(); }
    const LV2_State_Interface* State() const
    {
        const void* data = lilv_instance_get_extension_data(instance, LV2_STATE__interface);
        return static_cast<const LV2_State_Interface*>(data);
    }
    LV2_Handle Handle() const { return lilv_instance_get_handle(instance); }

    // Runs frames (at most kMaxFrames) with the events added since the last block, then empties
    // the sequence; the output of the block is appended to out.
    void Run(int frames, std::vector<float>* out = nullptr)
    {
        lilv_instance_run(instance, static_cast<uint32_t>(frames));
        events.Clear();
        if (out) {
            for (int i = 0; i < frames; ++i) {
                out->push_back(outLeft[i]);
                out->push_back(outRight[i]);
            }
        }
    }

    // The input moved on by frames, so that a block split in two sees the input of the whole.
    void ShiftInput(int frames)
    {
        std::rotate(left.begin(), left.begin() + frames, left.end());
        std::rotate(right.begin(), right.begin() + frames, right.end());
    }

    LilvInstance* instance = nullptr;
    Lv2EventBuffer events;
    std::vector<float> controls;
    std::vector<float> left, right, outLeft, outRight;
};

// A playing 4/4 transport at tempo, at the quarter-note position beat.
inline Lv2Position PlayingAt(double beat, float tempo = 120.0f)
{
    Lv2Position p;
    p.beat = beat;
    p.bar = std::isfinite(beat) ? static_cast<int64_t>(beat / 4.0) : 0;  // converting NaN is undefined
    p.barBeat = static_cast<float>(beat - 4.0 * static_cast<double>(p.bar));
    p.beatsPerMinute = tempo;
    return p;
}

}  // namespace lv2test
