#include "host/plugin_host.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// The host that a callback belongs to. During the entry point the plug-in has no effect record
// yet, so the host being loaded is remembered here; afterwards it sits in the host's field resvd1.
thread_local PluginHost* hostInEntry = nullptr;

intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    PluginHost* host = effect && effect->resvd1 ? reinterpret_cast<PluginHost*>(effect->resvd1) : hostInEntry;
    return host ? host->HostCall(effect, opcode, index, value, ptr, opt) : 0;
}

void CopyAnswer(void* ptr, const char* text, size_t capacity)
{
    if (ptr) {
        std::snprintf(static_cast<char*>(ptr), capacity, "%s", text);
    }
}

}  // namespace

intptr_t PluginHost::HostCall(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterAutomate:
        automation.push_back({index, opt});
        return 0;
    case audioMasterGetTime:
        if (!givesTime) {
            return 0;
        }
        timeInfo.sampleRate = sampleRate;
        return reinterpret_cast<intptr_t>(&timeInfo);
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(sampleRate);
    case audioMasterGetBlockSize:
        return blockSize;
    case audioMasterGetVendorString:
        CopyAnswer(ptr, "Tolvane", 64);
        return 1;
    case audioMasterGetProductString:
        CopyAnswer(ptr, "tolvane-render", 64);
        return 1;
    case audioMasterGetVendorVersion:
        return 1100;
    case audioMasterCanDo: {
        const char* text = static_cast<const char*>(ptr);
        static const char* const yes[] = {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
                                          "sizeWindow", "receiveVstEvents", "receiveVstMidiEvent"};
        for (const char* candidate : yes) {
            if (text && std::strcmp(text, candidate) == 0) {
                return 1;
            }
        }
        return 0;
    }
    case audioMasterBeginEdit:
        editBrackets.push_back(index + 1);
        return 1;
    case audioMasterEndEdit:
        editBrackets.push_back(-(index + 1));
        return 1;
    case audioMasterWantMidi:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
        return 1;
    default:
        (void)value;
        return 0;
    }
}

std::unique_ptr<LoadedPlugin> LoadedPlugin::Load(const std::string& path, PluginHost& host, std::string& error)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        error = "cannot load plug-in " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    if (!entry) {
        entry = reinterpret_cast<Entry>(dlsym(module, "main"));
    }
    if (!entry) {
        dlclose(module);
        error = "not a VST 2.4 plug-in (no entry point): " + path;
        return nullptr;
    }
    hostInEntry = &host;
    AEffect* effect = entry(HostCallback);
    hostInEntry = nullptr;
    if (!effect || effect->magic != kEffectMagic) {
        dlclose(module);
        error = "the plug-in's entry point gave no effect: " + path;
        return nullptr;
    }
    effect->resvd1 = reinterpret_cast<intptr_t>(&host);
    std::unique_ptr<LoadedPlugin> plugin(new LoadedPlugin(module, effect));
    plugin->Dispatch(effOpen);
    return plugin;
}

LoadedPlugin::~LoadedPlugin()
{
    Dispatch(effClose);
    dlclose(module);
}

intptr_t LoadedPlugin::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string LoadedPlugin::DispatchText(int32_t opcode, int32_t index)
{
    char text[256] = {};
    Dispatch(opcode, index, 0, text);
    text[sizeof text - 1] = 0;
    return text;
}

int32_t LoadedPlugin::CanDo(const char* text)
{
    return static_cast<int32_t>(Dispatch(effCanDo, 0, 0, const_cast<char*>(text)));
}

std::string FourCharText(int32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}
