// The LV2 UI module's entry point and the C callbacks of its descriptor and idle interface.
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>

#include "lv2/lv2_face.h"
#include "lv2/lv2_ui.h"
#include "lv2/lv2_uris.h"

namespace {

Lv2Ui* UiOf(LV2UI_Handle handle)
{
    return static_cast<Lv2Ui*>(handle);
}

// Gathers what the host offers into a HostSide and opens the UI on it. A null return tells the
// host that no UI was made.
LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    // Instance access hands over an LV2_Handle: only our own plug-in's is a face.
    if (!pluginUri || std::strcmp(pluginUri, TOLVANE_LV2_URI) != 0 || !widget) {
        return nullptr;
    }
    Lv2Ui::HostSide host;
    host.write = write;
    host.controller = controller;
    // The list ends at a null entry and may itself be null. Unknown features are passed over, and
    // one the host leaves out leaves its HostSide field untouched.
    for (int i = 0; features && features[i]; ++i) {
        const char* uri = features[i]->URI;
        void* data = features[i]->data;
        if (std::strcmp(uri, LV2_UI__parent) == 0) {
            host.parent = data;
        } else if (std::strcmp(uri, LV2_INSTANCE_ACCESS_URI) == 0) {
            host.face = static_cast<Lv2Face*>(data);
        } else if (std::strcmp(uri, LV2_UI__resize) == 0) {
            host.resize = static_cast<const LV2UI_Resize*>(data);
        } else if (std::strcmp(uri, LV2_UI__touch) == 0) {
            host.touch = static_cast<const LV2UI_Touch*>(data);
        }
    }
    // Ownership passes to the host as a raw handle, which Cleanup later deletes.
    Lv2Ui* ui = Lv2Ui::Open(host).release();
    // An X11 widget is a window number carried in the pointer's own bits, not an address. It is
    // stored only when Open succeeded.
    if (ui) {
        *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(ui->Widget()));
    }
    return ui;
}

void Cleanup(LV2UI_Handle handle)
{
    delete UiOf(handle);
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    UiOf(handle)->PortEvent(port, size, format, buffer);
}

int Idle(LV2UI_Handle handle)
{
    return UiOf(handle)->Idle();
}

// Lives as long as the module, since ExtensionData hands out its address.
const LV2UI_Idle_Interface kIdleInterface = {Idle};

const void* ExtensionData(const char* uri)
{
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {TOLVANE_LV2_UI_URI, Instantiate, Cleanup, PortEvent, ExtensionData};

}  // namespace

// Hosts count the index up from 0 until they get null, so the single descriptor answers 0 alone.
// The default visibility keeps the symbol exported even in a build that hides symbols.
extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
