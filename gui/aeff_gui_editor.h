// The editor base of a plug-in with a toolkit window: the host's editor opcodes reach the frame
// (open on the host's window, idle, keys), and the frame's gestures reach the effect as
// beginEdit/endEdit. The derived editor builds the frame in open and calls the base first.
// GUI thread only.
#pragma once

#include "gui/frame.h"
#include "vst/aeff_editor.h"

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool open(void* parentWindow) override;
    // Releases the frame and every view in it.
    void close() override;
    // Reads the window's events and redraws what changed.
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;

    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    // Asks the host to resize the window to the frame's new size.
    bool sizeWindow(int32_t width, int32_t height);

    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;
};
