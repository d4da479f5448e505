// Voice synthesis: one sample of a sounding voice, built in a fixed order from the fed-back input,
// a comb tuned to the note, two oscillators, the band-pass filter and the compressor, shaped by the
// five envelopes and panned. Audio thread only; nothing here allocates or locks.
#include <cmath>

#include "engine/base_dll.h"
#include "engine/dsp_util.h"

namespace {

constexpr float kSemitoneStep = 0.0594630949f;  // 2^(1/12) - 1

// The voice stages are inlined into one renderer, built twice on x86-64: processors with AVX2 and
// FMA take the faster copy (fused multiply-adds round once, a difference far below hearing).
#if defined(__x86_64__)
#define VOICE_RENDERER [[gnu::flatten, gnu::target_clones("arch=x86-64-v3", "default")]]
#else
#define VOICE_RENDERER [[gnu::flatten]]
#endif

// The voice's own noise source: xorshift, no lock unlike rand().
bool NoiseBit(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state >> 31) != 0;
}

}  // namespace

// Each stage runs over all sounding voices before the next stage starts: the voices are
// independent, so their long per-sample dependency chains overlap instead of queueing.
VOICE_RENDERER void BaseDLL::RenderVoices(const float* input, const int* sounding, int count, float& left,
                                          float& right)
{
    float frequency[kNumSounds];
    float accumulator[kNumSounds][2];

    for (int k = 0; k < count; ++k) {
        const int s = sounding[k];
        const SoundData_v2& sound = ExternalState.Sounds[s];
        InternalSoundData& voice = InternalState.Sounds[s];
        UpdateEnvelopeStates(sound, voice);
        // Note and frequency, fractional notes interpolated towards the next semitone.
        const float note = static_cast<float>(sound.Pitch) +
                           (voice.Envelopes[ENV_PITCH].Value - 0.5f) * static_cast<float>(2 * sound.PitchEnvAmount) +
                           static_cast<float>(sound.FineTune) * 0.01f;
        const int whole = static_cast<int>(note);
        const float f = InternalState.GetFreq(whole);
        frequency[k] = f + (note - static_cast<float>(whole)) * f * kSemitoneStep;
    }
    for (int k = 0; k < count; ++k) {
        const int s = sounding[k];
        InternalSoundData& voice = InternalState.Sounds[s];
        const SoundData_v2& sound = ExternalState.Sounds[s];
        PutFeedBackedInputIntoOutputAccum(accumulator[k], input, voice, sound);
        AddCombFilterValue(accumulator[k], voice, sound, static_cast<int>(sampleRate / frequency[k]));
    }
    for (int k = 0; k < count; ++k) {
        const int s = sounding[k];
        AddOscillatorValue(accumulator[k], s, frequency[k], ExternalState.Sounds[s], InternalState.Sounds[s]);
    }
    for (int k = 0; k < count; ++k) {
        const int s = sounding[k];
        const float filterEnvelope = InternalState.Sounds[s].Envelopes[ENV_FILTER].Value;
        const float width = static_cast<float>(ExternalState.Sounds[s].Filter) * 0.15f * filterEnvelope + 1.0f;
        const float f = frequency[k] * InverseRate;
        BandPassFilter.Filter(accumulator[k], s, f * width, f / width, NumInputs);
    }
    for (int k = 0; k < count; ++k) {
        const int s = sounding[k];
        Compressor.Compress(accumulator[k], ExternalState.Sounds[s].Compress, s, NumInputs);
    }
    for (int k = 0; k < count; ++k) {
        const int s = sounding[k];
        const SoundData_v2& sound = ExternalState.Sounds[s];
        InternalSoundData& voice = InternalState.Sounds[s];
        // Level and a linear pan law.
        const float gain = static_cast<float>(sound.Level) * voice.Envelopes[ENV_LEVEL].Value * 0.01f;
        const float pan = MYMAX(0.0f, MYMIN(1.0f, (static_cast<float>(sound.Pan + 100) +
                                                   (voice.Envelopes[ENV_PAN].Value - 0.5f) *
                                                       static_cast<float>(2 * sound.PanEnvAmount)) *
                                                      0.005f));
        left += accumulator[k][0] * gain * (1.0f - pan);
        right += accumulator[k][NumInputs - 1] * gain * pan;
        if (voice.DeclickCount > 0) {
            --voice.DeclickCount;
        }
    }
}

