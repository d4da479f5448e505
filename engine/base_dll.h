// The plug-in instance the host talks to: identity, life cycle, the 50 parameters, state chunks,
// MIDI intake and the audio callback. Each operation says which thread calls it.
#pragma once

#include "engine/editor_notifications.h"
#include "engine/filter.h"
#include "engine/runtime_state.h"
#include "engine/state.h"
#include "engine/state_guard.h"
#include "engine/voice_lanes.h"
#include "vst/audio_effect.h"

class CPresets;

constexpr int kNumParams = 50;

class BaseDLL : public AudioEffectX {
public:
    explicit BaseDLL(audioMasterCallback audioMaster);
    ~BaseDLL() override;

    // Host threads.
    void suspend() override;
    void resume() override;  // also the audio thread, when the host never resumed
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t canDo(char* text) override;

    // Parameters; host or GUI thread. Out-of-range indexes change nothing.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void SetPattern(float value);

    // State chunk and sound files; host or GUI thread.
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool ReadExternalState(const void* data, int32_t size);
    void LoadCurrentExternalState();
    void LoadSoundData(const char* path);
    void SaveSoundData(const char* path);

    // Factory content; host or GUI thread.
    void LoadPresetPatternData(int inPresetIndex);
    void LoadPresetSoundData(int i);

    // GUI thread: randomizes the whole state.
    void Randomize();

    // Audio thread.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(VstEvents* events) override;
    void PollForMIDIAutomation(int sampleIndex);

    // Accessors used by the editor.
    ExternalStateData_v2* GetExternalState() { return &ExternalState; }
    InternalStateData* GetInternalState() { return &InternalState; }
    const CPresets* GetPresets() const { return Presets; }
    StateGuard& GetStateGuard() { return Guard; }

    // The editor (or a test) that receives notifications; null when there is none.
    void SetEditorNotifications(EditorNotifications* target) { Editor = target; }
    EditorNotifications* GetEditorNotifications() const { return Editor; }

private:
    // Loads the WAV oscillators of sound s: through the editor, which asks for a missing file, else directly.
    void LoadSoundWavs(int s);
    // Traces the text and shows it in the editor, when there is one.
    void ShowError(const char* text);

    // Audio thread: the block once the state guard is held, and its block-start steps (process.cpp).
    void process(float** inputs, float** outputs, int32_t frames);
    void TakeMIDIMapChanges();
    void SyncToHost(const PatternData_v2& pattern);
    void TriggerVoice(const SoundData_v2& sound, InternalSoundData& voice, int step);
    // The step clock: whether the sample at position p enters the step after current, and the
    // position at the start of sample i of the block.
    bool StepEntered(int current, double p, int length) const;
    double ClockAt(int32_t i, double stepsPerSample, int length) const;
    // The voice records and the voices of the block: taken once a block needs a voice, handed back
    // at its end; triggering and ending a note go through the records.
    void TakeVoices();
    void HandBackVoices();
    void TriggerLane(int s, int step);
    void EndNotes(LaneMask ended);

    // Audio thread: count samples of every sounding voice (a lane each) from start, mixed into the
    // outputs with the input; then the stages of one sample in rendering order (voice.cpp).
    void RenderRun(float** inputs, float** outputs, int32_t start, int32_t count, LaneMask sounding, float dryWet,
                   float wet);
    void UpdateEnvelopeStates(LaneMask sounding);
    void PutFeedBackedInputIntoOutputAccum(Lanes* accumulator, const float* input, IntLanes remaining,
                                           LaneMask sounding);
    void AddCombFilterValue(Lanes* accumulator, IntLanes delay, LaneMask sounding);
    void AddOscillatorValue(Lanes* accumulator, const RunSample& sample, LaneMask sounding);
    Lanes GetOsc(int oscillator, Lanes phase, Lanes a, IntLanes remaining, int channel, LaneMask draw);

    CPresets* Presets = nullptr;
    ExternalStateData_v2 ExternalState;
    InternalStateData InternalState;
    BandPass BandPassFilter;
    Compression Compressor;
    VoiceLanes Voices;  // the voices as the current block renders them, when VoicesTaken
    bool VoicesTaken = false;
    RunSample Run[kMaxRun];
    static constexpr int32_t NumInputs = 2;  // a constant, so that the voices' channel loops unroll
    bool IsResumed = false;
    bool SuppressHostSyncError = false;
    float ShuffleTypeParam = 0.0f;

    // Block constants of the sample rate, so that the voices multiply instead of dividing.
    float InverseRate = 1.0f / 44100.0f;
    float DeclickSpan = 441.0f;  // samples of the retrigger crossfade
    float InverseDeclickSpan = 1.0f / 441.0f;

    StateGuard Guard;
    EditorNotifications* Editor = nullptr;
};
