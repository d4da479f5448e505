// The plug-in module's entry points. Hosts look for VSTPluginMain first, older ones for main.
#include "vst/audio_effect.h"

#define VST_EXPORT extern "C" __attribute__((visibility("default")))

VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    AudioEffect* effect = createEffectInstance(audioMaster);
    return effect ? effect->getAeffect() : nullptr;
}

// A function called main cannot be declared with this signature in C++; the symbol gets the name.
VST_EXPORT AEffect* legacyMain(audioMasterCallback audioMaster) __asm__("main");
AEffect* legacyMain(audioMasterCallback audioMaster)
{
    return VSTPluginMain(audioMaster);
}
