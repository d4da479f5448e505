// Voice synthesis: a run of samples of every sounding voice, the four computed together a lane
// each. Each sample is built in a fixed order from the fed-back input, a comb tuned to the note,
// two oscillators, the band-pass filter and the compressor, shaped by the five envelopes and
// panned; each stage runs over the whole run before the next. Lanes of voices that are not
// sounding keep their state. Audio thread only; nothing here allocates or locks.
#include <atomic>
#include <cmath>

#include "engine/engine.h"
#include "engine/dsp_util.h"
#include "engine/lane_math.h"
#include "engine/voice_build.h"

namespace {

constexpr float kSemitoneStep = 0.0594630949f;  // 2^(1/12) - 1

// The voice stages are inlined into one renderer, built twice on x86-64: processors with AVX2 take
// the faster copy. Both compute the same samples, since nothing is contracted into fused
// multiply-adds (see CMakeLists.txt). Two plain copies and a test at load time rather than the
// compilers' own cloning, whose forms GCC and clang do not share.
#if defined(__x86_64__)
bool ProcessorHasX86_64_V3()
{
    // clang knows only these of the level's features by name; every processor with them has the rest.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
}
const bool kHasX86_64_V3 = ProcessorHasX86_64_V3();
#else
const bool kHasX86_64_V3 = false;
#endif

// Forced into both copies: a stage left out of line would run its default build in the fast copy.
#define VOICE_STAGE [[gnu::always_inline]] inline

std::atomic<VoiceBuild> ActiveBuild{kHasX86_64_V3 ? VoiceBuild::X86_64_V3 : VoiceBuild::Default};

// Each voice's own noise source: xorshift, no lock unlike rand(); advanced only in the drawing lanes.
// +1 or -1 as a number rather than a branch, since a random branch is mispredicted every other sample.
Lanes NoiseSign(UintLanes& state, LaneMask draw)
{
    UintLanes next = state;
    next ^= next << 13;
    next ^= next >> 17;
    next ^= next << 5;
    state = Select(draw, next, state);
    return ToFloat(reinterpret_cast<IntLanes>(next >> 31) * 2 - 1);
}

// One float from each lane's buffer at the lane's slot, and back. Spelt out lane by lane: a loop
// would go through memory, and a vector read of four separate writes cannot be forwarded.
Lanes Gather(float* const* buffers, IntLanes slot)
{
    return Lanes{buffers[0][slot[0]], buffers[1][slot[1]], buffers[2][slot[2]], buffers[3][slot[3]]};
}

void Scatter(float* const* buffers, IntLanes slot, Lanes values)
{
    buffers[0][slot[0]] = values[0];
    buffers[1][slot[1]] = values[1];
    buffers[2][slot[2]] = values[2];
    buffers[3][slot[3]] = values[3];
}

// A sample that is not finite would stay in the feedback memory for ever.
float VoiceInput(float sample)
{
    return std::isfinite(sample) ? sample : 0.0f;
}

}  // namespace

bool VoiceBuildSupported(VoiceBuild build)
{
    return build == VoiceBuild::Default || kHasX86_64_V3;
}

VoiceBuild ActiveVoiceBuild()
{
    return ActiveBuild.load(std::memory_order_relaxed);
}

bool SelectVoiceBuild(VoiceBuild build)
{
    if (!VoiceBuildSupported(build)) {
        return false;
    }
    ActiveBuild.store(build, std::memory_order_relaxed);
    return true;
}

