#include "engine/voice_lanes.h"

#include "engine/dsp_util.h"

void EnvelopeLanes::LoadSegment(int s, const EnvelopeData& envelope)
{
    const int k = Segment[s];
    Start[s] = envelope.X[k];
    End[s] = envelope.X[k + 1];
    Width[s] = MYMAX(0.0001f, envelope.X[k + 1] - envelope.X[k]);
    From[s] = envelope.Y[k];
    To[s] = envelope.Y[k + 1];
    CanAdvance[s] = k < envelope.NumPoints - 2 ? -1 : 0;
}

void SoundLanes::Load(const ExternalStateData_v2& state)
{
    for (int s = 0; s < kNumLanes; ++s) {
        const SoundData_v2& sound = state.Sounds[s];
        Pitch[s] = static_cast<float>(sound.Pitch);
        PitchDepth[s] = static_cast<float>(2 * sound.PitchEnvAmount);
        FineTune[s] = static_cast<float>(sound.FineTune) * 0.01f;
        FeedBack[s] = static_cast<float>(sound.FeedBack) * 0.01f;
        FeedBackRest[s] = 1.0f - FeedBack[s];
        Comb[s] = static_cast<float>(sound.Comb) * 0.01f;
        CombRest[s] = 1.0f - Comb[s];
        const float level = static_cast<float>(sound.OscLevel) * 0.01f;
        OscAmplitude[s] = level * level * level;
        InvertOsc2[s] = sound.InvertOsc2 ? -1 : 0;
        for (int o = 0; o < 2; ++o) {
            for (int type = 0; type <= OSC_WAV; ++type) {
                OscIs[o][type][s] = sound.OscType[o] == type ? -1 : 0;
            }
        }
        HasWav[s] = sound.OscType[0] == OSC_WAV || sound.OscType[1] == OSC_WAV ? -1 : 0;
        FilterDepth[s] = static_cast<float>(sound.Filter) * 0.15f;
        CompressExponent[s] = static_cast<float>(sound.Compress) * 0.01f;
        Level[s] = static_cast<float>(sound.Level);
        Pan[s] = static_cast<float>(sound.Pan + 100);
        PanDepth[s] = static_cast<float>(2 * sound.PanEnvAmount);
    }
    for (int o = 0; o < 2; ++o) {
        for (int type = 0; type <= OSC_WAV; ++type) {
            AnyOscIs[o][type] = Any(OscIs[o][type]);
        }
    }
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
