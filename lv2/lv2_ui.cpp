#include "lv2/lv2_ui.h"

#include <cmath>

#include "gui/x11/x11_window.h"
#include "lv2/lv2_face.h"
#include "lv2/port_table.h"
#include "platform/trace.h"

std::unique_ptr<Lv2Ui> Lv2Ui::Open(const HostSide& host)
{
    TraceScope scope("Lv2Ui::Open");
    if (!host.parent || !host.face || !host.write) {
        DoTrace("Lv2Ui::Open() refused: the host gave no parent window, instance or write function");
        return nullptr;
    }
    std::unique_ptr<Lv2Ui> ui(new Lv2Ui(host));
    if (!ui->editor.open(host.parent) || ui->Widget() == 0) {
        return nullptr;
    }
    return ui;
}

Lv2Ui::Lv2Ui(const HostSide& host) : host(host), editor(nullptr, host.face->GetEngine(), *this) {}

Lv2Ui::~Lv2Ui()
{
    TraceScope scope("Lv2Ui::~Lv2Ui");
    editor.close();
}

unsigned long Lv2Ui::Widget() const
{
    const CFrame* frame = editor.getFrame();
    const auto* window = frame ? dynamic_cast<const X11Window*>(frame->getPlatformWindow()) : nullptr;
    return window ? window->windowId() : 0;
}

void Lv2Ui::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (port >= static_cast<uint32_t>(kNumParams) || format != 0 || size != sizeof(float) || !buffer) {
        return;
    }
    const int index = static_cast<int>(port);
    const float value = *static_cast<const float*>(buffer);
    // While the user drags the control the drag wins; a value the instance has already taken (or
    // passed over, as the one a restored state replaced) is no news, so the control keeps
    // showing what the engine plays.
    if (std::isnan(value) || gestures[index] > 0 || value == host.face->LastSeen(index)) {
        return;
    }
    Engine& engine = host.face->GetEngine();
    const float parameter = lv2ports::ToParameter(index, value);
    if (parameter != engine.getParameter(index)) {
        // The instance applies the same value at its next run; the editor hears it at idle.
        engine.setParameter(index, parameter);
    }
}

int Lv2Ui::Idle()
{
    editor.idle();
    return editor.getFrame() ? 0 : 1;
}

void Lv2Ui::AutomateParameter(int index, float value)
{
    Engine& engine = host.face->GetEngine();
    engine.setParameter(index, value);
    const float port = lv2ports::ToPort(index, engine.getParameter(index));
    host.write(host.controller, static_cast<uint32_t>(index), sizeof port, 0, &port);
}

void Lv2Ui::BeginGesture(int index)
{
    if (!IsParameter(index) || gestures[index]++ > 0 || !host.touch) {
        return;
    }
    host.touch->touch(host.touch->handle, static_cast<uint32_t>(index), true);
}

void Lv2Ui::EndGesture(int index)
{
    if (!IsParameter(index) || gestures[index] == 0 || --gestures[index] > 0 || !host.touch) {
        return;
    }
    host.touch->touch(host.touch->handle, static_cast<uint32_t>(index), false);
}

bool Lv2Ui::ResizeWindow(int width, int height)
{
    return host.resize && host.resize->ui_resize(host.resize->handle, width, height) == 0;
}
