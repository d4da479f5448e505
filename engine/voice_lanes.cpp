/*
 * Gathers four sounds into vector lanes, where lane s holds sound s throughout, and scatters the
 * running voice state back again. VoiceLanes::Load takes each voice's progress and current
 * envelope segments first, then the shared sound settings; Store writes back only the progress.
 * Segment bounds, scaled settings and masks are derived values, rebuilt from the sound data on
 * loading. SoundLanes::Load touches no voice progress, so settings can be refreshed without
 * disturbing a note.
 */
#include "engine/voice_lanes.h"

#include "engine/dsp_util.h"
#include "state/relaxed.h"

// The editor moves, adds and deletes points while notes play: each is read once, whole, and the
// count is taken with acquire, after which every point it covers is written.
void EnvelopeLanes::LoadSegment(int s, const EnvelopeData& envelope)
{
    // Segment[s] must be set before the call. Segment k runs from point k to point k + 1.
    const int k = Segment[s];
    const int count = Acquired(envelope.NumPoints);
    const float start = Relaxed(envelope.X[k]);
    const float end = Relaxed(envelope.X[k + 1]);
    Start[s] = start;
    End[s] = end;
    // The floor keeps the width positive when two points share an X or are briefly out of order.
    Width[s] = MYMAX(0.0001f, end - start);
    From[s] = Relaxed(envelope.Y[k]);
    To[s] = Relaxed(envelope.Y[k + 1]);
    // A further segment needs point k + 2. With 4 points the segments are 0 to 2, so k = 1 gives
    // -1 (may advance) and k = 2 gives 0.
    CanAdvance[s] = k < count - 2 ? -1 : 0;
}

namespace {

// A field of the four sounds as one vector, built at once rather than lane by lane, since the
// fields are taken again after MIDI changes within a block.
template <typename Field>
Lanes FourSounds(const ExternalStateData_v2& state, Field field)
{
    return Lanes{field(state.Sounds[0]), field(state.Sounds[1]), field(state.Sounds[2]), field(state.Sounds[3])};
}

// True becomes -1, all bits set, so that the masks can be combined bit by bit.
template <typename Test>
LaneMask FourSoundsWhere(const ExternalStateData_v2& state, Test test)
{
    return LaneMask{test(state.Sounds[0]) ? -1 : 0, test(state.Sounds[1]) ? -1 : 0, test(state.Sounds[2]) ? -1 : 0,
                    test(state.Sounds[3]) ? -1 : 0};
}

float Percent(int32_t value)
{
    return static_cast<float>(value) * 0.01f;
}

}  // namespace

// Host, GUI and MIDI threads set single fields while blocks run: each is read whole.
void SoundLanes::Load(const ExternalStateData_v2& state)
{
    using Sound = const SoundData_v2&;
    Pitch = FourSounds(state, [](Sound sound) { return static_cast<float>(Relaxed(sound.Pitch)); });
    PitchDepth = FourSounds(state, [](Sound sound) { return static_cast<float>(2 * Relaxed(sound.PitchEnvAmount)); });
    FineTune = FourSounds(state, [](Sound sound) { return Percent(Relaxed(sound.FineTune)); });
    FeedBack = FourSounds(state, [](Sound sound) { return Percent(Relaxed(sound.FeedBack)); });
    // Derived from the lane just loaded, not from a second read of the setting, so the two shares
    // still match if another thread changes it meanwhile.
    FeedBackRest = 1.0f - FeedBack;
    Comb = FourSounds(state, [](Sound sound) { return Percent(Relaxed(sound.Comb)); });
    CombRest = 1.0f - Comb;
    const Lanes level = FourSounds(state, [](Sound sound) { return Percent(Relaxed(sound.OscLevel)); });
    // Cubic level curve: a setting of 50 gives 0.5, then an amplitude of 0.125.
    OscAmplitude = level * level * level;
    InvertOsc2 = FourSoundsWhere(state, [](Sound sound) { return Relaxed(sound.InvertOsc2); });
    for (int o = 0; o < 2; ++o) {
        // OSC_WAV is included in the range. A type outside it sets no mask in its lane.
        for (int type = 0; type <= OSC_WAV; ++type) {
            OscIs[o][type] = FourSoundsWhere(state, [o, type](Sound sound) { return Relaxed(sound.OscType[o]) == type; });
            // One flag for all four lanes tells whether a type is in use at all.
            AnyOscIs[o][type] = Any(OscIs[o][type]);
        }
    }
    // Needs the finished masks from the loop; a lane is set if either oscillator is of type
    // OSC_WAV.
    HasWav = OscIs[0][OSC_WAV] | OscIs[1][OSC_WAV];
    FilterDepth = FourSounds(state, [](Sound sound) { return static_cast<float>(Relaxed(sound.Filter)) * 0.15f; });
    CompressExponent = FourSounds(state, [](Sound sound) { return Percent(Relaxed(sound.Compress)); });
    Level = FourSounds(state, [](Sound sound) { return static_cast<float>(Relaxed(sound.Level)); });
    // The offset moves -100 to 0 and 0 to 100.
    Pan = FourSounds(state, [](Sound sound) { return static_cast<float>(Relaxed(sound.Pan) + 100); });
    PanDepth = FourSounds(state, [](Sound sound) { return static_cast<float>(2 * Relaxed(sound.PanEnvAmount)); });
    InLevel = Relaxed(state.InLevel);
}

