/*
 * Builds the plug-in instance and passes the host's calls on to an Engine, which does the audio,
 * parameter and state work. The constructor creates the engine first, then the editor bound to it,
 * and the destructor takes them down in the reverse order. Incoming events are copied into the
 * engine's queue, and processReplacing then has it render the block. Tempo and position go the
 * other way: the engine holds this object as its TransportSource, and ReadTransport asks the host.
 * The forwarding methods use the engine pointer unchecked, so they work only between construction
 * and destruction.
 */
#include "vst/base_dll.h"

#include <cstring>

#include "editor/editor.h"
#include "platform/trace.h"

namespace {

constexpr int32_t kHostTimeFlags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new BaseDLL(audioMaster);
}

BaseDLL::BaseDLL(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, kNumParams)
{
    DoTrace("BaseDLL::BaseDLL() start");
    // State travels through getChunk and setChunk instead of as separate parameter values.
    programsAreChunks(true);
    setProgram(0);
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing(true);
    // Hosts use this ID to find the plug-in again when a saved project loads, so it must stay the
    // same. vendorSpecific expects the same code as its index.
    setUniqueID(FourCharCode("Tlvn"));
    // The cast is made here because TransportSource is a private base, which make_unique could not
    // convert to.
    engine = std::make_unique<Engine>(static_cast<TransportSource&>(*this));
    // Registers itself as the plug-in's editor and lives until the instance is destroyed.
    new Editor(this, *engine, *this);
    DoTrace("BaseDLL::BaseDLL() done");
}

BaseDLL::~BaseDLL()
{
    DoTrace("BaseDLL::~BaseDLL() start %p", static_cast<void*>(this));
    // The editor goes before the engine it is bound to.
    AEffEditor* editor = getEditor();
    // Detached before deletion, so getEditor() cannot return a dangling pointer.
    setEditor(nullptr);
    delete editor;
    engine.reset();
    DoTrace("BaseDLL::~BaseDLL() done %p", static_cast<void*>(this));
}

bool BaseDLL::getEffectName(char* name)
{
    std::strcpy(name, "Tolvane");
    return true;
}

bool BaseDLL::getVendorString(char* text)
{
    std::strcpy(text, "Merrowby");
    return true;
}

bool BaseDLL::getProductString(char* text)
{
    std::strcpy(text, "Tolvane v1.1");
    return true;
}

int32_t BaseDLL::canDo(char* text)
{
    // Matching is exact and case-sensitive. Other strings get 0, which in VST 2 means "don't know"
    // rather than the firm no of -1.
    static const char* const answersYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                             "1in2out", "2in2out"};
    for (const char* yes : answersYes) {
        if (std::strcmp(text, yes) == 0) {
            return 1;
        }
    }
    return 0;
}

intptr_t BaseDLL::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    if (index != FourCharCode("Tlvn") || value != FourCharCode("Shot") || !ptr) {
        return 0;
    }
    // The downcast relies on the constructor's Editor being the only editor installed here.
    auto* editor = static_cast<Editor*>(getEditor());
    return editor && editor->WriteScreenshot(static_cast<const char*>(ptr), opt == 1.0f) ? 1 : 0;
}

void BaseDLL::suspend()
{
    engine->suspend();
}

void BaseDLL::resume()
{
    TraceScope scope("resume");
    AudioEffectX::resume();
    engine->resume();
}

void BaseDLL::setSampleRate(float rate)
{
    AudioEffectX::setSampleRate(rate);
    engine->setSampleRate(rate);
}

void BaseDLL::setProgramName(char* name)
{
    engine->setProgramName(name);
}

void BaseDLL::getProgramName(char* name)
{
    engine->getProgramName(name);
}

void BaseDLL::setParameter(int32_t index, float value)
{
    engine->setParameter(index, value);
}

float BaseDLL::getParameter(int32_t index)
{
    return engine->getParameter(index);
}

void BaseDLL::getParameterName(int32_t index, char* text)
{
    engine->getParameterName(index, text);
}

void BaseDLL::getParameterDisplay(int32_t index, char* text)
{
    engine->getParameterDisplay(index, text);
}

void BaseDLL::getParameterLabel(int32_t index, char* text)
{
    engine->getParameterLabel(index, text);
}

int32_t BaseDLL::getChunk(void** data, bool isPreset)
{
    return engine->getChunk(data, isPreset);
}

int32_t BaseDLL::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    return engine->setChunk(data, byteSize, isPreset);
}

void BaseDLL::processReplacing(float** inputs, float** outputs, int32_t frames)
{
    MarkAudioThread();
    // Some hosts send audio without resuming first, so the full resume runs here, ahead of the
    // first block.
    if (!engine->IsResumed()) {
        resume();
    }
    engine->processReplacing(inputs, outputs, frames);
}

int32_t BaseDLL::processEvents(VstEvents* list)
{
    MarkAudioThread();
    // Comes before the null check, so a call without a list still reaches the engine.
    engine->BeginEvents();
    if (!list) {
        return 1;
    }
    // The list really holds numEvents entries, past the two the record declares.
    for (int32_t i = 0; i < list->numEvents; ++i) {
        const VstEvent* event = EventEntries(*list)[i];
        // The type must be checked before the cast below, which is valid only for MIDI events.
        if (!event || event->type != kVstMidiType) {
            continue;
        }
        const auto& midi = *reinterpret_cast<const VstMidiEvent*>(event);
        MidiEvent queued{midi.deltaFrames, {}};
        std::memcpy(queued.data, midi.midiData, sizeof queued.data);
        // A refusal ends the loop: if the third of five events is refused, the last two are not
        // offered. The host still gets 1.
        if (!engine->QueueEvent(queued)) {
            break;
        }
    }
    return 1;
}

const Transport* BaseDLL::ReadTransport()
{
    const VstTimeInfo* info = getTimeInfo(kHostTimeFlags);
    if (!info) {
        return nullptr;
    }
    const auto fieldIf = [&](int32_t flag, Transport::Field field) { return (info->flags & flag) ? field : 0u; };
    // With only the tempo and PPQ flags set, valid becomes kTempo | kPosition. The values below
    // are copied either way, so a reader must check valid before using one.
    time.valid = fieldIf(kVstTempoValid, Transport::kTempo) | fieldIf(kVstPpqPosValid, Transport::kPosition) |
                 fieldIf(kVstBarsValid, Transport::kBarStart) | fieldIf(kVstTimeSigValid, Transport::kTimeSignature);
    time.tempo = info->tempo;
    time.position = info->ppqPos;
    time.barStart = info->barStartPos;
    time.beatsPerBar = info->timeSigNumerator;
    time.beatUnit = info->timeSigDenominator;
    time.playing = (info->flags & kVstTransportPlaying) != 0;
    time.changed = (info->flags & kVstTransportChanged) != 0;
    // Points at the member, so the next successful call overwrites what the caller sees.
    return &time;
}

void BaseDLL::AutomateParameter(int index, float value)
{
    // Goes through the host's automation path rather than straight to the engine, so the host can
    // record the change.
    setParameterAutomated(index, value);
}

void BaseDLL::BeginGesture(int index)
{
    beginEdit(index);
}

void BaseDLL::EndGesture(int index)
{
    endEdit(index);
}

bool BaseDLL::ResizeWindow(int width, int height)
{
    return sizeWindow(width, height);
}
