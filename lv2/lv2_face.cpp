#include "lv2/lv2_face.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/trace.h"
#include "presets/presets.h"

namespace {

// A number of any of the atom types hosts use for time fields; false for anything else.
bool ReadNumber(const LV2_Atom* atom, LV2_URID intType, LV2_URID longType, LV2_URID floatType, LV2_URID doubleType,
                double& value)
{
    if (!atom) {
        return false;
    }
    if (atom->type == intType && atom->size >= sizeof(int32_t)) {
        value = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    } else if (atom->type == longType && atom->size >= sizeof(int64_t)) {
        value = static_cast<double>(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    } else if (atom->type == floatType && atom->size >= sizeof(float)) {
        value = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    } else if (atom->type == doubleType && atom->size >= sizeof(double)) {
        value = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    } else {
        return false;
    }
    return std::isfinite(value);
}

// A position that the clock reached by itself is no locate.
constexpr double kSamePosition = 1e-6;

}  // namespace

Lv2Face::Lv2Face(double sampleRate, const LV2_URID_Map* map) : mapped(map != nullptr), rate(sampleRate)
{
    const auto id = [map](const char* uri) { return map ? map->map(map->handle, uri) : 0; };
    uris = Uris{id(LV2_ATOM__Blank),
                id(LV2_ATOM__Object),
                id(LV2_ATOM__Chunk),
                id(LV2_ATOM__Int),
                id(LV2_ATOM__Long),
                id(LV2_ATOM__Float),
                id(LV2_ATOM__Double),
                id(LV2_MIDI__MidiEvent),
                id(LV2_TIME__Position),
                id(LV2_TIME__frame),
                id(LV2_TIME__speed),
                id(LV2_TIME__bar),
                id(LV2_TIME__barBeat),
                id(LV2_TIME__beat),
                id(LV2_TIME__beatUnit),
                id(LV2_TIME__beatsPerBar),
                id(LV2_TIME__beatsPerMinute),
                id(TOLVANE_LV2_STATE_KEY),
                id(TOLVANE_LV2_PATTERN_KEY)};
    engine = std::make_unique<Engine>(static_cast<TransportSource&>(*this));
    engine->setSampleRate(static_cast<float>(sampleRate));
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
            const auto frame = static_cast<uint32_t>(at < start ? start : at > frames ? frames : at);
            if (event->body.type == uris.midiEvent) {
                if (event->body.size == 0) {
                    continue;
                }
                MidiEvent midi{static_cast<int32_t>(frame - start), {}};
                std::memcpy(midi.data, LV2_ATOM_BODY_CONST(&event->body), std::min<uint32_t>(event->body.size, 3));
                engine->QueueEvent(midi);
            } else if (event->body.type == uris.atomObject || event->body.type == uris.atomBlank) {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
                if (object->body.otype != uris.timePosition) {
                    continue;
                }
                // The clock moves at the object's frame: what comes before it runs on the old one.
                if (frame > start) {
                    RunSegment(start, frame);
                    start = frame;
                    engine->BeginEvents();
                }
                ReadPosition(*object);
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
        if (value == lastSeen[i] || std::isnan(value)) {
            continue;
        }
        lastSeen[i] = value;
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
    time.changed = false;
    AdvanceClock(end - start);
}

void Lv2Face::ReadPosition(const LV2_Atom_Object& position)
{
    const LV2_Atom* speedAtom = nullptr;
    const LV2_Atom* barAtom = nullptr;
    const LV2_Atom* barBeatAtom = nullptr;
    const LV2_Atom* beatAtom = nullptr;
    const LV2_Atom* beatUnitAtom = nullptr;
    const LV2_Atom* beatsPerBarAtom = nullptr;
    const LV2_Atom* tempoAtom = nullptr;
    lv2_atom_object_get(&position, uris.timeSpeed, &speedAtom, uris.timeBar, &barAtom, uris.timeBarBeat, &barBeatAtom,
                        uris.timeBeat, &beatAtom, uris.timeBeatUnit, &beatUnitAtom, uris.timeBeatsPerBar,
                        &beatsPerBarAtom, uris.timeBeatsPerMinute, &tempoAtom, 0);
    const auto number = [this](const LV2_Atom* atom, double& value) {
        return ReadNumber(atom, uris.atomInt, uris.atomLong, uris.atomFloat, uris.atomDouble, value);
    };
    const double expected = time.position;
    const double oldSpeed = speed;
    double value = 0.0;
    if (number(speedAtom, value)) {
        speed = value;
    }
    if (number(beatUnitAtom, value) && value >= 1.0 && value <= 256.0) {
        time.beatUnit = static_cast<int32_t>(value);
        time.valid |= Transport::kTimeSignature;
    }
    if (number(beatsPerBarAtom, value) && value >= 1.0 && value <= 256.0) {
        time.beatsPerBar = static_cast<int32_t>(value);
        time.valid |= Transport::kTimeSignature;
    }
    // The engine counts quarter notes; the host counts beats of its beat unit.
    const double quarters = 4.0 / time.beatUnit;
    if (number(tempoAtom, value)) {
        time.tempo = value * quarters;
        time.valid |= Transport::kTempo;
    }
    double bar = 0.0;
    double barBeat = 0.0;
    const bool hasBar = number(barAtom, bar);
    const bool hasBarBeat = number(barBeatAtom, barBeat);
    if (number(beatAtom, value)) {
        time.position = value * quarters;
        time.valid |= Transport::kPosition;
    } else if (hasBar && hasBarBeat) {
        time.position = (bar * time.beatsPerBar + barBeat) * quarters;
        time.valid |= Transport::kPosition;
    }
    if (hasBarBeat) {
        time.barStart = time.position - barBeat * quarters;
        time.valid |= Transport::kBarStart;
    } else if (hasBar) {
        time.barStart = bar * time.beatsPerBar * quarters;
        time.valid |= Transport::kBarStart;
    }
    time.playing = speed != 0.0;
    time.changed = time.changed || !hasTime || speed != oldSpeed || std::fabs(time.position - expected) > kSamePosition;
    hasTime = true;
}

void Lv2Face::AdvanceClock(uint32_t frames)
{
    if (!hasTime || speed == 0.0 || !(time.valid & Transport::kTempo)) {
        return;
    }
    time.position += static_cast<double>(frames) * speed * time.tempo / (60.0 * rate);
    const double barLength = time.beatsPerBar * 4.0 / time.beatUnit;
    while (time.position >= time.barStart + barLength) {
        time.barStart += barLength;
    }
}

const Transport* Lv2Face::ReadTransport()
{
    return hasTime ? &time : nullptr;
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
