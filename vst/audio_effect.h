// Effect base classes over the VST 2.4 binary interface: the dispatcher maps opcodes to virtual
// operations, and the host calls a plug-in makes are wrapped so that a missing or silent host is safe.
#pragma once

#include "vst/aeffect.h"

class AEffEditor;

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect();  // deletes the registered editor

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // Host thread (editor opcodes: GUI thread). Answers 0 for what it does not know.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setProgram(int32_t program);
    virtual int32_t getProgram() { return curProgram; }
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(int32_t size);
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset);
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);

    // Audio thread.
    virtual void processReplacing(float** inputs, float** outputs, int32_t frames) = 0;

    // Editor or host thread: sets the parameter, then tells the host so that it records automation.
    virtual void setParameterAutomated(int32_t index, float value);

    // Called by the editor base when it is constructed; the effect owns it from then on.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    audioMasterCallback getAudioMaster() const { return audioMaster; }

    // Text conversions for parameter displays; maxLen counts characters, the buffer needs maxLen + 1.
    static void dB2string(float value, char* text, int32_t maxLen);
    static void float2string(float value, char* text, int32_t maxLen);

protected:
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state);
    void programsAreChunks(bool state);
    void setFlag(int32_t flag, bool state);

    // Any thread: a call into the host, answering 0 when there is no host callback.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    AEffect cEffect{};
};

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    // Asks the host for MIDI events, as a 2.4 effect that takes them does on every resume.
    void resume() override;

    virtual int32_t processEvents(VstEvents* events);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int32_t getVendorVersion() { return 0; }
    virtual int32_t canDo(char* text);
    // Requests of the maker's own hosts; 0 for any the plug-in does not know.
    virtual intptr_t vendorSpecific(int32_t, intptr_t, void*, float) { return 0; }
    virtual int32_t getPlugCategory() { return kPlugCategEffect; }
    virtual int32_t getVstVersion() { return 2400; }
    virtual bool canParameterBeAutomated(int32_t index);

    // Audio thread once per block: the host's transport, or null when it has none.
    VstTimeInfo* getTimeInfo(int32_t filter);

    // GUI thread: gesture brackets around a parameter edit, and a request to resize the editor.
    bool beginEdit(int32_t index);
    bool endEdit(int32_t index);
    bool sizeWindow(int32_t width, int32_t height);
};

// The plug-in's own factory, called by the entry point with the host callback.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);
