// The older 5760-byte state layout, read only: host chunks of old projects and old patch files
// arrive in it, and the factory sound table is kept in its sound record. The constructors of the
// current records (engine/state.h) upgrade it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/state.h"
#include "state/midi_map.h"

constexpr size_t kLegacyStateSize = 5760;
constexpr size_t kLegacySoundSize = 1252;

// The single pattern of the older state.
struct PatternData {
    int32_t StepsPerBeat;
    int32_t Beats;
    bool Steps[kNumSounds][kMaxSteps];
};

// A sound without the comb control: every field after Compress sits 4 bytes earlier than in SoundData_v2.
struct SoundData_v1 {
    char Name[12];
    int32_t Level;
    int32_t Pan;
    int32_t Pitch;
    int32_t FineTune;
    int32_t Filter;
    int32_t Length;
    int32_t OscLevel;
    int32_t FeedBack;
    int32_t Compress;
    bool Solo;
    bool Mute;
    int32_t OscType[2];
    bool InvertOsc2;
    char WavFile[2][kWavPathSize];
    EnvelopeData Envelopes[kNumEnvelopes];
    int32_t PanEnvAmount;
    int32_t PitchEnvAmount;
};

struct ExternalStateData_v1 {
    char Name[24];
    PatternData Pattern;
    SequencerData Sequencer;
    SoundData_v1 Sounds[kNumSounds];
    ExternalMIDIMap_v1 MIDIMap;
    int32_t WindowSize;
    int32_t SelectedSound;
    float DryWet;
    float InLevel;
    float OutLevel;
    uint8_t Padding[4];
};

static_assert(sizeof(PatternData) == 520 && offsetof(PatternData, Steps) == 8);
static_assert(sizeof(SoundData_v1) == kLegacySoundSize);
static_assert(offsetof(SoundData_v1, Compress) == 44 && offsetof(SoundData_v1, Solo) == 48);
static_assert(offsetof(SoundData_v1, Mute) == 49 && offsetof(SoundData_v1, OscType) == 52);
static_assert(offsetof(SoundData_v1, InvertOsc2) == 60 && offsetof(SoundData_v1, WavFile) == 61);
static_assert(offsetof(SoundData_v1, Envelopes) == 584 && offsetof(SoundData_v1, PanEnvAmount) == 1244);
static_assert(offsetof(SoundData_v1, PitchEnvAmount) == 1248);
static_assert(sizeof(ExternalStateData_v1) == kLegacyStateSize);
static_assert(offsetof(ExternalStateData_v1, Pattern) == 24 && offsetof(ExternalStateData_v1, Sequencer) == 544);
static_assert(offsetof(ExternalStateData_v1, Sounds) == 552 && offsetof(ExternalStateData_v1, MIDIMap) == 5560);
static_assert(offsetof(ExternalStateData_v1, WindowSize) == 5736);
static_assert(offsetof(ExternalStateData_v1, SelectedSound) == 5740);
static_assert(offsetof(ExternalStateData_v1, DryWet) == 5744 && offsetof(ExternalStateData_v1, InLevel) == 5748);
static_assert(offsetof(ExternalStateData_v1, OutLevel) == 5752);
