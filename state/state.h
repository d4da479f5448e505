// The persistent state: fixed little-endian records whose memory images are the file formats
// (state chunk 100000 bytes, sound file 1256 bytes). Host, GUI and MIDI set single fields while
// the audio thread reads them sample by sample: both sides go through state/relaxed.h. Whole
// records are replaced only by the engine's loaders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "state/midi_map.h"
#include "state/relaxed.h"

enum OscillatorType : int32_t { OSC_SINE = 0, OSC_SQUARE = 1, OSC_TRIANGLE = 2, OSC_NOISE = 3, OSC_WAV = 4 };
enum EnvelopeEnum : int32_t { ENV_LEVEL = 0, ENV_PAN = 1, ENV_PITCH = 2, ENV_FILTER = 3, ENV_OSC_MIX = 4 };

constexpr int kNumSounds = 4;
constexpr int kNumPatterns = 32;
constexpr int kMaxSteps = 128;
constexpr int kMaxEnvelopePoints = 16;
constexpr int kNumEnvelopes = 5;
constexpr int kWavPathSize = 260;
constexpr size_t kStateSize = 100000;
constexpr size_t kSoundSize = 1256;

// The older layout (engine/legacy_state.h), upgraded by the constructors below.
struct ExternalStateData_v1;
struct SoundData_v1;

struct EnvelopeData {
    int32_t NumPoints;  // 2..16
    float X[kMaxEnvelopePoints];  // 0 at the first point, 1 at the last, ascending; fraction of the note
    float Y[kMaxEnvelopePoints];  // 0..1

    EnvelopeData();
    void Set(std::initializer_list<float> points);  // x0, y0, x1, y1, ...
    void Randomize();

    // The editor's changes to the live record, which the audio thread reads meanwhile without a
    // lock: points are written before the count grows and moved before it shrinks, so the count
    // never covers a point not yet written. GUI thread.
    // Copies the last point into the next slot and counts it; false with 16 points.
    bool AddPoint();
    // Removes point i, the later points moving down one place; false for an index out of range.
    bool DeletePoint(int i);
    void MovePoint(int i, float x, float y);
};

struct SequencerData {
    bool HostSync;
    float BPM;  // 30..250

    SequencerData();
};

struct PatternData_v2 {
    char Name[24];
    int32_t StepsPerBeat;  // 1..8
    int32_t Beats;  // 1..16
    int32_t ShuffleType;  // 0 by beat, 1 by step
    float ShuffleAmount;  // 0..1
    bool Steps[kNumSounds][kMaxSteps];

    PatternData_v2();
    explicit PatternData_v2(const ExternalStateData_v1& legacy);  // its pattern, named after its program
    // Any thread: the editor changes the shape while blocks run.
    int Length() const { return Relaxed(StepsPerBeat) * Relaxed(Beats); }
    void Clear();
    void Randomize();
};

struct SoundData_v2 {
    char Name[12];
    int32_t Level;  // 0..100
    int32_t Pan;  // -100..100
    int32_t Pitch;  // note 0..119
    int32_t FineTune;  // cents -50..50
    int32_t Filter;  // 0..100
    int32_t Length;  // thousandths of a beat 0..4000
    int32_t OscLevel;  // 0..100
    int32_t FeedBack;  // 0..99
    int32_t Compress;  // 0..99
    int32_t Comb;  // 0..99
    bool Solo;
    bool Mute;
    int32_t OscType[2];
    bool InvertOsc2;
    char WavFile[2][kWavPathSize];
    EnvelopeData Envelopes[kNumEnvelopes];
    int32_t PanEnvAmount;  // 0..100
    int32_t PitchEnvAmount;  // semitones 0..48

    SoundData_v2();
    explicit SoundData_v2(const SoundData_v1& legacy);  // Comb 0
    void SetSoundName(const char* name);
    void Randomize();
};

