/*
 * Turns the host's C calls into virtual calls on an effect object, and the effect's requests into
 * host callbacks. The constructor fills the AEffect record with free functions that find the
 * object through the record's object field and forward to it. Opcodes reach the most derived
 * dispatcher first; AudioEffectX handles its own and passes the rest to AudioEffect. Calls the
 * other way go through callHost, which identifies the plug-in by the same record. The record lives
 * inside the object, so both end together when the host sends effClose.
 */
#include "vst/audio_effect.h"

#include <cmath>
#include <cstring>

#include "platform/number_text.h"
#include "vst/aeff_editor.h"

namespace {

// Gives null for a null record or an unset object field, which the entry points below answer with
// 0 or by doing nothing. The cast is exact because the constructor stores an AudioEffect pointer.
AudioEffect* effectOf(AEffect* e)
{
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

intptr_t dispatchEffect(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    AudioEffect* effect = effectOf(e);
    if (!effect) {
        return 0;
    }
    // close() has to run while the object is still whole, since a virtual call from the base
    // destructor would no longer reach a derived override. Deleting the effect also frees the
    // record e points to, so neither may be used afterwards. The host gets 1 whatever the
    // dispatcher answered.
    if (opcode == effClose) {
        effect->dispatcher(opcode, index, value, ptr, opt);
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

void processReplacingEffect(AEffect* e, float** inputs, float** outputs, int32_t frames)
{
    if (AudioEffect* effect = effectOf(e)) {
        effect->processReplacing(inputs, outputs, frames);
    }
}

void setParameterEffect(AEffect* e, int32_t index, float value)
{
    if (AudioEffect* effect = effectOf(e)) {
        effect->setParameter(index, value);
    }
}

float getParameterEffect(AEffect* e, int32_t index)
{
    AudioEffect* effect = effectOf(e);
    return effect ? effect->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    // cEffect starts out zeroed, so what is not set here, such as flags, uniqueID and
    // processDoubleReplacing, stays zero or null until a derived class fills it in.
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    // The deprecated accumulating entry is served by the replacing routine.
    cEffect.process = processReplacingEffect;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // One input and two outputs are only defaults; a derived class changes them with setNumInputs
    // and setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
}

AudioEffect::~AudioEffect()
{
    // Runs after the derived effect's destructor, so an editor's destructor must not rely on
    // derived state. The editor header is included here because delete needs the complete type to
    // run its virtual destructor.
    delete editor;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    // The flag follows the pointer, so passing null withdraws the editor from the host's view.
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state) {
        cEffect.flags |= flag;
    } else {
        // Clears only the given bits: flags 17 with flag 16 becomes 1.
        cEffect.flags &= ~flag;
    }
}

void AudioEffect::canProcessReplacing(bool state)
{
    setFlag(effFlagsCanReplacing, state);
}

void AudioEffect::programsAreChunks(bool state)
{
    setFlag(effFlagsProgramChunks, state);
}

intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) const
{
    // The callback type takes a mutable record, hence the cast in this const method.
    return audioMaster ? audioMaster(const_cast<AEffect*>(&cEffect), opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setProgram(int32_t program)
{
    // With 16 programs 0 to 15 are accepted; -1 or 16 leaves the current program as it was.
    if (program >= 0 && program < numPrograms) {
        curProgram = program;
    }
}

void AudioEffect::setProgramName(char*) {}

// The base has no names, so it writes an empty string to keep the host from reading whatever its
// buffer held. The three parameter text methods do the same.
void AudioEffect::getProgramName(char* name)
{
    *name = 0;
}

bool AudioEffect::getProgramNameIndexed(int32_t, int32_t, char*)
{
    return false;
}

void AudioEffect::getParameterLabel(int32_t, char* label)
{
    *label = 0;
}

void AudioEffect::getParameterDisplay(int32_t, char* text)
{
    *text = 0;
}

void AudioEffect::getParameterName(int32_t, char* text)
{
    *text = 0;
}

// NaN fails the comparison and infinity fails isfinite. Until a usable rate arrives the header's
// 44100 stands.
void AudioEffect::setSampleRate(float rate)
{
    // Scanners announce 0; a rate that cannot be played keeps the one in force.
    if (rate > 0.0f && std::isfinite(rate)) {
        sampleRate = rate;
    }
}

void AudioEffect::setBlockSize(int32_t size)
{
    // Zero and negative sizes leave the last good one, initially 1024.
    if (size > 0) {
        blockSize = size;
    }
}

// Zero bytes means there is no chunk, and the data pointer is left unwritten.
int32_t AudioEffect::getChunk(void**, bool)
{
    return 0;
}

int32_t AudioEffect::setChunk(void*, int32_t, bool)
{
    return 0;
}

void AudioEffect::setParameter(int32_t, float) {}

float AudioEffect::getParameter(int32_t)
{
    return 0.0f;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The value is set first, so a host that reads the parameter back during the callback can
    // already see it.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        return 0;
    case effSetProgram:
        setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        // The text operations are called from here only with a buffer, so overrides need no null
        // check of their own on this path.
        if (ptr) {
            setProgramName(static_cast<char*>(ptr));
        }
        return 0;
    case effGetProgramName:
        if (ptr) {
            getProgramName(static_cast<char*>(ptr));
        }
        return 0;
    case effGetParamLabel:
        if (ptr) {
            getParameterLabel(index, static_cast<char*>(ptr));
        }
        return 0;
    case effGetParamDisplay:
        if (ptr) {
            getParameterDisplay(index, static_cast<char*>(ptr));
        }
        return 0;
    case effGetParamName:
        if (ptr) {
            getParameterName(index, static_cast<char*>(ptr));
        }
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case effMainsChanged:
        if (value == 0) {
            suspend();
        } else {
            resume();
        }
        return 0;
    case effGetChunk:
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // The size is checked at 64 bits before it is narrowed; otherwise 4294967312 (2^32 + 16)
        // would pass as 16. Zero is let through to setChunk.
        if (!ptr || value < 0 || value > INT32_MAX) {
            return 0;
        }
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case effEditGetRect:
        // && binds tighter than the conditional, so both an editor and a destination are required;
        // the bool answer becomes 1 or 0.
        return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
    case effEditOpen:
        return editor ? editor->open(ptr) : 0;
    case effEditClose:
        if (editor) {
            editor->close();
        }
        return 0;
    case effEditIdle:
        if (editor) {
            editor->idle();
        }
        return 0;
    default:
        return 0;
    }
}

void AudioEffect::float2string(float value, char* text, int32_t maxLen)
{
    FloatToText(value, text, maxLen);
}

void AudioEffect::dB2string(float value, char* text, int32_t maxLen)
{
    DecibelsToText(value, text, maxLen);
}

void AudioEffectX::resume()
{
    // value 1 makes the request. An override of resume that does not call this one drops it.
    callHost(audioMasterWantMidi, 0, 1);
}

int32_t AudioEffectX::processEvents(VstEvents*)
{
    return 0;
}

bool AudioEffectX::getEffectName(char*)
{
    return false;
}

bool AudioEffectX::getVendorString(char*)
{
    return false;
}

bool AudioEffectX::getProductString(char*)
{
    return false;
}

int32_t AudioEffectX::canDo(char*)
{
    return 0;
}

bool AudioEffectX::canParameterBeAutomated(int32_t)
{
    return true;
}

VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    // The filter travels in value. Without a host callback callHost gives 0, which becomes a null
    // pointer here, so callers must check before reading. The record belongs to the host.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::sizeWindow(int32_t width, int32_t height)
{
    // False can mean that the host refused or that there is no callback; either way the editor
    // should not assume a new size.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents:
        return processEvents(static_cast<VstEvents*>(ptr));
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effCanDo:
        return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effGetVstVersion:
        return getVstVersion();
    case effGetProgramNameIndexed:
        // The arguments swap places: the method takes the category first, which the host sends in
        // value, then the program number from index.
        return ptr && getProgramNameIndexed(static_cast<int32_t>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effEditKeyDown:
    case effEditKeyUp:
        if (editor) {
            // The casts are needed because braces reject narrowing conversions. Modifiers arrive
            // as a float, so an opt of 2.0 becomes 2.
            VstKeyCode key{index, static_cast<uint8_t>(value), static_cast<uint8_t>(opt)};
            return opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        }
        return 0;
    default:
        // The explicit qualification calls the base version; a plain call would be virtual and
        // come straight back here.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
