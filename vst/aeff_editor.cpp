/*
 * Supplies an editor's default behaviour: it attaches itself to its effect on construction, keeps
 * the parent window pointer as its open state, and reports keys as unhandled.
 */
#include "vst/aeff_editor.h"

#include "vst/audio_effect.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect)
{
    if (effect) {
        effect->setEditor(this);
    }
}

bool AEffEditor::getRect(ERect** answer)
{
    *answer = &rect;
    return true;
}

bool AEffEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return true;
}

void AEffEditor::close()
{
    systemWindow = nullptr;
}

bool AEffEditor::onKeyDown(VstKeyCode&)
{
    return false;
}

bool AEffEditor::onKeyUp(VstKeyCode&)
{
    return false;
}