struct ExternalStateData_v2 {
    char Name[24];
    PatternData_v2 Patterns[kNumPatterns];
    int32_t CurrentPattern;  // 0..31
    SequencerData Sequencer;
    SoundData_v2 Sounds[kNumSounds];
    ExternalMIDIMap_v2 MIDIMap;
    int32_t WindowSize;  // 0 small, 1 large
    int32_t SelectedSound;  // 0..3
    float DryWet;  // drum mix 1 against dry input 0
    float InLevel;  // 0..2, gain of the input fed into the sounds
    float OutLevel;  // 0..2, gain of the drum mix
    uint8_t Reserved[kStateSize - 22952];

    ExternalStateData_v2();
    explicit ExternalStateData_v2(const ExternalStateData_v1& legacy);  // bool bytes must be 0 or 1
    // Any thread: CurrentPattern is written whole by other threads.
    PatternData_v2& getPattern() { return Patterns[Relaxed(CurrentPattern)]; }
    const PatternData_v2& getPattern() const { return Patterns[Relaxed(CurrentPattern)]; }
    void Randomize();
};

// Numbers default-constructed sounds so that a state's four sounds are named Sound4..Sound1.
extern int CreationIndex;

// Copies text into a fixed array, cut to its size less one and terminated.
void CopyText(char* destination, size_t capacity, const char* source);

static_assert(sizeof(EnvelopeData) == 132);
static_assert(sizeof(SequencerData) == 8 && offsetof(SequencerData, BPM) == 4);
static_assert(sizeof(PatternData_v2) == 552);
static_assert(offsetof(PatternData_v2, StepsPerBeat) == 24 && offsetof(PatternData_v2, Beats) == 28);
static_assert(offsetof(PatternData_v2, ShuffleType) == 32 && offsetof(PatternData_v2, ShuffleAmount) == 36);
static_assert(offsetof(PatternData_v2, Steps) == 40);
static_assert(sizeof(SoundData_v2) == kSoundSize);
static_assert(offsetof(SoundData_v2, Level) == 12 && offsetof(SoundData_v2, Pan) == 16);
static_assert(offsetof(SoundData_v2, Pitch) == 20 && offsetof(SoundData_v2, FineTune) == 24);
static_assert(offsetof(SoundData_v2, Filter) == 28 && offsetof(SoundData_v2, Length) == 32);
static_assert(offsetof(SoundData_v2, OscLevel) == 36 && offsetof(SoundData_v2, FeedBack) == 40);
static_assert(offsetof(SoundData_v2, Compress) == 44 && offsetof(SoundData_v2, Comb) == 48);
static_assert(offsetof(SoundData_v2, Solo) == 52 && offsetof(SoundData_v2, Mute) == 53);
static_assert(offsetof(SoundData_v2, OscType) == 56 && offsetof(SoundData_v2, InvertOsc2) == 64);
static_assert(offsetof(SoundData_v2, WavFile) == 65 && offsetof(SoundData_v2, Envelopes) == 588);
static_assert(offsetof(SoundData_v2, PanEnvAmount) == 1248 && offsetof(SoundData_v2, PitchEnvAmount) == 1252);
static_assert(sizeof(ExternalStateData_v2) == kStateSize);
static_assert(offsetof(ExternalStateData_v2, Patterns) == 24);
static_assert(offsetof(ExternalStateData_v2, CurrentPattern) == 17688);
static_assert(offsetof(ExternalStateData_v2, Sequencer) == 17692);
static_assert(offsetof(ExternalStateData_v2, Sounds) == 17700);
static_assert(offsetof(ExternalStateData_v2, MIDIMap) == 22724);
static_assert(offsetof(ExternalStateData_v2, WindowSize) == 22932);
static_assert(offsetof(ExternalStateData_v2, SelectedSound) == 22936);
static_assert(offsetof(ExternalStateData_v2, DryWet) == 22940);
static_assert(offsetof(ExternalStateData_v2, InLevel) == 22944);
static_assert(offsetof(ExternalStateData_v2, OutLevel) == 22948);
static_assert(offsetof(ExternalStateData_v2, Reserved) == 22952);
