/*
 * Runs the engine behind LV2 ports, events and state. Each block first applies moved control
 * ports, then walks the event sequence, queueing MIDI and cutting the block wherever a time
 * position arrives, so that each segment is rendered on one transport reading. The engine pulls
 * that reading back through ReadTransport. Saving and restoring pass the engine's own chunk to the
 * host's callbacks, with a preset index accepted as a second form on restore.
 */
#include "lv2/lv2_face.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/trace.h"
#include "presets/presets.h"

Lv2Face::Lv2Face(double sampleRate, const LV2_URID_Map* map) : mapped(map != nullptr), rate(sampleRate), transport(map)
{
    // Without a map every id is 0; the mapped flag, not the ids, decides whether events and state
    // are used.
    const auto id = [map](const char* uri) { return map ? map->map(map->handle, uri) : 0; };
    uris = Uris{id(LV2_ATOM__Chunk), id(LV2_ATOM__Int), id(LV2_MIDI__MidiEvent), id(TOLVANE_LV2_STATE_KEY),
                id(TOLVANE_LV2_PATTERN_KEY)};
    engine = std::make_unique<Engine>(static_cast<TransportSource&>(*this));
    engine->setSampleRate(static_cast<float>(sampleRate));
    // Seeded with the engine's starting values in port units, so the first run applies only the
    // ports that differ from them.
    for (int i = 0; i < kNumParams; ++i) {
        lastSeen[i] = lv2ports::ToPort(i, engine->getParameter(i));
    }
    DoTrace("Lv2Face::Lv2Face() rate = %f", sampleRate);
}

Lv2Face::~Lv2Face() = default;

void Lv2Face::Connect(uint32_t port, void* data)
{
    if (port < static_cast<uint32_t>(kNumParams)) {
        controls[port] = static_cast<const float*>(data);
        return;
    }
    switch (port) {
    case lv2ports::kInputLeft:
    case lv2ports::kInputRight:
        inputs[port - lv2ports::kInputLeft] = static_cast<const float*>(data);
        break;
    case lv2ports::kOutputLeft:
    case lv2ports::kOutputRight:
        outputs[port - lv2ports::kOutputLeft] = static_cast<float*>(data);
        break;
    case lv2ports::kEvents:
        events = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    default:
        break;
    }
}

void Lv2Face::Activate()
{
    // Suspending first means that activating an instance that is already running still goes
    // through a full stop and start.
    engine->suspend();
    engine->resume();
}

void Lv2Face::Deactivate()
{
    engine->suspend();
}

void Lv2Face::Run(uint32_t frames)
{
    MarkAudioThread();
    // The upper limit exists because the engine takes its frame count as a signed 32-bit number. A
    // block refused here leaves control ports unapplied until a later run.
    if (!inputs[0] || !inputs[1] || !outputs[0] || !outputs[1] || frames == 0 ||
        frames > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return;
    }
    ApplyControlPorts();
    engine->BeginEvents();
    uint32_t start = 0;
    if (events && mapped) {
        LV2_ATOM_SEQUENCE_FOREACH (events, event) {
            // Out-of-order or out-of-block times are held to the block and to what already ran.
            const int64_t at = event->time.frames;
            // With start at 64 in a block of 256, a time of 10 becomes 64 and a time of 300
            // becomes 256.
            const auto frame = static_cast<uint32_t>(at < start ? start : at > frames ? frames : at);
            if (event->body.type == uris.midiEvent) {
                if (event->body.size == 0) {
                    continue;
                }
                // The engine counts from the start of the segment, not the block: with start at
                // 64, an event at frame 100 gets offset 36.
                MidiEvent midi{static_cast<int32_t>(frame - start), {}};
                // At most three bytes are kept from a longer message; the bytes a shorter one
                // lacks stay zero.
                std::memcpy(midi.data, LV2_ATOM_BODY_CONST(&event->body), std::min<uint32_t>(event->body.size, 3));
                engine->QueueEvent(midi);
            } else if (transport.IsPosition(event->body)) {
                // The clock moves at the object's frame: what comes before it runs on the old one.
                if (frame > start) {
                    RunSegment(start, frame);
                    start = frame;
                    engine->BeginEvents();
                }
                transport.Read(reinterpret_cast<const LV2_Atom_Object&>(event->body));
            }
        }
    }
    RunSegment(start, frames);
}

void Lv2Face::ApplyControlPorts()
{
    for (int i = 0; i < kNumParams; ++i) {
        if (!controls[i]) {
            continue;
        }
        const float value = *controls[i];
        // NaN never equals anything, itself included, so without its own test it would pass as a
        // change in every block.
        if (value == lastSeen[i] || std::isnan(value)) {
            continue;
        }
        // Recorded before the parameter is compared, so the value counts as seen even if the
        // engine already holds it. The store is relaxed because the UI reads it from another
        // thread.
        SetRelaxed(lastSeen[i], value);
        // A port that only repeats the parameter's own value would round it through the setter.
        const float parameter = lv2ports::ToParameter(i, value);
        if (parameter != engine->getParameter(i)) {
            engine->setParameter(i, parameter);
        }
    }
}

void Lv2Face::RunSegment(uint32_t start, uint32_t end)
{
    if (end <= start) {
        return;
    }
    float* in[2] = {const_cast<float*>(inputs[0] + start), const_cast<float*>(inputs[1] + start)};
    float* out[2] = {outputs[0] + start, outputs[1] + start};
    engine->processReplacing(in, out, static_cast<int32_t>(end - start));
    // The engine must render before either call: it needs the change flag still set and the
    // position of the segment's first frame. A second segment in the same block then sees no
    // change unless a new position reported one.
    transport.BlockDone();
    transport.Advance(end - start, rate);
}

const Transport* Lv2Face::ReadTransport()
{
    return transport.Current();
}

LV2_State_Status Lv2Face::Save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    TraceScope scope("Lv2Face::Save");
    if (!mapped) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    // The record stays whole against this instance's own loaders while the host copies it.
    std::lock_guard loader(engine->GetLoaderLock());
    void* data = nullptr;
    const int32_t size = engine->getChunk(&data, false);
    return store(handle, uris.stateKey, data, static_cast<size_t>(size), uris.atomChunk,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Face::Restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    TraceScope scope("Lv2Face::Restore");
    if (!mapped) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    // The full record takes precedence; the pattern key is consulted only when the host has no
    // value under the state key.
    if (const void* data = retrieve(handle, uris.stateKey, &size, &type, &flags)) {
        if (type != uris.atomChunk) {
            return LV2_STATE_ERR_BAD_TYPE;
        }
        // The chunk's own checks: sizes, ranges, terminated texts; a refused one changes nothing.
        if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()) ||
            engine->setChunk(data, static_cast<int32_t>(size), false) == 0) {
            return LV2_STATE_ERR_UNKNOWN;
        }
        return LV2_STATE_SUCCESS;
    }
    if (const void* data = retrieve(handle, uris.patternKey, &size, &type, &flags)) {
        if (type != uris.atomInt || size != sizeof(int32_t)) {
            return LV2_STATE_ERR_BAD_TYPE;
        }
        int32_t index = 0;
        // Copied out bytewise, so nothing depends on how the host aligned the value.
        std::memcpy(&index, data, sizeof index);
        const CPresets* presets = engine->GetPresets();
        if (!presets || !presets->HasPreset(index)) {
            return LV2_STATE_ERR_UNKNOWN;
        }
        engine->LoadPresetPatternData(index);
        return LV2_STATE_SUCCESS;
    }
    return LV2_STATE_ERR_NO_PROPERTY;
}
