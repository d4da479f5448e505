/*
 * Passes the host's editor calls to the toolkit frame and the frame's edit gestures to the effect.
 * While the frame is null, idle does nothing and the key calls return false.
 */
#include "gui/aeff_gui_editor.h"

#include "vst/audio_effect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

AEffGUIEditor::~AEffGUIEditor()
{
    if (frame) {
        frame->forget();
        frame = nullptr;
    }
}

bool AEffGUIEditor::open(void* parentWindow)
{
    return AEffEditor::open(parentWindow);
}

void AEffGUIEditor::close()
{
    if (frame) {
        // Cleared before the release, so that code asking for the frame during its teardown finds
        // null.
        CFrame* closing = frame;
        frame = nullptr;
        closing->forget();
    }
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame) {
        frame->idle();
    }
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& key)
{
    return frame && frame->platformKeyDown(key);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& key)
{
    return frame && frame->platformKeyUp(key);
}

void AEffGUIEditor::beginEdit(int32_t index)
{
    // For an effect of another type the cast gives null and the gesture is dropped.
    if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) {
        effectX->beginEdit(index);
    }
}

void AEffGUIEditor::endEdit(int32_t index)
{
    if (auto* effectX = dynamic_cast<AudioEffectX*>(effect)) {
        effectX->endEdit(index);
    }
}

bool AEffGUIEditor::sizeWindow(int32_t width, int32_t height)
{
    auto* effectX = dynamic_cast<AudioEffectX*>(effect);
    return effectX && effectX->sizeWindow(width, height);
}
