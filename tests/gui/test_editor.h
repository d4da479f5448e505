// A plug-in effect with a small toolkit editor, driven through the binary interface as a host does.
#pragma once

#include "gui/aeff_gui_editor.h"
#include "gui/text_button.h"
#include "gui/text_edit.h"
#include "vst/audio_effect.h"

#include <string>
#include <vector>

// What the host heard from the plug-in.
inline std::vector<std::string>& hostJournal()
{
    // A static inside an inline function is one object for the whole program, so every test file
    // that includes this header shares the journal. It outlives a single test, so a fixture has to
    // clear it.
    static std::vector<std::string> journal;
    return journal;
}

// For the edit opcodes index is the control's tag; for a resize index is the width and value the
// height. Unlisted opcodes answer 0, as a host does for a request it does not handle.
inline intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    switch (opcode) {
    case audioMasterBeginEdit:
        hostJournal().push_back("begin " + std::to_string(index));
        return 1;
    case audioMasterEndEdit:
        hostJournal().push_back("end " + std::to_string(index));
        return 1;
    case audioMasterSizeWindow:
        hostJournal().push_back("size " + std::to_string(index) + "x" + std::to_string(value));
        return 1;
    case audioMasterVersion:
        return 2400;
    default:
        return 0;
    }
}

// A red button (tag 5) and a text field (tag 6) in a 300 × 200 window.
class TestEditor : public AEffGUIEditor {
public:
    // ERect runs top, left, bottom, right, so this is 300 wide and 200 high.
    explicit TestEditor(AudioEffect* effect) : AEffGUIEditor(effect) { rect = ERect{0, 0, 200, 300}; }

    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 300, 200), this);
        frame->setBackgroundColor(CColor{0, 0, 255, 255});
        // The button and field are made only once the frame is open, so a failed open returns
        // before either exists.
        if (!frame->open(parent)) {
            return false;
        }
        button = new CTextButton(CRect(10, 10, 90, 40), nullptr, 5, "OK");
        field = new CTextEdit(CRect(10, 60, 190, 80), nullptr, 6, "name");
        frame->addView(button);
        frame->addView(field);
        return true;
    }

    CTextButton* button = nullptr;
    CTextEdit* field = nullptr;
};

class TestEffect : public AudioEffectX {
public:
    // The pointer is not kept here: testEditor() gets it back through getEditor(), and its cast
    // holds because this constructor makes a TestEditor.
    TestEffect() : AudioEffectX(recordingHost, 1, 0) { new TestEditor(this); }
    void processReplacing(float**, float**, int32_t) override {}
    TestEditor* testEditor() { return static_cast<TestEditor*>(getEditor()); }
    intptr_t call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
    {
        AEffect* effect = getAeffect();
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
};