VOICE_STAGE void Engine::RenderStages(float** inputs, float** outputs, int32_t start, int32_t count,
                                                        LaneMask sounding, float dryWet, float wet)
{
    VoiceLanes& voices = Voices;
    const SoundLanes& sound = voices.Sound;

    // Each stage runs over the run's samples before the next stage starts, so that the long chains
    // of dependent steps of successive samples overlap. The envelopes first.
    for (int32_t k = 0; k < count; ++k) {
        RunSample& sample = Run[k];
        UpdateEnvelopeStates(sounding);
        for (int e = 0; e < kNumEnvelopes; ++e) {
            sample.Follower[e] = voices.Envelopes[e].Value;
        }
        sample.Remaining = voices.Remaining;
        const LaneMask declicking = sounding & (voices.DeclickCount > 0);
        voices.DeclickCount = Select(declicking, voices.DeclickCount - 1, voices.DeclickCount);
        voices.Remaining += sounding;  // a mask is -1 where set
    }

    // Note, frequency, band and placement.
    for (int32_t k = 0; k < count; ++k) {
        RunSample& sample = Run[k];
        // Note and frequency, fractional notes interpolated towards the next semitone.
        const Lanes note = sound.Pitch + (sample.Follower[ENV_PITCH] - 0.5f) * sound.PitchDepth + sound.FineTune;
        const IntLanes whole = Truncate(note);
        const InternalStateData& tables = InternalState;
        const Lanes f{tables.GetFreq(whole[0]), tables.GetFreq(whole[1]), tables.GetFreq(whole[2]),
                      tables.GetFreq(whole[3])};
        sample.Frequency = f + (note - ToFloat(whole)) * f * kSemitoneStep;
        // Saturated in float: the comb uses at most its buffer, and a long period must not overflow.
        sample.Delay = Truncate(Min(sampleRate / sample.Frequency, Splat(static_cast<float>(kCombBufferSize))));
        const Lanes width = sound.FilterDepth * sample.Follower[ENV_FILTER] + 1.0f;
        const Lanes band = sample.Frequency * InverseRate;
        BandPassFilter.SetBand(band * width, band / width, sounding, sample.K);
        // Level and a linear pan law.
        sample.Gain = sound.Level * sample.Follower[ENV_LEVEL] * 0.01f;
        sample.Pan = Max(Splat(0.0f), Min(Splat(1.0f), (sound.Pan + (sample.Follower[ENV_PAN] - 0.5f) *
                                                                         sound.PanDepth) *
                                                            0.005f));
    }

    // The input fed back, the comb and the oscillators.
    for (int32_t k = 0; k < count; ++k) {
        RunSample& sample = Run[k];
        const float input[2] = {VoiceInput(inputs[0][start + k]), VoiceInput(inputs[NumInputs - 1][start + k])};
        PutFeedBackedInputIntoOutputAccum(sample.Accumulator, input, sample.Remaining, sounding);
        AddCombFilterValue(sample.Accumulator, sample.Delay, sounding);
        AddOscillatorValue(sample.Accumulator, sample, sounding);
    }

    // The filter and the compressor's envelope.
    for (int32_t k = 0; k < count; ++k) {
        RunSample& sample = Run[k];
        BandPassFilter.ApplySections(sample.Accumulator, sample.K, sounding, NumInputs);
        sample.Envelope = Compressor.Follow(sample.Accumulator, sounding, NumInputs);
    }

    // The compressor's gain on its own: a long chain of steps, so that many samples are in flight.
    for (int32_t k = 0; k < count; ++k) {
        Run[k].Compression = Compression::Gain(Run[k].Envelope, sound.CompressExponent);
    }

    // Level and pan, and the mix with the input.
    for (int32_t k = 0; k < count; ++k) {
        const RunSample& sample = Run[k];
        const Lanes compression = sample.Compression;
        const Lanes leftVoice = sample.Accumulator[0] * compression;
        const Lanes rightVoice = sample.Accumulator[NumInputs - 1] * compression;
        const Lanes leftParts = Select(sounding, leftVoice * sample.Gain * (1.0f - sample.Pan), Splat(0.0f));
        const Lanes rightParts = Select(sounding, rightVoice * sample.Gain * sample.Pan, Splat(0.0f));
        // Summed in sound order, as one voice after the other.
        const float left = 0.0f + (leftParts[0] + leftParts[1] + leftParts[2] + leftParts[3]);
        const float right = 0.0f + (rightParts[0] + rightParts[1] + rightParts[2] + rightParts[3]);
        // Both channels are read before either output is written, so in-place buffers work.
        const int32_t i = start + k;
        const float dry[2] = {inputs[0][i], inputs[NumInputs - 1][i]};
        outputs[0][i] = left * wet + dry[0] * (1.0f - dryWet);
        outputs[1][i] = right * wet + dry[1] * (1.0f - dryWet);
    }
}

