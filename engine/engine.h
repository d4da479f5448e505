// The drum machine itself, apart from any plug-in format: the persistent and runtime state, the
// voices and the audio process, MIDI intake, the 50 parameters, state chunks, sound and map files,
// factory content and randomising. A face (VST 2.4, LV2) owns one and forwards to it. Each
// operation says which thread calls it.
//
// Threads. The audio thread runs processEvents and processReplacing. Host threads set and read
// parameters, chunks and names and suspend or resume. The GUI thread runs the editor. Loaders
// (everything that replaces state from a non-audio thread) are serialised with one another by a
// lock the audio thread never touches, and copy into the live state only under the state guard.
// Notifications for the editor go into a mailbox that the editor drains on its idle; when the
// editor attaches and detaches, and what each side may do meanwhile: engine/editor_mailbox.h.
#pragma once

#include <memory>
#include <mutex>

#include "engine/block_observer.h"
#include "engine/editor_mailbox.h"
#include "engine/filter.h"
#include "engine/runtime_state.h"
#include "engine/state_guard.h"
#include "engine/step_clock.h"
#include "engine/transport.h"
#include "engine/voice_lanes.h"
#include "state/internal_midi_map.h"
#include "state/parameter_layout.h"
#include "state/state.h"

class CPresets;

// The periodic waveforms of one sample or two, as the oscillators share them, and which of them
// each oscillator plays (voice.cpp).
template <typename V>
struct Waveforms;
template <typename V>
struct OscillatorChoice;
template <typename V>
struct PlacementSettings;

class Engine {
public:
    // Any thread but the audio thread; the transport source is asked once per block with host sync on.
    explicit Engine(TransportSource& transport);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Host threads.
    void suspend();
    void resume();  // also the audio thread, when the host never resumed
    bool IsResumed() const { return Resumed.load(std::memory_order_relaxed); }
    void setProgramName(const char* name);
    void getProgramName(char* name);
    // Rates outside 1000..1536000 Hz are brought to the nearer end; anything not a number keeps the rate.
    void setSampleRate(float rate);
    float getSampleRate() const { return SampleRate.load(std::memory_order_relaxed); }

    // Parameters; host or GUI thread. Out-of-range indexes change nothing.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);
    void getParameterName(int32_t index, char* text);
    void getParameterDisplay(int32_t index, char* text);
    void getParameterLabel(int32_t index, char* text);
    void SetPattern(float value);

