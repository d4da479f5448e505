/*
 * Sets up the plug-in instance and answers the host's calls for identity, capabilities, suspend
 * and resume, and program names. The constructor suspends the instance before it loads preset
 * pattern 0, and resume later sets IsResumed. Names and randomizing work on ExternalState, while
 * suspend resets the runtime state, the filter and the compressor.
 */
#include "engine/base_dll.h"

#include <cstring>

#include "engine/trace.h"
#include "presets/presets.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    return new BaseDLL(audioMaster);
}

BaseDLL::BaseDLL(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, kNumParams)
{
    DoTrace("BaseDLL::BaseDLL() start");
    // Makes hosts save the state through getChunk and setChunk instead of parameter by parameter.
    programsAreChunks(true);
    setProgram(0);
    setNumInputs(NumInputs);
    setNumOutputs(2);
    canProcessReplacing(true);
    // Hosts recognise the plug-in by this ID, so changing it would orphan saved projects.
    setUniqueID(FourCharCode("Tlvn"));
    InternalState.SetGuard(&Guard);
    Presets = CreatePresets();
    suspend();
    DoTrace("BaseDLL::BaseDLL() load preset pattern");
    LoadPresetPatternData(0);
    // Read after the preset load, so that the parameter starts at the loaded pattern's shuffle
    // type.
    ShuffleTypeParam = static_cast<float>(ExternalState.getPattern().ShuffleType);
    DoTrace("BaseDLL::BaseDLL() done");
}

BaseDLL::~BaseDLL()
{
    DoTrace("BaseDLL::~BaseDLL() start %p", static_cast<void*>(this));
    delete Presets;
    Presets = nullptr;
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
    static const char* const answersYes[] = {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo",
                                             "1in2out", "2in2out"};
    for (const char* yes : answersYes) {
        if (std::strcmp(text, yes) == 0) {
            return 1;
        }
    }
    return 0;
}

void BaseDLL::suspend()
{
    TraceScope scope("suspend");
    InternalState.Reset();
    BandPassFilter.Reset();
    Compressor.Reset();
    IsResumed = false;
}

void BaseDLL::resume()
{
    TraceScope scope("resume");
    AudioEffectX::resume();
    IsResumed = true;
}

void BaseDLL::setProgramName(char* name)
{
    DoTrace("BaseDLL::setProgramName() start");
    CopyText(ExternalState.Name, sizeof ExternalState.Name, name);
    DoTrace("BaseDLL::setProgramName() done");
}

void BaseDLL::getProgramName(char* name)
{
    DoTrace("BaseDLL::getProgramName() start");
    // The limit is the size of Name, so the caller's buffer needs room for that many bytes.
    CopyText(name, sizeof ExternalState.Name, ExternalState.Name);
    DoTrace("BaseDLL::getProgramName() done");
}

void BaseDLL::Randomize()
{
    TraceScope scope("Randomize");
    {
        // The guard is released before the editor is told, so the refresh does not run under it.
        StateGuardLock lock(Guard);
        ExternalState.Randomize();
    }
    if (Editor) {
        Editor->AllExternalDataChanged();
    }
}
