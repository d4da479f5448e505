/*
 * Runs the plug-in as a host would, but offscreen, to picture its editor window. The instance is
 * created, its editor opened, mouse input sent to the frame and the window written to a PNG; then
 * the editor and after it the plug-in are closed.
 */
#include "tools/gallery/editor_pages.h"

#include "editor/editor.h"
#include "editor/envelope.h"
#include "editor/mixer_channel_editor.h"
#include "editor/sound_edit_pane.h"
#include "engine/engine.h"
#include "gui/offscreen/offscreen_window.h"
#include "state/relaxed.h"
#include "vst/base_dll.h"

namespace {

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

bool IsEditorPage(const std::string& name)
{
    return name == "editor-small" || name == "editor-large";
}

bool WriteEditorPage(const std::string& name, const std::string& png)
{
    CFrame::setDefaultPlatform(PlatformType::kOffscreen);
    auto* plugin = static_cast<BaseDLL*>(createEffectInstance(&Host));
    AEffect* effect = plugin->getAeffect();
    // Set before effEditOpen, since the editor is built while that call runs.
    SetRelaxed(plugin->GetEngine().GetExternalState()->WindowSize, name == "editor-large" ? 1 : 0);
    bool written = false;
    if (effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0) == 1) {
        auto& editor = *static_cast<Editor*>(plugin->getEditor());
        CFrame& frame = *editor.getFrame();
        OffscreenDriver input(frame);
        const CRect strip = editor.Mixers[2]->getViewSize();
        input.click(strip.left + 1, strip.top + 120);

        const CPoint origin = editor.SoundPane->getViewSize().getTopLeft();
        CPoint hold;
        editor.SoundPane->EnvelopeViews[ENV_LEVEL]->GetControlPointPos(hold, 2);
        // The point's position is relative to the pane, while the driver's input is relative to
        // the frame.
        hold.offset(origin.x, origin.y);
        input.press(hold.x, hold.y);
        input.move(hold.x - 20, hold.y + 35, kLButton);
        // No release follows the move, so the picture catches the point still held. It has to be
        // written before effEditClose takes the window away.
        written = input.window().writePng(png);
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    return written;
}
