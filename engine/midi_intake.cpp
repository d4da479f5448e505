#include <cstdint>

#include "engine/engine.h"
#include "platform/trace.h"
#include "state/relaxed.h"

namespace {

constexpr int kPitchBendController = 0;

// MIDI data bytes carry seven bits; the top bit is masked so that no byte can push a value past 1.
int DataByte(const MidiEvent& event, int i)
{
    return event.data[i] & 0x7F;
}

int Status(const MidiEvent& event)
{
    return event.data[0];
}

// The controller an event moves, or -1 when it is neither a control change nor a pitch bend.
int ControllerOf(const MidiEvent& event)
{
    switch (Status(event) & 0xF0) {
    case 0xB0:
        return DataByte(event, 1) + 1;
    case 0xE0:
        return kPitchBendController;
    default:
        return -1;
    }
}

// The event's value in 0..1: the pitch-bend centre 8192 gives 0.50003.
float NormalisedValue(const MidiEvent& event)
{
    if ((Status(event) & 0xF0) == 0xE0) {
        return static_cast<float>(DataByte(event, 2) * 128 + DataByte(event, 1)) / 16383.0f;
    }
    return static_cast<float>(DataByte(event, 2)) / 127.0f;
}

// MIDI's own scalings: pitch rounds, length follows a square law, shuffle type switches at the
// middle of the controller's travel, and the pattern fills the travel without an offset.
void WriteParameter(ExternalStateData_v2& state, InternalStateData& runtime, int paramNum, float c)
{
    switch (paramNum) {
    case 0:
        SetRelaxed(state.InLevel, 2.0f * c);
        return;
    case 1:
        SetRelaxed(state.DryWet, c);
        return;
    case 2:
        SetRelaxed(state.OutLevel, 2.0f * c);
        return;
    case 3:
        SetRelaxed(state.getPattern().ShuffleType, static_cast<int32_t>(1.9f * c));
        runtime.GenerateShuffleLookup(state.getPattern());
        return;
    case 4:
        SetRelaxed(state.getPattern().ShuffleAmount, c);
        runtime.GenerateShuffleLookup(state.getPattern());
        return;
    case 5:
        SetRelaxed(state.CurrentPattern, static_cast<int32_t>(31.0f * c));
        runtime.GenerateShuffleLookup(state.getPattern());
        return;
    }
    if (paramNum < kNumGlobalParams || paramNum >= kNumParams) {
        return;
    }
    SoundData_v2& sound = state.Sounds[SoundRecordOf(paramNum)];
    switch (SoundFieldOf(paramNum)) {
    case LEVEL:
        SetRelaxed(sound.Level, static_cast<int32_t>(100.0f * c));
        break;
    case PAN:
        SetRelaxed(sound.Pan, static_cast<int32_t>((static_cast<double>(c) - 0.5) * 200.0));
        break;
    case PAN_ENV:
        SetRelaxed(sound.PanEnvAmount, static_cast<int32_t>(100.0f * c));
        break;
    case PITCH:
        SetRelaxed(sound.Pitch, static_cast<int32_t>(static_cast<double>(119.0f * c) + 0.5));
        break;
    case PITCH_ENV:
        SetRelaxed(sound.PitchEnvAmount, static_cast<int32_t>(48.0f * c));
        break;
    case FILTER:
        SetRelaxed(sound.Filter, static_cast<int32_t>(100.0f * c));
        break;
    case LENGTH:
        SetRelaxed(sound.Length, static_cast<int32_t>(c * c * 4000.0f));
        break;
    case OSCILLATOR:
        SetRelaxed(sound.OscLevel, static_cast<int32_t>(100.0f * c));
        break;
    case FEEDBACK:
        SetRelaxed(sound.FeedBack, static_cast<int32_t>(99.0f * c));
        break;
    case COMB:
        SetRelaxed(sound.Comb, static_cast<int32_t>(99.0f * c));
        break;
    case COMPRESS:
        SetRelaxed(sound.Compress, static_cast<int32_t>(99.0f * c));
        break;
    }
}

}  // namespace

void Engine::BeginEvents()
{
    InternalMIDIMap& map = InternalState.MIDIMap;
    // The queue belongs to one block; only a block that could not run hands its events on.
    if (map.KeptForNextBlock) {
        return;
    }
    map.NumEvents = 0;
    map.CurrentMidiEvent = 0;
}

bool Engine::QueueEvent(const MidiEvent& event)
{
    InternalMIDIMap& map = InternalState.MIDIMap;
    if ((Status(event) & 0x0F) != Relaxed(ExternalState.MIDIMap.Channel)) {
        return true;
    }
    const int controller = ControllerOf(event);
    if (controller < 0 || map.ParamCount[controller] == 0) {
        return true;
    }
    return map.QueueEvent(event);
}

void Engine::PollForMIDIAutomation(int sampleIndex)
{
    InternalMIDIMap& map = InternalState.MIDIMap;
    // Strictly in queue order: an event waits for every one before it, whatever its own offset.
    while (map.CurrentMidiEvent < map.NumEvents && map.Events[map.CurrentMidiEvent].frame <= sampleIndex) {
        const MidiEvent& event = map.Events[map.CurrentMidiEvent];
        const int controller = ControllerOf(event);
        const int count = controller < 0 ? 0 : map.ParamCount[controller];
        const float c = NormalisedValue(event);
        for (int slot = 0; slot < count; ++slot) {
            const int paramNum = map.ParamList[slot][controller];
            WriteParameter(ExternalState, InternalState, paramNum, c);
            Notifications.MIDIAutomated(paramNum);
        }
        ++map.CurrentMidiEvent;
    }
}
