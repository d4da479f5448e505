// Loads a VST 2.4 plug-in module through its entry point, as a DAW does, and plays the host's
// side of the interface. One thread drives a loaded plug-in at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vst/aeffect.h"

class PluginHost {
public:
    virtual ~PluginHost() = default;

    // Answers a call the plug-in makes; effect is null during the entry point.
    virtual intptr_t HostCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    VstTimeInfo timeInfo{};
    bool givesTime = true;

    struct Automation {
        int32_t index;
        float value;
    };
    std::vector<Automation> automation;  // what the plug-in reported through automate
    std::vector<int32_t> editBrackets;  // +index+1 for beginEdit, -(index+1) for endEdit
};

class LoadedPlugin {
public:
    // Opens path, finds VSTPluginMain (else main) and creates the effect; null with error set when
    // the module cannot be opened, has no entry point, or its entry point gives no valid effect.
    static std::unique_ptr<LoadedPlugin> Load(const std::string& path, PluginHost& host, std::string& error);
    ~LoadedPlugin();  // closes the effect and unloads the module

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    AEffect* Effect() const { return effect; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string DispatchText(int32_t opcode, int32_t index = 0);  // for the text queries
    int32_t CanDo(const char* text);

private:
    LoadedPlugin(void* module, AEffect* effect) : module(module), effect(effect) {}
    void* module;
    AEffect* effect;
};

// A four-character code as text, for unique IDs.
std::string FourCharText(int32_t code);
