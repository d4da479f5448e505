// The LV2 face of the engine: one plug-in instance as an LV2 host drives it. It connects the
// ports, turns each block's atom sequence into the engine's MIDI events and transport, applies
// control ports that the host moved, and saves and restores the state record through the state
// interface. Each operation says which thread calls it.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <memory>

#include "engine/engine.h"
#include "engine/transport.h"
#include "lv2/lv2_transport.h"
#include "lv2/lv2_uris.h"
#include "lv2/port_table.h"
#include "platform/trace.h"
#include "state/relaxed.h"

class Lv2Face : private TransportSource {
public:
    // Host thread (instantiate). map, when the host gives one, must outlive the instance; without
    // it the instance reads no events and keeps no state, as hosts with audio and controls only
    // (lv2apply) run it.
    Lv2Face(double sampleRate, const LV2_URID_Map* map);
    ~Lv2Face() override;
    Lv2Face(const Lv2Face&) = delete;
    Lv2Face& operator=(const Lv2Face&) = delete;

    // Any thread the host chooses, never during run; data may be null for the optional event port.
    void Connect(uint32_t port, void* data);
    // Host thread: activate resets the voices, as a VST host's resume does.
    void Activate();
    void Deactivate();
    // Audio thread: frames of any length; nothing allocates, locks or waits.
    void Run(uint32_t frames);

    // Host thread, never during run.
    LV2_State_Status Save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    Engine& GetEngine() { return *engine; }
    // Any thread: the value control port index had when run last applied it (or the default
    // before any run). The UI takes a port event as news only when it differs from this.
    float LastSeen(int index) const { return Relaxed(lastSeen[index]); }

private:
    struct Uris {
        LV2_URID atomChunk, atomInt, midiEvent, stateKey, patternKey;
    };

    const Transport* ReadTransport() override;
    void ApplyControlPorts();
    // Frames start..end of the block on the transport as it stands, then the clock moves on.
    void RunSegment(uint32_t start, uint32_t end);

    TraceUser traceUser;  // first: it goes after the instance's last line
    std::unique_ptr<Engine> engine;
    Uris uris{};
    bool mapped = false;
    double rate;

    const float* controls[kNumParams] = {};
    float lastSeen[kNumParams] = {};  // the value each control port had when last applied; written by run only
    const float* inputs[2] = {};
    float* outputs[2] = {};
    const LV2_Atom_Sequence* events = nullptr;

    Lv2Transport transport;  // audio thread only
};
