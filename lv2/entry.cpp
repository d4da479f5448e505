// The LV2 module's entry point and the C callbacks of its descriptor and state interface.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>

#include "lv2/lv2_face.h"

namespace {

// The handle is the pointer Instantiate returned, so each callback can cast it straight back.
Lv2Face* FaceOf(LV2_Handle instance)
{
    return static_cast<Lv2Face*>(instance);
}

LV2_Handle Instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features)
{
    const LV2_URID_Map* map = nullptr;
    // The feature array ends with a null entry, and the array itself may be null.
    for (int i = 0; features && features[i]; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) {
            map = static_cast<const LV2_URID_Map*>(features[i]->data);
        }
    }
    // Written as a negation so that a NaN rate is refused along with zero and negative ones.
    if (!(rate > 0.0)) {
        return nullptr;
    }
    // The map may still be null here; the instance then runs without events or state. When memory
    // for the object runs out, the result is null, which tells the host that instantiation failed.
    return new (std::nothrow) Lv2Face(rate, map);
}

void ConnectPort(LV2_Handle instance, uint32_t port, void* data)
{
    FaceOf(instance)->Connect(port, data);
}

void Activate(LV2_Handle instance)
{
    FaceOf(instance)->Activate();
}

void Run(LV2_Handle instance, uint32_t frames)
{
    FaceOf(instance)->Run(frames);
}

void Deactivate(LV2_Handle instance)
{
    FaceOf(instance)->Deactivate();
}

void Cleanup(LV2_Handle instance)
{
    // Instantiate handed ownership to the host, and this call ends it; the handle is dead
    // afterwards.
    delete FaceOf(instance);
}

LV2_State_Status Save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*)
{
    return FaceOf(instance)->Save(store, handle);
}

LV2_State_Status Restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t,
                         const LV2_Feature* const*)
{
    return FaceOf(instance)->Restore(retrieve, handle);
}

const LV2_State_Interface kStateInterface = {Save, Restore};

const void* ExtensionData(const char* uri)
{
    // The host asks by URI for optional interfaces. State is the one offered, and null answers any
    // other request.
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptor = {TOLVANE_LV2_URI, Instantiate, ConnectPort, Activate, Run,
                                    Deactivate,      Cleanup,     ExtensionData};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    // Hosts count the index up from 0 until they get null, so the module presents exactly one
    // plug-in.
    return index == 0 ? &kDescriptor : nullptr;
}
