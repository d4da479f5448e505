#include <cstdint>

#include "engine/base_dll.h"
#include "engine/trace.h"

namespace {

constexpr int kPitchBendController = 0;

// MIDI data bytes carry seven bits; the top bit is masked so that no byte can push a value past 1.
int DataByte(const VstMidiEvent& event, int i)
{
    return static_cast<uint8_t>(event.midiData[i]) & 0x7F;
}

int Status(const VstMidiEvent& event)
{
    return static_cast<uint8_t>(event.midiData[0]);
}

// The controller an event moves, or -1 when it is neither a control change nor a pitch bend.
int ControllerOf(const VstMidiEvent& event)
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
float NormalisedValue(const VstMidiEvent& event)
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
        state.InLevel = 2.0f * c;
        return;
    case 1:
        state.DryWet = c;
        return;
    case 2:
        state.OutLevel = 2.0f * c;
        return;
    case 3:
        state.getPattern().ShuffleType = static_cast<int32_t>(1.9f * c);
        runtime.GenerateShuffleLookup(state.getPattern());
        return;
    case 4:
        state.getPattern().ShuffleAmount = c;
        runtime.GenerateShuffleLookup(state.getPattern());
        return;
    case 5:
        state.CurrentPattern = static_cast<int32_t>(31.0f * c);
        runtime.GenerateShuffleLookup(state.getPattern());
        return;
    }
    if (paramNum < kNumGlobalParams || paramNum >= kNumParams) {
        return;
    }
    SoundData_v2& sound = state.Sounds[SoundRecordOf(paramNum)];
    switch (SoundFieldOf(paramNum)) {
    case LEVEL:
        sound.Level = static_cast<int32_t>(100.0f * c);
        break;
    case PAN:
        sound.Pan = static_cast<int32_t>((static_cast<double>(c) - 0.5) * 200.0);
        break;
    case PAN_ENV:
        sound.PanEnvAmount = static_cast<int32_t>(100.0f * c);
        break;
    case PITCH:
        sound.Pitch = static_cast<int32_t>(static_cast<double>(119.0f * c) + 0.5);
        break;
    case PITCH_ENV:
        sound.PitchEnvAmount = static_cast<int32_t>(48.0f * c);
        break;
    case FILTER:
        sound.Filter = static_cast<int32_t>(100.0f * c);
        break;
    case LENGTH:
        sound.Length = static_cast<int32_t>(c * c * 4000.0f);
        break;
    case OSCILLATOR:
        sound.OscLevel = static_cast<int32_t>(100.0f * c);
        break;
    case FEEDBACK:
        sound.FeedBack = static_cast<int32_t>(99.0f * c);
        break;
    case COMB:
        sound.Comb = static_cast<int32_t>(99.0f * c);
        break;
    case COMPRESS:
        sound.Compress = static_cast<int32_t>(99.0f * c);
        break;
    }
}

}  // namespace

int32_t BaseDLL::processEvents(VstEvents* events)
{
    MarkAudioThread();
    InternalMIDIMap& map = InternalState.MIDIMap;
    // The queue belongs to this block only.
    map.NumEvents = 0;
    map.CurrentMidiEvent = 0;
    if (!events) {
        return 1;
    }
    const int32_t channel = ExternalState.MIDIMap.Channel;
    // The list really holds numEvents entries, past the two the record declares.
    VstEvent* const* list = events->events;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType) {
            continue;
        }
        const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
        if ((Status(midi) & 0x0F) != channel) {
            continue;
        }
        const int controller = ControllerOf(midi);
        if (controller < 0 || map.ParamCount[controller] == 0) {
            continue;
        }
        if (!map.QueueEvent(&midi)) {
            break;
        }
    }
    return 1;
}

void BaseDLL::PollForMIDIAutomation(int sampleIndex)
{
    InternalMIDIMap& map = InternalState.MIDIMap;
    // Strictly in queue order: an event waits for every one before it, whatever its own offset.
    while (map.CurrentMidiEvent < map.NumEvents && map.Events[map.CurrentMidiEvent].deltaFrames <= sampleIndex) {
        const VstMidiEvent& event = map.Events[map.CurrentMidiEvent];
        const int controller = ControllerOf(event);
        const int count = controller < 0 ? 0 : map.ParamCount[controller];
        const float c = NormalisedValue(event);
        for (int slot = 0; slot < count; ++slot) {
            const int paramNum = map.ParamList[slot][controller];
            WriteParameter(ExternalState, InternalState, paramNum, c);
            if (Editor) {
                Editor->NotifyMIDIAutomate(paramNum);
            }
        }
        ++map.CurrentMidiEvent;
    }
}
