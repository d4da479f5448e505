// A plug-in that shows the render host's side in its output, sample by sample:
//   left  = the last control-change value received (value / 127) plus parameter "Offset"; 2 when
//           called to process while suspended;
//   right = the transport's quarter-note position at that sample, or -1 without time information;
// or, with parameter "Through" at 0.5 or more, the input unchanged; with "Scribble" at 0.5 or more
// as well, it then writes over its inputs, as a plug-in that keeps badly to the protocol might.
// It keeps its state as a parameter list, not as a chunk.
#include <cstring>

#include "vst/aeffect.h"

namespace {

enum Parameter { kOffset, kThrough, kScribble, kParameters };
const char* const kParameterNames[kParameters] = {"Offset", "Through", "Scribble"};

struct Probe {
    AEffect effect{};
    audioMasterCallback host = nullptr;
    float parameters[kParameters] = {};
    float controlValue = 0.0f;
    bool resumed = false;
    int32_t eventCount = 0;
    VstMidiEvent events[512];
};

Probe* Of(AEffect* effect)
{
    return static_cast<Probe*>(effect->object);
}

void CopyText(void* ptr, const char* text)
{
    std::strcpy(static_cast<char*>(ptr), text);
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    Probe* probe = Of(effect);
    switch (opcode) {
    case effClose:
        delete probe;
        return 1;
    case effMainsChanged:
        probe->resumed = value != 0;
        return 0;
    case effGetParamName:
        CopyText(ptr, index >= 0 && index < kParameters ? kParameterNames[index] : "");
        return 0;
    case effGetEffectName:
    case effGetProductString:
        CopyText(ptr, "Render Probe");
        return 1;
    case effGetVstVersion:
        return 2400;
    case effProcessEvents: {
        const auto* list = static_cast<const VstEvents*>(ptr);
        probe->eventCount = 0;
        for (int32_t i = 0; i < list->numEvents && probe->eventCount < 512; ++i) {
            const VstEvent* event = EventEntries(*list)[i];
            if (event->type == kVstMidiType) {
                std::memcpy(&probe->events[probe->eventCount++], event, sizeof(VstMidiEvent));
            }
        }
        return 1;
    }
    case effCanDo:
        return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ||
                       std::strcmp(static_cast<const char*>(ptr), "receiveVstTimeInfo") == 0
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

void Process(AEffect* effect, float** inputs, float** outputs, int32_t frames)
{
    Probe* probe = Of(effect);
    if (probe->parameters[kThrough] >= 0.5f) {
        std::memcpy(outputs[0], inputs[0], sizeof(float) * static_cast<size_t>(frames));
        std::memcpy(outputs[1], inputs[1], sizeof(float) * static_cast<size_t>(frames));
        for (int32_t c = 0; probe->parameters[kScribble] >= 0.5f && c < 2; ++c) {
            for (int32_t i = 0; i < frames; ++i) {
                inputs[c][i] = 7.0f;
            }
        }
        return;
    }
    const auto* time = reinterpret_cast<const VstTimeInfo*>(
        probe->host(effect, audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid, nullptr, 0.0f));
    int32_t next = 0;
    for (int32_t i = 0; i < frames; ++i) {
        for (; next < probe->eventCount && probe->events[next].deltaFrames <= i; ++next) {
            if ((probe->events[next].midiData[0] & 0xF0) == 0xB0) {
                probe->controlValue = static_cast<float>(probe->events[next].midiData[2]) / 127.0f;
            }
        }
        outputs[0][i] = probe->resumed ? probe->controlValue + probe->parameters[kOffset] : 2.0f;
        outputs[1][i] = time && (time->flags & kVstPpqPosValid)
                            ? static_cast<float>(time->ppqPos + i * time->tempo / (60.0 * time->sampleRate))
                            : -1.0f;
    }
    probe->eventCount = 0;
}

void SetParameter(AEffect* effect, int32_t index, float value)
{
    if (index >= 0 && index < kParameters) {
        Of(effect)->parameters[index] = value;
    }
}

float GetParameter(AEffect* effect, int32_t index)
{
    return index >= 0 && index < kParameters ? Of(effect)->parameters[index] : 0.0f;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    auto* probe = new Probe;
    probe->host = host;
    AEffect& effect = probe->effect;
    effect.magic = kEffectMagic;
    effect.dispatcher = Dispatch;
    effect.process = Process;
    effect.processReplacing = Process;
    effect.setParameter = SetParameter;
    effect.getParameter = GetParameter;
    effect.numPrograms = 1;
    effect.numParams = kParameters;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanReplacing;
    effect.object = probe;
    effect.uniqueID = FourCharCode("Prbe");
    effect.version = 1;
    return &effect;
}
