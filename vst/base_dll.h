// The VST 2.4 face of the engine: the plug-in instance the host talks to. It keeps the identity,
// the capability answers and the dispatcher side, translates the host's time information and
// events into the engine's own records, and forwards everything else to the engine.
#pragma once

#include <memory>

#include "engine/editor_host.h"
#include "engine/engine.h"
#include "engine/transport.h"
#include "platform/trace.h"
#include "vst/audio_effect.h"

class BaseDLL : public AudioEffectX, private TransportSource, public EditorHost {
public:
    explicit BaseDLL(audioMasterCallback audioMaster);
    ~BaseDLL() override;

    // Host threads.
    void suspend() override;
    void resume() override;  // also the audio thread, when the host never resumed
    void setSampleRate(float rate) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t canDo(char* text) override;
    // GUI thread: index 'Tlvn', value 'Shot', ptr a PNG path: draws the editor window offscreen
    // into the file, small, or large when opt is 1; 1 when written. The render host's screenshot.
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

    // Parameters; host or GUI thread.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;

    // State chunk; host thread.
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;

    // GUI thread: the editor's requests of the host.
    void AutomateParameter(int index, float value) override;
    void BeginGesture(int index) override;
    void EndGesture(int index) override;
    bool ResizeWindow(int width, int height) override;

    Engine& GetEngine() { return *engine; }

private:
    const Transport* ReadTransport() override;

    TraceUser traceUser;  // first: it goes after the instance's last line
    std::unique_ptr<Engine> engine;
    Transport time;  // the last block's transport, audio thread only
};
