// The four voices as the renderer works on them within one block: a lane per sound. Taken from the
// voice records when a block first needs a voice and written back at the block's end, so that the
// records stay the engine's state between blocks. Audio thread only.
#pragma once

#include "engine/lanes.h"
#include "engine/runtime_state.h"
#include "state/state.h"

// One envelope of the four voices, with the breakpoints of each lane's current segment at hand.
struct EnvelopeLanes {
    Lanes Value;
    Lanes DeclickStart;
    IntLanes Segment;
    Lanes Start;  // X of the segment's first breakpoint
    Lanes End;  // X of its second, where the next segment begins
    Lanes Width;  // End - Start, at least 0.0001
    Lanes From;  // Y at Start
    Lanes To;  // Y at End
    LaneMask CanAdvance;  // a later segment exists

    void LoadSegment(int s, const EnvelopeData& envelope);

    // The value at note position t on the current segments, for one sample's lanes or two samples'.
    template <typename V>
    PAIR_INLINE V ValueAt(V t) const
    {
        const V low = V{} + 0.0f, high = V{} + 1.0f;
        const V x = (t - Repeat<V>(Start)) / Repeat<V>(Width);
        const V below = high < x ? high : x;
        const V a = low > below ? low : below;
        return Repeat<V>(From) * (1.0f - a) + Repeat<V>(To) * a;
    }
};

// The sounds' fields as the voices use them. Taken with the voices and again after MIDI changes
// parameters within the block.
struct SoundLanes {
    Lanes Pitch;
    Lanes PitchDepth;  // semitones of the pitch envelope's full swing
    Lanes FineTune;  // semitones
    Lanes FeedBack;  // the feedback memory's share
    Lanes FeedBackRest;  // and the input's
    Lanes Comb;
    Lanes CombRest;
    Lanes OscAmplitude;  // the cube of the oscillator level
    LaneMask InvertOsc2;
    LaneMask OscIs[2][OSC_WAV + 1];  // per oscillator and waveform; none for an unknown type
    bool AnyOscIs[2][OSC_WAV + 1];
    LaneMask HasWav;  // either oscillator plays a sample
    Lanes FilterDepth;
    Lanes CompressExponent;
    Lanes Level;
    Lanes Pan;  // 0..200
    Lanes PanDepth;
    float InLevel;

    void Load(const ExternalStateData_v2& state);
};

// What the stages of one sample of a run hand on to the later stages, which run over the whole run
// after them: the voices' per-sample chains of dependent steps then overlap from sample to sample.
struct RunSample {
    Lanes Follower[kNumEnvelopes];  // the envelopes' values
    IntLanes Remaining;  // samples left in the note at this sample
    Lanes Frequency;
    Lanes Phase;  // of the oscillators
    Lanes Noise[2];  // each oscillator's noise draw, +1 or -1, where it draws
    IntLanes Delay;  // of the comb
    Lanes Upper, Lower;  // the band's edges as fractions of the rate
    Lanes K[4];  // the band-pass coefficients
    Lanes Gain;  // level and its envelope
    Lanes Pan;
    Lanes Accumulator[2];  // the channels, built up stage by stage
    Lanes Compression;  // the compressor's gain
};

constexpr int kMaxRun = 32;

// The table's frequencies for the whole notes of two samples' lanes, as last looked up: the pitch
// seldom crosses a semitone from one sample to the next, so a run seldom looks them up again.
struct NoteFrequencies {
    IntLanePairs Notes;
    LanePairs Hz;
};

struct VoiceLanes {
    IntLanes Remaining;
    IntLanes NoteLength;
    IntLanes CombPos;
    IntLanes DeclickCount;
    Lanes Phase;
    UintLanes NoiseState;
    EnvelopeLanes Envelopes[kNumEnvelopes];
    SoundLanes Sound;
    StereoSample* FeedbackBuf[kNumLanes];  // the records' buffers, by lane
    StereoSample* CombBuf[kNumLanes];
    int32_t FeedbackUsed[kNumLanes];  // the records' marks of what the buffers hold
    bool CombUsed[kNumLanes];

    void Load(const ExternalStateData_v2& state, const InternalStateData& internal);
    void Store(InternalStateData& internal) const;
    void LoadVoice(int s, const SoundData_v2& sound, const InternalSoundData& voice);
    void StoreVoice(int s, InternalSoundData& voice) const;
};