    // State chunk and sound files; host or GUI thread. getChunk hands out a copy of the state that
    // stays as it is until the next getChunk.
    int32_t getChunk(void** data, bool isPreset);
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset);
    bool ReadExternalState(const void* data, int32_t size);
    void LoadCurrentExternalState();
    void LoadSoundData(const char* path);
    void SaveSoundData(const char* path);
    // Map files; GUI thread. False when the file cannot be read or written (the map is unchanged).
    bool LoadMidiMap(const char* path);
    bool SaveMidiMap(const char* path);
    // GUI thread: the map editor's choices replace the state's map, compiled at the next block.
    void SetMidiMap(const ExternalMIDIMap_v2& map);
    // A patch saved by an older version; null when loaded, else the message for the user.
    const char* ImportLegacyPatch(const char* path);
    // GUI thread: a WAV file into oscillator o of sound record s; on success the path becomes the
    // sound's WavFile, so that later loads of the state find it again (a path too long for it is
    // refused). failure: the text of the failed check, or null when the file cannot be opened.
    bool LoadWav(int s, int o, const char* path, const char** failure = nullptr);

    // Factory content; host or GUI thread.
    void LoadPresetPatternData(int inPresetIndex);
    void LoadPresetSoundData(int i);
    const CPresets* GetPresets() const { return Presets; }

    // GUI thread: randomizes the whole state.
    void Randomize();

    // GUI thread: the pattern menu's commands on the current pattern (patterns.cpp). Clear turns
    // every step off and names it "empty pattern"; Copy takes a snapshot into the copy buffer;
    // Paste puts the snapshot over the current pattern, or answers false and changes nothing when
    // nothing was copied; Rename cuts the name to 23 characters. Clear and Paste hold the state guard.
    void ClearPattern();
    void CopyPattern();
    bool PastePattern();
    void RenamePattern(const char* name);
    // Any thread: the current pattern's beats, substeps or shuffle changed; the audio thread rebuilds
    // the shuffle lookup at the start of its next block.
    void ShuffleChanged() { ShuffleStale.store(true, std::memory_order_release); }

    // Audio thread, before each block: a new event list begins, then its events are queued one by
    // one. Events on other channels or of controllers that drive nothing are dropped; QueueEvent
    // answers false once the queue is full.
    void BeginEvents();
    bool QueueEvent(const MidiEvent& event);
    // Audio thread: the block, into outputs (which may be the inputs).
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void PollForMIDIAutomation(int sampleIndex);

    // The records, for the editor and the faces. Single fields that the audio thread reads are
    // written through the relaxed accessors of state/relaxed.h.
    ExternalStateData_v2* GetExternalState() { return &ExternalState; }
    InternalStateData* GetInternalState() { return &InternalState; }
    StateGuard& GetStateGuard() { return Guard; }
    // Any thread but the audio thread: held around every whole-state replacement.
    std::recursive_mutex& GetLoaderLock() { return LoaderLock; }

    // What the editor is told; it drains the mailbox on the GUI thread.
    EditorMailbox& Mailbox() { return Notifications; }
    // GUI thread: the editor that locates missing WAV files, or null. Attach when the editor object
    // is created, detach before it is destroyed (see engine/editor_mailbox.h). Waits for a load in
    // progress, which may be asking the editor.
    void AttachWavLocator(WavLocator* locator)
    {
        std::lock_guard loader(LoaderLock);
        Locator.store(locator, std::memory_order_release);
    }
    // Tests: the observer of every block that runs, or null; set it while no block runs.
    void ObserveBlocks(BlockObserver* observer) { Observer.store(observer, std::memory_order_release); }

