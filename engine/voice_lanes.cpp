#include "engine/voice_lanes.h"

#include "engine/dsp_util.h"

void EnvelopeLanes::LoadSegment(int s, const EnvelopeData& envelope)
{
    // The editor adds and deletes points while notes play: it publishes the count after the
    // points it covers, so the count is taken first.
    const int32_t count = Acquired(envelope.NumPoints);
    const int k = Segment[s];
    const float x0 = Relaxed(envelope.X[k]);
    const float x1 = Relaxed(envelope.X[k + 1]);
    Start[s] = x0;
    End[s] = x1;
    Width[s] = MYMAX(0.0001f, x1 - x0);
    From[s] = Relaxed(envelope.Y[k]);
    To[s] = Relaxed(envelope.Y[k + 1]);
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

void SoundLanes::Load(const ExternalStateData_v2& state)
{
    using Sound = const SoundData_v2&;
    Pitch = FourSounds(state, [](Sound sound) { return static_cast<float>(sound.Pitch); });
    PitchDepth = FourSounds(state, [](Sound sound) { return static_cast<float>(2 * sound.PitchEnvAmount); });
    FineTune = FourSounds(state, [](Sound sound) { return Percent(sound.FineTune); });
    FeedBack = FourSounds(state, [](Sound sound) { return Percent(sound.FeedBack); });
    FeedBackRest = 1.0f - FeedBack;
    Comb = FourSounds(state, [](Sound sound) { return Percent(sound.Comb); });
    CombRest = 1.0f - Comb;
    const Lanes level = FourSounds(state, [](Sound sound) { return Percent(sound.OscLevel); });
    OscAmplitude = level * level * level;
    InvertOsc2 = FourSoundsWhere(state, [](Sound sound) { return sound.InvertOsc2; });
    for (int o = 0; o < 2; ++o) {
        for (int type = 0; type <= OSC_WAV; ++type) {
            OscIs[o][type] = FourSoundsWhere(state, [o, type](Sound sound) { return sound.OscType[o] == type; });
            AnyOscIs[o][type] = Any(OscIs[o][type]);
        }
    }
    HasWav = OscIs[0][OSC_WAV] | OscIs[1][OSC_WAV];
    FilterDepth = FourSounds(state, [](Sound sound) { return static_cast<float>(sound.Filter) * 0.15f; });
    CompressExponent = FourSounds(state, [](Sound sound) { return Percent(sound.Compress); });
    Level = FourSounds(state, [](Sound sound) { return static_cast<float>(sound.Level); });
    Pan = FourSounds(state, [](Sound sound) { return static_cast<float>(sound.Pan + 100); });
    PanDepth = FourSounds(state, [](Sound sound) { return static_cast<float>(2 * sound.PanEnvAmount); });
    InLevel = state.InLevel;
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
    for (int c = 0; c < 2; ++c) {
        FeedbackBuf[c][s] = voice.FeedbackBuf[c];
        CombBuf[c][s] = voice.CombBuf[c];
    }
    for (int e = 0; e < kNumEnvelopes; ++e) {
        EnvelopeLanes& envelope = Envelopes[e];
        envelope.Value[s] = voice.Envelopes[e].Value;
        envelope.DeclickStart[s] = voice.Envelopes[e].DeclickStart;
        envelope.Segment[s] = voice.Envelopes[e].Segment;
        envelope.LoadSegment(s, sound.Envelopes[e]);
    }
}

void VoiceLanes::StoreVoice(int s, InternalSoundData& voice) const
{
    voice.Remaining = Remaining[s];
    voice.NoteLength = NoteLength[s];
    voice.CombPos = CombPos[s];
    voice.DeclickCount = DeclickCount[s];
    voice.Phase = Phase[s];
    voice.NoiseState = NoiseState[s];
    for (int e = 0; e < kNumEnvelopes; ++e) {
        voice.Envelopes[e].Value = Envelopes[e].Value[s];
        voice.Envelopes[e].DeclickStart = Envelopes[e].DeclickStart[s];
        voice.Envelopes[e].Segment = Envelopes[e].Segment[s];
    }
}