void BaseDLL::UpdateEnvelopeStates(const SoundData_v2& sound, InternalSoundData& voice)
{
    const float t = 1.0f - static_cast<float>(voice.Remaining) / static_cast<float>(voice.NoteLength);
    const float declick = static_cast<float>(voice.DeclickCount);
    for (int e = 0; e < kNumEnvelopes; ++e) {
        const EnvelopeData& envelope = sound.Envelopes[e];
        InternalEnvelopeData& follower = voice.Envelopes[e];
        if (follower.Segment < envelope.NumPoints - 2 && t >= envelope.X[follower.Segment + 1]) {
            ++follower.Segment;
        }
        const int k = follower.Segment;
        const float start = envelope.X[k];
        const float end = envelope.X[k + 1];
        if (start != follower.SegmentStart || end != follower.SegmentEnd) {
            follower.SegmentStart = start;
            follower.SegmentEnd = end;
            follower.InverseWidth = 1.0f / MYMAX(0.0001f, end - start);
        }
        const float a = MYMAX(0.0f, MYMIN(1.0f, (t - start) * follower.InverseWidth));
        follower.Value = envelope.Y[k] * (1.0f - a) + envelope.Y[k + 1] * a;
        // Crossfade from where a cut-off note stood to the new note's envelope.
        if (voice.DeclickCount > 0) {
            follower.Value =
                (follower.DeclickStart * declick + follower.Value * (DeclickSpan - declick)) * InverseDeclickSpan;
        }
    }
}

void BaseDLL::PutFeedBackedInputIntoOutputAccum(float* accumulator, const float* input, InternalSoundData& voice,
                                                const SoundData_v2& sound)
{
    // Addressed by the samples left in the note: each slot averages the input heard at the same
    // distance from the note's end over successive notes.
    const float b = static_cast<float>(sound.FeedBack) * 0.01f;
    const int slot = voice.Remaining % kFeedbackBufferSize;
    for (int c = 0; c < NumInputs; ++c) {
        float m = b * voice.FeedbackBuf[c][slot] + input[c] * (1.0f - b);
        UnDenormalise(m);
        voice.FeedbackBuf[c][slot] = m;
        accumulator[c] = m * ExternalState.InLevel;
    }
}

void BaseDLL::AddCombFilterValue(float* accumulator, InternalSoundData& voice, const SoundData_v2& sound, int delay)
{
    const float c = static_cast<float>(sound.Comb) * 0.01f;
    const int slot = voice.CombPos;
    // >= rather than ==: the delay shrinks when the pitch rises, and the position must follow.
    if (++voice.CombPos >= MYMIN(delay, kCombBufferSize)) {
        voice.CombPos = 0;
    }
    for (int ch = 0; ch < NumInputs; ++ch) {
        float& memory = voice.CombBuf[ch][slot];
        memory = c * memory + accumulator[ch] * (1.0f - c);
        accumulator[ch] = memory;
    }
}

void BaseDLL::AddOscillatorValue(float* accumulator, int s, float frequency, const SoundData_v2& sound,
                                 InternalSoundData& voice)
{
    const float m = voice.Envelopes[ENV_OSC_MIX].Value;
    const float level = static_cast<float>(sound.OscLevel) * 0.01f;
    const float a = level * level * level;
    voice.Phase += frequency * InverseRate;
    while (voice.Phase >= 1.0f) {
        voice.Phase -= 1.0f;
    }
    if (a == 0.0f) {
        return;  // every waveform is scaled by a
    }
    const float w2 = sound.InvertOsc2 ? m - 1.0f : 1.0f - m;
    float v = m * GetOsc(sound.OscType[0], voice.Phase, a, s, 0, 0) +
              w2 * GetOsc(sound.OscType[1], voice.Phase, a, s, 1, 0);
    accumulator[0] += v;
    if (NumInputs == 2) {
        if (sound.OscType[0] == OSC_WAV || sound.OscType[1] == OSC_WAV) {
            v = m * GetOsc(sound.OscType[0], voice.Phase, a, s, 0, 1) +
                w2 * GetOsc(sound.OscType[1], voice.Phase, a, s, 1, 1);
        }
        accumulator[1] += v;
    }
}

float BaseDLL::GetOsc(int type, float phase, float a, int s, int oscillator, int channel)
{
    InternalSoundData& voice = InternalState.Sounds[s];
    switch (type) {
    case OSC_SINE:
        return a * sinf(6.28318548f * phase);
    case OSC_SQUARE:
        return phase < 0.5f ? a : -a;
    case OSC_TRIANGLE: {
        const float x = 4.0f * phase;
        if (x < 1.0f) {
            return x * a;
        }
        if (x < 3.0f) {
            return (2.0f - x) * a;
        }
        return (x - 4.0f) * a;
    }
    case OSC_NOISE:
        return NoiseBit(voice.NoiseState) ? 2.0f * a : -2.0f * a;
    case OSC_WAV: {
        const Wav& wav = voice.Wavs[oscillator];
        const int k = voice.NoteLength - voice.Remaining;
        if (wav.Loaded && k < wav.NumFrames) {
            return a * wav.Data[MYMIN(channel, wav.NumChannels - 1)][k];
        }
        return 0.0f;
    }
    default:
        return 0.0f;
    }
}
