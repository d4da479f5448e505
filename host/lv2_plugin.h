// Loads an LV2 plug-in through lilv, as an LV2 host does, and plays the host's side: the URI
// map, the ports connected to buffers of the render host, the event sequence of each block, and
// state through the plug-in's state interface or lilv's state files. Main thread of the render
// host; one thread drives a loaded plug-in at a time.
#pragma once

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/worker/worker.h>

#include <memory>
#include <string>
#include <vector>

#include "host/lv2_event_buffer.h"
#include "host/lv2_urid_map.h"

class Lv2Plugin {
public:
    struct Control {
        uint32_t index;
        std::string symbol;
        std::string name;
        float minimum, maximum, defaultValue;
    };

    // uriOrBundle is a plug-in URI found on LV2_PATH, or a bundle folder (its only plug-in, or
    // the first). Null with error set when nothing is found, a port cannot be served or the
    // plug-in does not instantiate.
    static std::unique_ptr<Lv2Plugin> Load(const std::string& uriOrBundle, double sampleRate, int maxBlock,
                                           std::string& error);
    ~Lv2Plugin();  // deactivates if active
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    std::string Uri() const;
    std::string Name() const;
    std::string BundleFolder() const;
    bool HasStateInterface() const { return state != nullptr; }
    const std::vector<Control>& Controls() const { return controls; }
    float ControlValue(size_t control) const { return values[controls[control].index]; }
    // By symbol, name (without regard to case) or port index; false with error set for an unknown
    // control or a value outside its range.
    bool SetControl(const std::string& key, float value, std::string& error);

    void Activate();
    void Deactivate();
    // One block: the inputs (silence past the plug-in's first two), the events, the outputs.
    void Run(const float* left, const float* right, int frames);
    float* Output(int channel) { return outputs[static_cast<size_t>(channel)].data(); }
    int NumOutputs() const { return static_cast<int>(audioOut.size()); }
    Lv2EventBuffer& Events() { return events; }
    bool TakesEvents() const { return !eventPorts.empty(); }

    // State through the state interface: the plug-in's properties as one key and type.
    bool SaveProperty(const char* keyUri, std::vector<unsigned char>& value);
    bool RestoreProperty(const char* keyUri, const char* typeUri, const std::vector<unsigned char>& value);
    // lilv's state files: Turtle with the port values and the properties; the file's folder
    // holds any files the plug-in saved with it.
    bool LoadStateFile(const std::string& path, std::string& error);
    bool SaveStateFile(const std::string& path, std::string& error);
    // The plug-in's presets: label and URI.
    std::vector<std::pair<std::string, std::string>> Presets();
    bool LoadPreset(const std::string& labelOrUri, std::string& error);

private:
    Lv2Plugin() = default;
    bool ConnectPorts(int maxBlock, std::string& error);
    bool Restore(LilvState* loaded, std::string& error);
    static void SetPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type);
    static const void* GetPortValue(const char* symbol, void* data, uint32_t* size, uint32_t* type);

    Lv2UridMap urids;
    // What the host tells plug-ins that ask: block lengths (any from 1 to the largest) and the rate.
    int32_t minBlock = 1;
    int32_t maxBlockLength = 0;
    float rate = 0.0f;
    LV2_Options_Option options[4] = {};
    LV2_Feature optionsFeature{};
    LV2_Feature boundedFeature{};
    // The worker: an offline render does the work at once, within run, and hands the responses
    // back after it, as a host in freewheeling export does.
    LV2_Worker_Schedule schedule{};
    LV2_Feature scheduleFeature{};
    const LV2_Worker_Interface* worker = nullptr;
    std::vector<std::vector<unsigned char>> responses;
    static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data);
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    const void* state = nullptr;  // the state interface, when the plug-in has one
    bool active = false;

    std::vector<Control> controls;
    std::vector<float> values;  // one per port; only control ports use theirs
    std::vector<uint32_t> audioIn, audioOut, eventPorts;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<std::vector<uint64_t>> atomOutputs;  // capacity for output sequences
    std::vector<uint32_t> atomOutputPorts;
    Lv2EventBuffer events{urids, 1 << 20};
    Lv2EventBuffer emptyEvents{urids, 64};
    int maxFrames = 0;
};