void Engine::RenderRun(float** inputs, float** outputs, int32_t start, int32_t count, LaneMask sounding,
                       float dryWet, float wet)
{
#if defined(__x86_64__)
    if (ActiveBuild.load(std::memory_order_relaxed) == VoiceBuild::X86_64_V3) {
        RenderRunX86_64_V3(inputs, outputs, start, count, sounding, dryWet, wet);
        return;
    }
#endif
    RenderRunDefault(inputs, outputs, start, count, sounding, dryWet, wet);
}

[[gnu::flatten]] void Engine::RenderRunDefault(float** inputs, float** outputs, int32_t start, int32_t count,
                                               LaneMask sounding, float dryWet, float wet)
{
    RenderStages(inputs, outputs, start, count, sounding, dryWet, wet);
}

#if defined(__x86_64__)
[[gnu::flatten, gnu::target("arch=x86-64-v3")]] void Engine::RenderRunX86_64_V3(float** inputs, float** outputs,
                                                                                int32_t start, int32_t count,
                                                                                LaneMask sounding, float dryWet,
                                                                                float wet)
{
    RenderStages(inputs, outputs, start, count, sounding, dryWet, wet);
}
#endif

VOICE_STAGE void Engine::UpdateEnvelopeStates(LaneMask sounding)
{
    VoiceLanes& voices = Voices;
    const Lanes t = 1.0f - ToFloat(voices.Remaining) / ToFloat(voices.NoteLength);
#pragma GCC unroll 5
    for (int e = 0; e < kNumEnvelopes; ++e) {
        EnvelopeLanes& follower = voices.Envelopes[e];
        // At most one segment per sample; a rare event, so the lanes concerned are taken one by one.
        const LaneMask advance = sounding & follower.CanAdvance & (t >= follower.End);
        if (Any(advance)) {
            for (int s = 0; s < kNumLanes; ++s) {
                if (advance[s]) {
                    ++follower.Segment[s];
                    follower.LoadSegment(s, ExternalState.Sounds[s].Envelopes[e]);
                }
            }
        }
        const Lanes a = Max(Splat(0.0f), Min(Splat(1.0f), (t - follower.Start) / follower.Width));
        follower.Value = Select(sounding, follower.From * (1.0f - a) + follower.To * a, follower.Value);
    }
    // Crossfade from where a cut-off note stood to the new note's envelope.
    const LaneMask declicking = sounding & (voices.DeclickCount > 0);
    if (Any(declicking)) {
        const Lanes declick = ToFloat(voices.DeclickCount);
        for (EnvelopeLanes& follower : voices.Envelopes) {
            const Lanes faded =
                (follower.DeclickStart * declick + follower.Value * (DeclickSpan - declick)) * InverseDeclickSpan;
            follower.Value = Select(declicking, faded, follower.Value);
        }
    }
}

VOICE_STAGE void Engine::PutFeedBackedInputIntoOutputAccum(Lanes* accumulator, const float* input, IntLanes remaining,
                                                LaneMask sounding)
{
    // Addressed by the samples left in the note: each slot averages the input heard at the same
    // distance from the note's end over successive notes. Silent voices write back what they read.
    const SoundLanes& sound = Voices.Sound;
    IntLanes slot = remaining;
    if (Any(slot >= kFeedbackBufferSize)) {
        for (int s = 0; s < kNumLanes; ++s) {
            slot[s] %= kFeedbackBufferSize;
        }
    }
    for (int c = 0; c < NumInputs; ++c) {
        const Lanes memory = Gather(Voices.FeedbackBuf[c], slot);
        Lanes m = sound.FeedBack * memory + input[c] * sound.FeedBackRest;
        UnDenormalise(m);
        m = Select(sounding, m, memory);
        Scatter(Voices.FeedbackBuf[c], slot, m);
        accumulator[c] = m * sound.InLevel;
    }
}

VOICE_STAGE void Engine::AddCombFilterValue(Lanes* accumulator, IntLanes delay, LaneMask sounding)
{
    const SoundLanes& sound = Voices.Sound;
    const IntLanes slot = Voices.CombPos;
    // >= rather than ==: the delay shrinks when the pitch rises, and the position must follow.
    const IntLanes next = slot + 1;
    const IntLanes wrapped = Select(next >= Min(delay, SplatInt(kCombBufferSize)), SplatInt(0), next);
    Voices.CombPos = Select(sounding, wrapped, slot);
    for (int ch = 0; ch < NumInputs; ++ch) {
        const Lanes memory = Gather(Voices.CombBuf[ch], slot);
        const Lanes resonated = Select(sounding, sound.Comb * memory + accumulator[ch] * sound.CombRest, memory);
        Scatter(Voices.CombBuf[ch], slot, resonated);
        accumulator[ch] = resonated;
    }
}