private:
    // Loads the WAV oscillators of sound s: through the editor, which asks for a missing file, else directly.
    void LoadSoundWavs(int s);
    // Traces the text and leaves it for the editor to show.
    void ShowError(const char* text);
    // Under the loaders' lock: checks the image and makes it the state, its shuffle lookup built
    // in the same hold of the guard.
    void InstallState(ExternalStateData_v2& image);

    // Audio thread: the block once the state guard is held, and its block-start steps (process.cpp).
    void process(float** inputs, float** outputs, int32_t frames);
    void TakeMIDIMapChanges();
    // The host's tempo and transport for the block; true while the transport stands, when the
    // block plays no step. current is the step most recently entered, re-seated on a jump.
    bool SyncToHost(int& current);
    void TriggerVoice(const SoundData_v2& sound, InternalSoundData& voice, int step);
    // The step clock: a new stretch when the pattern or tempo in force at sample i differs from
    // the clock's; whether the sample at position p enters the step after current; and the value
    // of current that places the clock at p, entering p's step at this sample only when p lies at
    // its start.
    void FollowPatternAndTempo(int32_t i, int& current);
    bool StepEntered(int current, double p, int length) const;
    int32_t StepHeldFor(int32_t i, int step, int length, int32_t count) const;
    int StepHolding(double p, int length) const;
    int SeatClock(double p, int length) const;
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
    // Its two copies (voice_build.h) and the stages they inline.
    void RenderRunDefault(float** inputs, float** outputs, int32_t start, int32_t count, LaneMask sounding,
                          float dryWet, float wet);
    void RenderRunX86_64_V3(float** inputs, float** outputs, int32_t start, int32_t count, LaneMask sounding,
                            float dryWet, float wet);
    void RenderStages(float** inputs, float** outputs, int32_t start, int32_t count, LaneMask sounding,
                      float dryWet, float wet);
    void UpdateEnvelopeStates(int32_t count, LaneMask sounding);
    // One sample's or two successive samples' note, frequency, comb delay, band, level and pan.
    template <typename V>
    [[gnu::always_inline]] void NoteAndPlacement(RunSample* samples, NoteFrequencies& looked,
                                                 const PlacementSettings<V>& settings);
    // The run's stages; each holds its chain's state in registers for the run.
    void FeedBackAndComb(float** inputs, int32_t start, int32_t count, LaneMask sounding);
    // turns: a bit for each sample of the run at which the voice's comb turns round.
    void FeedBackAndCombVoice(int s, const StereoSample* heard, int32_t count, uint32_t turns, StereoSample* out);
    int32_t CombInRegister(int s, const StereoSample* drive, int32_t k, int32_t count, StereoSample* out);
    template <typename V>
    int32_t CombSlotsInRegister(int s, const StereoSample* drive, int32_t k, int32_t count, StereoSample* out);
    IntLanes CombLimits(int32_t k) const;
    void AddOscillatorValues(int32_t count, LaneMask sounding);
    // Takes masks of two samples: always inlined, said here since a member template takes its
    // attributes from its declaration.
    template <typename V>
    [[gnu::always_inline]] void AddOscillatorPair(RunSample* samples, const OscillatorChoice<V>& choice,
                                                  MaskOf<V> playing, const MaskOf<V>* noise, bool anyNoise);
    void AddOscillatorValue(Lanes* accumulator, const RunSample& sample, const OscillatorChoice<Lanes>& choice,
                            LaneMask playing);
    Lanes GetOsc(int oscillator, const OscillatorChoice<Lanes>& choice, const Waveforms<Lanes>& shared,
                 IntLanes remaining, int channel, LaneMask draw);
    Lanes WavSamples(int oscillator, IntLanes remaining, int channel, LaneMask wav) const;

    TransportSource& HostTransport;
    CPresets* Presets = nullptr;
    ExternalStateData_v2 ExternalState;
    InternalStateData InternalState;
    // Under the loaders' lock: the image getChunk hands the host, and the one a loader prepares.
    std::unique_ptr<ExternalStateData_v2> ChunkImage;
    std::unique_ptr<ExternalStateData_v2> Incoming;
    BandPass BandPassFilter;
    Compression Compressor;
    StepClock Clock;
    // Whether the host sets the playing flag: learnt from what it sends, kept over a suspend.
    enum class PlayingFlag { Unknown, Reported, Omitted };
    PlayingFlag HostPlayingFlag = PlayingFlag::Unknown;
    VoiceLanes Voices;  // the voices as the current block renders them, when VoicesTaken
    bool VoicesTaken = false;
    RunSample Run[kMaxRun];
    static constexpr int32_t NumInputs = 2;  // a constant, so that the voices' channel loops unroll
    std::atomic<bool> Resumed{false};
    std::atomic<bool> SuppressHostSyncError{false};
    std::atomic<float> ShuffleTypeParam{0.0f};
    std::atomic<bool> ShuffleStale{false};  // the shuffle lookup is rebuilt at the next block start
    std::atomic<float> SampleRate{44100.0f};

    // Block constants of the sample rate, so that the voices multiply instead of dividing.
    float sampleRate = 44100.0f;  // the rate of the block being rendered
    float InverseRate = 1.0f / 44100.0f;
    float DeclickSpan = 441.0f;  // samples of the retrigger crossfade
    float InverseDeclickSpan = 1.0f / 441.0f;

    StateGuard Guard;
    std::recursive_mutex LoaderLock;
    EditorMailbox Notifications;
    std::atomic<WavLocator*> Locator{nullptr};
    std::atomic<BlockObserver*> Observer{nullptr};
};