void VoiceLanes::Load(const ExternalStateData_v2& state, const InternalStateData& internal)
{
    for (int s = 0; s < kNumLanes; ++s) {
        LoadVoice(s, state.Sounds[s], internal.Sounds[s]);
    }
    Sound.Load(state);
}

void VoiceLanes::Store(InternalStateData& internal) const
{
    for (int s = 0; s < kNumLanes; ++s) {
        StoreVoice(s, internal.Sounds[s]);
    }
}

void VoiceLanes::LoadVoice(int s, const SoundData_v2& sound, const InternalSoundData& voice)
{
    Remaining[s] = voice.Remaining;
    NoteLength[s] = voice.NoteLength;
    CombPos[s] = voice.CombPos;
    DeclickCount[s] = voice.DeclickCount;
    Phase[s] = voice.Phase;
    NoiseState[s] = voice.NoiseState;
    FeedbackBuf[s] = voice.FeedbackBuf;
    CombBuf[s] = voice.CombBuf;
    FeedbackUsed[s] = voice.FeedbackUsed;
    CombUsed[s] = voice.CombUsed;
    for (int e = 0; e < kNumEnvelopes; ++e) {
        EnvelopeLanes& envelope = Envelopes[e];
        envelope.Value[s] = voice.Envelopes[e].Value;
        envelope.DeclickStart[s] = voice.Envelopes[e].DeclickStart;
        // Must precede LoadSegment, which picks its two points by this index.
        envelope.Segment[s] = voice.Envelopes[e].Segment;
        envelope.LoadSegment(s, sound.Envelopes[e]);
    }
}

// Mirrors LoadVoice except for FeedbackBuf and CombBuf, which are not written back. A new progress
// field must be added to both methods, or its changes are lost between Store and the next Load.
void VoiceLanes::StoreVoice(int s, InternalSoundData& voice) const
{
    voice.Remaining = Remaining[s];
    voice.NoteLength = NoteLength[s];
    voice.CombPos = CombPos[s];
    voice.DeclickCount = DeclickCount[s];
    voice.Phase = Phase[s];
    voice.NoiseState = NoiseState[s];
    voice.FeedbackUsed = FeedbackUsed[s];
    voice.CombUsed = CombUsed[s];
    for (int e = 0; e < kNumEnvelopes; ++e) {
        voice.Envelopes[e].Value = Envelopes[e].Value[s];
        voice.Envelopes[e].DeclickStart = Envelopes[e].DeclickStart[s];
        // The index is enough to save: the segment's bounds and levels are read afresh from the
        // envelope on the next load.
        voice.Envelopes[e].Segment = Envelopes[e].Segment[s];
    }
}
