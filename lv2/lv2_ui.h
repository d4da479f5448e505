// The LV2 UI: the editor opened inside the host's window and bound to the plug-in instance's
// engine, which the host hands over through instance access. It is the editor's EditorHost for
// this face: a parameter edit goes to the engine and to the host as a write of its control port,
// a drag is bracketed by the host's touch where it offers one, and size changes go through the
// host's resize. GUI thread only, as the host calls a UI.
#pragma once

#include <lv2/ui/ui.h>

#include <memory>

#include "editor/editor.h"
#include "engine/editor_host.h"
#include "state/parameter_layout.h"

class Lv2Face;

class Lv2Ui : public EditorHost {
public:
    struct HostSide {
        void* parent = nullptr;  // the host's X11 window
        Lv2Face* face = nullptr;  // the plug-in instance
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Resize* resize = nullptr;  // optional
        const LV2UI_Touch* touch = nullptr;    // optional
    };

    // Opens the editor in host.parent; null when a required part is missing or no window opens.
    static std::unique_ptr<Lv2Ui> Open(const HostSide& host);
    ~Lv2Ui() override;
    Lv2Ui(const Lv2Ui&) = delete;
    Lv2Ui& operator=(const Lv2Ui&) = delete;

    // The editor's own X11 window, a child of the host's.
    unsigned long Widget() const;
    // The host moved a control port (a float in the port's units); the control follows at idle.
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Reads the window's events, drains the engine's mailbox, redraws; 0 while the window is open.
    int Idle();

    void AutomateParameter(int index, float value) override;
    void BeginGesture(int index) override;
    void EndGesture(int index) override;
    bool ResizeWindow(int width, int height) override;

private:
    explicit Lv2Ui(const HostSide& host);

    HostSide host;
    Editor editor;
    // The editor brackets a drag twice over (the control and the frame); the host's touch is a
    // state, grabbed at the first begin and released at the last end.
    int gestures[kNumParams] = {};
};
