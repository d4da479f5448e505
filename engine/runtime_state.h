// The never-saved engine state: sequencer position, the four voices with their buffers and samples,
// the compiled MIDI map, the pattern copy buffer and the lookup tables. Changed by the audio thread,
// except the copy buffer (GUI), the WAV slots (loaders, under the state guard) and the tables.
#pragma once

#include <cstdint>

#include "engine/dsp_util.h"
#include "state/state.h"
#include "engine/wav.h"
#include "state/internal_midi_map.h"

constexpr int kFeedbackBufferSize = 88200;
constexpr int kCombBufferSize = 8192;
constexpr int kNumNotes = 119;

// Any thread: the start position, in steps, of each step of the pattern after shuffling, into
// lookup[0 .. Length() - 1]; entries past the pattern are left alone, and so is the whole table when
// the counts are out of range. The sequencer's lookup and the editor's grid both come from here, so
// the grid shows the swing that plays. The pattern's fields are read whole (other threads set them).
void FillShuffleLookup(const PatternData_v2& pattern, float* lookup);

// Both input channels' values at one slot, side by side: a voice reaches both in one access.
struct StereoSample {
    float Channel[2];
};

struct InternalEnvelopeData {
    int32_t Segment;  // breakpoint at the start of the current segment
    float Value;  // the envelope's current output
    float DeclickStart;  // value held when a sounding note was retriggered

    InternalEnvelopeData() { Reset(); }
    void Reset();
};

struct InternalSoundData {
    int32_t TriggerStep;  // step that started the current note, -1 when none; the editor reads it (Relaxed)
    int32_t Remaining;  // samples left in the note, 0 when silent
    float Phase;  // oscillator phase 0..1
    int32_t NoteLength;  // samples
    int32_t CombPos;
    InternalEnvelopeData Envelopes[kNumEnvelopes];
    StereoSample* FeedbackBuf;  // kFeedbackBufferSize slots, zero from FeedbackUsed on
    StereoSample* CombBuf;  // kCombBufferSize slots, all zero unless CombUsed
    int32_t FeedbackUsed;  // slots from 0 up that the voice may have written since the last Reset
    bool CombUsed;  // whether the voice may have written its comb since the last Reset
    int32_t DeclickCount;  // samples left in the retrigger crossfade
    Wav Wavs[2];
    uint32_t NoiseState;  // the voice's own noise generator, lock-free unlike rand()

    InternalSoundData();
    ~InternalSoundData();
    InternalSoundData(const InternalSoundData&) = delete;
    InternalSoundData& operator=(const InternalSoundData&) = delete;

    void Reset();
    void StopNote();
};

struct InternalStateData {
    double Position;  // steps from the pattern start; double keeps the tempo independent of block size
    InternalSoundData Sounds[kNumSounds];
    InternalMIDIMap MIDIMap;
    int32_t CurrentStep;  // step most recently entered, -1 after a reset
    PatternData_v2 CopyBuffer;
    bool HasCopy;
    float FreqTable[kNumNotes];  // Hz of notes 0..118
    float ShuffleLookup[kMaxSteps];  // start position in steps of each step of the current pattern

    InternalStateData();
    void Reset();
    // Audio thread, per sample: entries clamped to the tables.
    float GetFreq(int note) const { return FreqTable[MYMAX(0, MYMIN(kNumNotes - 1, note))]; }
    float GetShuffle(int step) const { return ShuffleLookup[MYMAX(0, MYMIN(kMaxSteps - 1, step))]; }
    void GenerateShuffleLookup(const PatternData_v2& pattern);
    void copyPattern(const PatternData_v2& pattern);
    void SetGuard(StateGuard* guard);
};
