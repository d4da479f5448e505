// Loads a VST 2.4 plug-in module through its entry point, as a DAW does, and plays the host's
// side of the interface. One thread drives a loaded plug-in at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/call_clock.h"
#include "vst/aeffect.h"

// The host's side: answers the plug-in's callbacks and keeps the transport that getTime reports.
class PluginHost {
public:
    virtual ~PluginHost() = default;

    // Answers a call the plug-in makes; effect is null during the entry point.
    virtual intptr_t HostCall(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    // The transport at the first frame of the next block: its quarter-note position, whether it
    // plays, and whether it started, stopped or jumped since the previous block. Fills timeInfo
    // from the tempo; from then on getTime answers with the validity flags that the plug-in asks for.
    void SetTransport(double beat, bool playing, bool moved);

    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    bool givesTime = true;   // false plays a host that answers getTime with nothing
    double tempo = 120.0;    // beats per minute; one beat is one quarter note
    int32_t timeSigNumerator = 4;
    int32_t timeSigDenominator = 4;
    int32_t processLevel = 0;  // answered to getCurrentProcessLevel: 0 unknown, 2 realtime, 4 offline
    VstTimeInfo timeInfo{};    // what getTime answers; set by hand when no transport runs

    struct Automation {
        int32_t index;
        float value;
    };
    std::vector<Automation> automation;  // what the plug-in reported through automate
    std::vector<int32_t> editBrackets;   // +index+1 for beginEdit, -(index+1) for endEdit
    int32_t timeRequests = 0;            // getTime calls answered with a record

private:
    const VstTimeInfo* AnswerTime(int32_t requestedFlags);

    VstTimeInfo answer{};
    bool followsTransport = false;
    bool transportMoved = true;  // reported once as TransportChanged, at the first answer after a move
};

class LoadedPlugin {
public:
    // Opens path, finds VSTPluginMain (else main) and creates the effect; null with error set when
    // the module cannot be opened, has no entry point, or its entry point gives no valid effect.
    static std::unique_ptr<LoadedPlugin> Load(const std::string& path, PluginHost& host, std::string& error);
    ~LoadedPlugin();  // closes the effect unless Close did, and unloads the module

    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    AEffect* Effect() const { return effect; }
    intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    std::string DispatchText(int32_t opcode, int32_t index = 0);  // for the text queries
    int32_t CanDo(const char* text);

    // Announces rate and block size as a host does before resuming.
    void Prepare(double sampleRate, int32_t maxBlockSize);
    void Resume();   // mainsChanged(1), then startProcess
    void Suspend();  // stopProcess, then mainsChanged(0); nothing when not resumed
    // Suspends if resumed and closes the effect (effClose), which is then not called again.
    void Close();

    float GetParameter(int32_t index);
    void SetParameter(int32_t index, float value);
    std::string ParameterName(int32_t index) { return DispatchText(effGetParamName, index); }

    // The plug-in's state as a program (isPreset = 1): its chunk when it keeps programs as chunks.
    std::vector<unsigned char> GetChunk();
    bool SetChunk(std::vector<unsigned char> chunk);  // true when the plug-in took it
    bool UsesChunks() const { return effect->flags & effFlagsProgramChunks; }

    void ProcessEvents(VstEvents* events) { Dispatch(effProcessEvents, 0, 0, events); }
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames);

    // Seconds spent inside the plug-in so far: loading the module, its entry point and every
    // dispatcher and process call made through this object.
    double SecondsInside() const { return clock.Seconds(inside); }

private:
    LoadedPlugin(void* module, AEffect* effect) : module(module), effect(effect) {}
    static std::unique_ptr<LoadedPlugin> Open(const std::string& path, PluginHost& host, std::string& error,
                                              const CallClock& clock, uint64_t& loading);
    void* module;
    AEffect* effect;
    bool resumed = false;
    bool closed = false;
    CallClock clock;
    uint64_t inside = 0;  // ticks of clock
};

// A four-character code as text, for unique IDs.
std::string FourCharText(int32_t code);
