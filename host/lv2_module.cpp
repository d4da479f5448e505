// The LV2 side of tolvane-render as a module of its own, which the program loads only for --lv2.
#include "host/lv2_render.h"

extern "C" __attribute__((visibility("default"))) int TolvaneRenderLv2(const RenderOptions& options)
{
    return RenderLv2(options);
}