VOICE_STAGE void Engine::AddOscillatorValue(Lanes* accumulator, const RunSample& sample, LaneMask sounding)
{
    VoiceLanes& voices = Voices;
    const SoundLanes& sound = voices.Sound;
    const Lanes m = sample.Follower[ENV_OSC_MIX];
    const Lanes a = sound.OscAmplitude;
    const IntLanes remaining = sample.Remaining;
    // Under one period a sample, as at any usual rate and pitch: one turn back, a short step in
    // the chain from sample to sample. More only where a high note meets a low rate, and then one
    // floor: the phase stays below 1 + 32 kHz / 1 kHz, so truncation is the floor, and x - floor(x)
    // is exact, as repeated subtraction of 1 would be.
    Lanes phase = voices.Phase + sample.Frequency * InverseRate;
    LaneMask wrap = sounding & (phase >= 1.0f);
    if (Any(wrap)) {
        phase = Select(wrap, phase - 1.0f, phase);
        wrap = sounding & (phase >= 1.0f);
        if (Any(wrap)) {
            phase = Select(wrap, phase - ToFloat(Truncate(phase)), phase);
        }
    }
    voices.Phase = Select(sounding, phase, voices.Phase);
    // Every waveform is scaled by a: a silent oscillator level adds nothing and draws no noise.
    const LaneMask playing = sounding & (a != 0.0f);
    if (!Any(playing)) {
        return;
    }
    const Lanes w2 = Select(sound.InvertOsc2, m - 1.0f, 1.0f - m);
    Lanes v = Select(playing, m * GetOsc(0, phase, a, remaining, 0, playing) + w2 * GetOsc(1, phase, a, remaining, 0, playing),
                     Splat(0.0f));
    accumulator[0] += v;
    if (NumInputs == 2) {
        const LaneMask again = playing & sound.HasWav;
        if (Any(again)) {
            v = Select(again, m * GetOsc(0, phase, a, remaining, 1, again) + w2 * GetOsc(1, phase, a, remaining, 1, again), v);
        }
        accumulator[1] += v;
    }
}

VOICE_STAGE Lanes Engine::GetOsc(int oscillator, Lanes phase, Lanes a, IntLanes remaining, int channel, LaneMask draw)
{
    VoiceLanes& voices = Voices;
    const SoundLanes& sound = voices.Sound;
    const LaneMask* is = sound.OscIs[oscillator];
    const bool* any = sound.AnyOscIs[oscillator];
    Lanes value = Splat(0.0f);
    if (any[OSC_SINE]) {
        value = Select(is[OSC_SINE], a * Sin2Pi(phase), value);
    }
    if (any[OSC_SQUARE]) {
        value = Select(is[OSC_SQUARE], Select(phase < 0.5f, a, -a), value);
    }
    if (any[OSC_TRIANGLE]) {
        const Lanes x = 4.0f * phase;
        const Lanes triangle = Select(x < 1.0f, x * a, Select(x < 3.0f, (2.0f - x) * a, (x - 4.0f) * a));
        value = Select(is[OSC_TRIANGLE], triangle, value);
    }
    if (any[OSC_NOISE]) {
        const LaneMask noise = draw & is[OSC_NOISE];
        if (Any(noise)) {
            value = Select(noise, NoiseSign(voices.NoiseState, noise) * 2.0f * a, value);
        }
    }
    if (any[OSC_WAV]) {
        const LaneMask wav = draw & is[OSC_WAV];
        for (int s = 0; s < kNumLanes; ++s) {
            const Wav& sample = InternalState.Sounds[s].Wavs[oscillator];
            const int k = voices.NoteLength[s] - remaining[s];
            if (wav[s] && sample.Loaded && k < sample.NumFrames) {
                value[s] = a[s] * sample.Data[MYMIN(channel, sample.NumChannels - 1)][k];
            }
        }
    }
    return value;
}
