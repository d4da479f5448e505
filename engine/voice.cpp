// Voice synthesis: a run of samples of every sounding voice, the four computed together a lane
// each. Each sample is built in a fixed order from the fed-back input, a comb tuned to the note,
// two oscillators, the band-pass filter and the compressor, shaped by the five envelopes and
// panned; each stage runs over the whole run before the next. Lanes of voices that are not
// sounding keep their state. Audio thread only; nothing here allocates or locks.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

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

// One stereo slot of a voice's memory, and four successive slots (L R L R ...) as one vector.
using StereoPair = float __attribute__((vector_size(8)));

PAIR_INLINE StereoPair LoadPair(const StereoSample& at)
{
    StereoPair pair;
    std::memcpy(&pair, &at, sizeof pair);
    return pair;
}

PAIR_INLINE void StorePair(StereoSample& at, StereoPair pair)
{
    std::memcpy(&at, &pair, sizeof pair);
}

PAIR_INLINE LanePairs LoadStretch(const StereoSample* at)
{
    LanePairs stretch;
    std::memcpy(&stretch, at, sizeof stretch);
    return stretch;
}

PAIR_INLINE void StoreStretch(StereoSample* at, LanePairs stretch)
{
    std::memcpy(at, &stretch, sizeof stretch);
}

// The four slots' stereo samples in the other order.
PAIR_INLINE LanePairs Reversed(LanePairs stretch)
{
    return __builtin_shufflevector(stretch, stretch, 6, 7, 4, 5, 2, 3, 0, 1);
}

// The oscillators' phase a sample on, where sounding. Under one period a sample, as at any usual
// rate and pitch, one turn back is all a phase below 1 needs: taken without a branch, which would
// be mispredicted at every voice's period. More only where a high note meets a low rate, and then
// one floor: the phase stays below 1 + 32 kHz / 1 kHz, so truncation is the floor, and
// x - floor(x) is exact, as repeated subtraction of 1 would be.
VOICE_STAGE Lanes NextPhase(Lanes phase, Lanes step, LaneMask sounding)
{
    Lanes next = phase + step;
    next = Select(sounding & (next >= 1.0f), next - 1.0f, next);
    const LaneMask wrap = sounding & (next >= 1.0f);
    if (Any(wrap)) {
        next = Select(wrap, next - ToFloat(Truncate(next)), next);
    }
    return Select(sounding, next, phase);
}

// A sample that is not finite would stay in the feedback memory for ever; one sample, or four.
float VoiceInput(float sample)
{
    return std::isfinite(sample) ? sample : 0.0f;
}

Lanes VoiceInput(Lanes samples)
{
    return Select((Bits(samples) & 0x7f800000) == 0x7f800000, Splat(0.0f), samples);
}

// One sample's lanes (Lanes) or two successive samples' side by side (LanePairs), taken from and
// given back to the run.
template <typename V>
VOICE_STAGE V Take(const RunSample* samples, Lanes RunSample::*field)
{
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        return samples[0].*field;
    } else {
        return Join(samples[0].*field, samples[1].*field);
    }
}

template <typename V, size_t N>
VOICE_STAGE V TakeAt(const RunSample* samples, Lanes (RunSample::*field)[N], int i)
{
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        return (samples[0].*field)[i];
    } else {
        return Join((samples[0].*field)[i], (samples[1].*field)[i]);
    }
}

template <typename V>
VOICE_STAGE V TakeFollower(const RunSample* samples, int e)
{
    return TakeAt<V>(samples, &RunSample::Follower, e);
}

template <typename V>
VOICE_STAGE void Give(RunSample* samples, Lanes RunSample::*field, V value)
{
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        samples[0].*field = value;
    } else {
        samples[0].*field = Low(value);
        samples[1].*field = High(value);
    }
}

// An envelope's values on its current segments at one sample's positions or two samples'.
template <typename V>
VOICE_STAGE void FollowSegment(RunSample* samples, const EnvelopeLanes& follower, int e, const Lanes* t)
{
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        samples[0].Follower[e] = follower.ValueAt(t[0]);
    } else {
        const LanePairs value = follower.ValueAt(Join(t[0], t[1]));
        samples[0].Follower[e] = Low(value);
        samples[1].Follower[e] = High(value);
    }
}

}  // namespace

// Which waveform each oscillator plays, lane by lane, for one sample's lanes or two samples',
// taken from the sound once for a run: held apart from it, a loop over the run does not read the
// sound again after each of its stores into the run, which might be the sound's for all the
// compiler knows.
template <typename V>
struct OscillatorChoice {
    VOICE_STAGE explicit OscillatorChoice(const SoundLanes& sound)
        : Amplitude(Repeat<V>(sound.OscAmplitude)), Invert(RepeatMask<V>(sound.InvertOsc2))
    {
        for (int o = 0; o < 2; ++o) {
            for (int type = 0; type <= OSC_WAV; ++type) {
                Is[o][type] = RepeatMask<V>(sound.OscIs[o][type]);
                Any[o][type] = sound.AnyOscIs[o][type];
            }
        }
    }
    bool Used(int type) const { return Any[0][type] || Any[1][type]; }

    MaskOf<V> Is[2][OSC_WAV + 1];
    bool Any[2][OSC_WAV + 1];
    V Amplitude;  // the cube of the oscillator level
    MaskOf<V> Invert;  // the second oscillator's sign
};

// The periodic waveforms at a phase, scaled by a, for the waveforms either oscillator uses: both
// run at the same phase, so each is computed once for both. One sample's lanes or two samples'.
template <typename V>
struct Waveforms {
    V Sine, Square, Triangle;
};

template <typename V>
VOICE_STAGE Waveforms<V> PeriodicWaveforms(const OscillatorChoice<V>& choice, V phase)
{
    const V a = choice.Amplitude;
    // Each set field by field, those of no use to 0: the whole set kept in registers, not cleared
    // in memory first.
    Waveforms<V> waves;
    waves.Sine = choice.Used(OSC_SINE) ? a * Sin2Pi(phase) : V{};
    waves.Square = choice.Used(OSC_SQUARE) ? (phase < 0.5f ? a : -a) : V{};
    const V x = 4.0f * phase;
    waves.Triangle = choice.Used(OSC_TRIANGLE) ? (x < 1.0f ? x : (x < 3.0f ? 2.0f - x : x - 4.0f)) * a : V{};
    return waves;
}

// One oscillator's periodic waveform, 0 in lanes where it plays another kind.
template <typename V>
VOICE_STAGE V PeriodicOsc(const OscillatorChoice<V>& choice, int oscillator, const Waveforms<V>& waves)
{
    const MaskOf<V>* is = choice.Is[oscillator];
    const bool* any = choice.Any[oscillator];
    V value{};
    if (any[OSC_SINE]) {
        value = Select(is[OSC_SINE], waves.Sine, value);
    }
    if (any[OSC_SQUARE]) {
        value = Select(is[OSC_SQUARE], waves.Square, value);
    }
    if (any[OSC_TRIANGLE]) {
        value = Select(is[OSC_TRIANGLE], waves.Triangle, value);
    }
    return value;
}

// Each sounding voice's part of the left and right outputs: its channels compressed, at its
// level and panned.
VOICE_STAGE void VoiceParts(const RunSample& sample, LaneMask sounding, Lanes& left, Lanes& right)
{
    const Lanes compression = sample.Compression;
    left = Select(sounding, sample.Accumulator[0] * compression * sample.Gain * (1.0f - sample.Pan), Splat(0.0f));
    right = Select(sounding, sample.Accumulator[1] * compression * sample.Gain * sample.Pan, Splat(0.0f));
}

// The table's frequencies of whole notes, lane by lane.
template <typename V, typename IntV>
VOICE_STAGE V NoteFrequency(const InternalStateData& state, IntV notes)
{
    V hz;
    for (size_t i = 0; i < sizeof(V) / sizeof(float); ++i) {
        hz[i] = state.GetFreq(notes[i]);
    }
    return hz;
}

// The sound's settings that place its notes, in the shape of V, and the rate: taken once for a
// run, as the oscillators' choice is and for the same reason.
template <typename V>
struct PlacementSettings {
    VOICE_STAGE PlacementSettings(const SoundLanes& sound, float rate, float inverseRate)
        : Pitch(Repeat<V>(sound.Pitch)), PitchDepth(Repeat<V>(sound.PitchDepth)), FineTune(Repeat<V>(sound.FineTune)),
          FilterDepth(Repeat<V>(sound.FilterDepth)), Level(Repeat<V>(sound.Level)), Pan(Repeat<V>(sound.Pan)),
          PanDepth(Repeat<V>(sound.PanDepth)), Rate(V{} + rate), InverseRate(V{} + inverseRate)
    {
    }

    V Pitch, PitchDepth, FineTune, FilterDepth, Level, Pan, PanDepth, Rate, InverseRate;
};

template <typename V>
VOICE_STAGE void Engine::NoteAndPlacement(RunSample* samples, NoteFrequencies& looked,
                                          const PlacementSettings<V>& settings)
{
    using IntV = IntLanesOf<V>;
    // Note and frequency, fractional notes interpolated towards the next semitone.
    const V note =
        settings.Pitch + (TakeFollower<V>(samples, ENV_PITCH) - 0.5f) * settings.PitchDepth + settings.FineTune;
    const IntV whole = __builtin_convertvector(note, IntV);
    V f;
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        f = NoteFrequency<V>(InternalState, whole);
    } else {
        if (Any(whole != looked.Notes)) {
            looked.Notes = whole;
            looked.Hz = NoteFrequency<V>(InternalState, whole);
        }
        f = looked.Hz;
    }
    const V frequency = f + (note - __builtin_convertvector(whole, V)) * f * kSemitoneStep;
    Give(samples, &RunSample::Frequency, frequency);
    // Saturated in float: the comb uses at most its buffer, and a long period must not overflow.
    const V period = settings.Rate / frequency;
    const V longest = V{} + static_cast<float>(kCombBufferSize);
    const IntV delay = __builtin_convertvector(period < longest ? period : longest, IntV);
    if constexpr (sizeof(V) == sizeof(Lanes)) {
        samples[0].Delay = delay;
    } else {
        samples[0].Delay = Low(delay);
        samples[1].Delay = High(delay);
    }
    // The band around it, as fractions of the rate.
    const V width = settings.FilterDepth * TakeFollower<V>(samples, ENV_FILTER) + 1.0f;
    const V band = frequency * settings.InverseRate;
    Give(samples, &RunSample::Upper, band * width);
    Give(samples, &RunSample::Lower, band / width);
    // Level and a linear pan law.
    Give(samples, &RunSample::Gain, settings.Level * TakeFollower<V>(samples, ENV_LEVEL) * 0.01f);
    const V pan = (settings.Pan + (TakeFollower<V>(samples, ENV_PAN) - 0.5f) * settings.PanDepth) * 0.005f;
    const V low = V{} + 0.0f, high = V{} + 1.0f;
    const V belowOne = pan < high ? pan : high;
    Give(samples, &RunSample::Pan, belowOne > low ? belowOne : low);
}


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
    UpdateEnvelopeStates(count, sounding);

    // Note, frequency, band and placement, two samples at a time, then the band's coefficients.
    // The oscillators' phase goes along: a short chain beside the notes' long computation.
    NoteFrequencies looked{IntLanePairs{}, LanePairs{} + InternalState.GetFreq(0)};
    const Lanes rate = Splat(InverseRate);
    Lanes phase = Voices.Phase;
    const PlacementSettings<LanePairs> settings(sound, sampleRate, InverseRate);
    int32_t k = 0;
    for (; k + 1 < count; k += 2) {
        NoteAndPlacement(&Run[k], looked, settings);
        Run[k].Phase = phase = NextPhase(phase, Run[k].Frequency * rate, sounding);
        Run[k + 1].Phase = phase = NextPhase(phase, Run[k + 1].Frequency * rate, sounding);
    }
    if (k < count) {
        NoteAndPlacement(&Run[k], looked, PlacementSettings<Lanes>(sound, sampleRate, InverseRate));
        Run[k].Phase = phase = NextPhase(phase, Run[k].Frequency * rate, sounding);
    }
    Voices.Phase = phase;
    BandPassFilter.SetBands(Run, count, sounding);

    // The input fed back, then the comb, each voice through its own memories.
    FeedBackAndComb(inputs, start, count, sounding);

    AddOscillatorValues(count, sounding);

    // The filter, its memories held for the whole run.
    BandPassFilter.ApplyRun(Run, count, sounding);

    // The compressor's envelope, a short chain from sample to sample, and its gain for two samples
    // at a time, a long computation that fills the time the chain leaves.
    const LanePairs exponent = Repeat<LanePairs>(sound.CompressExponent);
    Lanes envelope = Compressor.Envelopes();
    for (k = 0; k + 1 < count; k += 2) {
        const Lanes first = Compression::Followed(envelope, Compression::Level(Run[k].Accumulator));
        envelope = Compression::Followed(first, Compression::Level(Run[k + 1].Accumulator));
        Give(&Run[k], &RunSample::Compression, CompressorGain(Join(first, envelope), exponent));
    }
    if (k < count) {
        envelope = Compression::Followed(envelope, Compression::Level(Run[k].Accumulator));
        Run[k].Compression = CompressorGain(envelope, sound.CompressExponent);
    }
    Compressor.Keep(envelope, sounding);

    // Level and pan, and the mix with the input, four samples at a time.
    for (k = 0; k + 3 < count; k += 4) {
        Lanes leftParts[4], rightParts[4];
        for (int j = 0; j < 4; ++j) {
            VoiceParts(Run[k + j], sounding, leftParts[j], rightParts[j]);
        }
        // Summed in sound order, as one voice after the other.
        const Lanes left = 0.0f + SumsInLaneOrder(leftParts);
        const Lanes right = 0.0f + SumsInLaneOrder(rightParts);
        // Both channels are read before either output is written, so in-place buffers work.
        const int32_t i = start + k;
        Lanes dry[2];
        std::memcpy(&dry[0], &inputs[0][i], sizeof(Lanes));
        std::memcpy(&dry[1], &inputs[NumInputs - 1][i], sizeof(Lanes));
        const Lanes out[2] = {left * wet + dry[0] * (1.0f - dryWet), right * wet + dry[1] * (1.0f - dryWet)};
        std::memcpy(&outputs[0][i], &out[0], sizeof(Lanes));
        std::memcpy(&outputs[1][i], &out[1], sizeof(Lanes));
    }
    for (; k < count; ++k) {
        Lanes leftParts, rightParts;
        VoiceParts(Run[k], sounding, leftParts, rightParts);
        const float left = 0.0f + (leftParts[0] + leftParts[1] + leftParts[2] + leftParts[3]);
        const float right = 0.0f + (rightParts[0] + rightParts[1] + rightParts[2] + rightParts[3]);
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

VOICE_STAGE void Engine::UpdateEnvelopeStates(int32_t count, LaneMask sounding)
{
    VoiceLanes& voices = Voices;
    // The note's position at every sample of the run: 0 at its first sample, towards 1 at its last;
    // the positions two samples at a time.
    Lanes t[kMaxRun];
    IntLanes remaining = voices.Remaining;
    for (int32_t k = 0; k < count; ++k) {
        Run[k].Remaining = remaining;
        remaining += sounding;  // a mask is -1 where set
    }
    voices.Remaining = remaining;
    const Lanes length = ToFloat(voices.NoteLength);
    int32_t k = 0;
    for (; k + 1 < count; k += 2) {
        const IntLanePairs left = __builtin_shufflevector(Run[k].Remaining, Run[k + 1].Remaining, 0, 1, 2, 3, 4, 5, 6, 7);
        const LanePairs position = 1.0f - __builtin_convertvector(left, LanePairs) / Repeat<LanePairs>(length);
        t[k] = Low(position);
        t[k + 1] = High(position);
    }
    if (k < count) {
        t[k] = 1.0f - ToFloat(Run[k].Remaining) / length;
    }

    // The position only grows within a note: when no lane reaches its segment's end by the run's
    // last sample, the whole run lies on the segments in force; as a rule, for every envelope.
    LaneMask advancing = LaneMask{};
    for (int e = 0; e < kNumEnvelopes; ++e) {
        advancing |= voices.Envelopes[e].CanAdvance & (t[count - 1] >= voices.Envelopes[e].End);
    }
    if (!Any(sounding & advancing)) {
        int32_t k = 0;
        for (; k + 1 < count; k += 2) {
#pragma GCC unroll 5
            for (int e = 0; e < kNumEnvelopes; ++e) {
                FollowSegment<LanePairs>(&Run[k], voices.Envelopes[e], e, &t[k]);
            }
        }
        for (int e = 0; k < count && e < kNumEnvelopes; ++e) {
            FollowSegment<Lanes>(&Run[k], voices.Envelopes[e], e, &t[k]);
        }
    } else {
#pragma GCC unroll 5
        for (int e = 0; e < kNumEnvelopes; ++e) {
            EnvelopeLanes& follower = voices.Envelopes[e];
            if (!Any(sounding & follower.CanAdvance & (t[count - 1] >= follower.End))) {
                int32_t k = 0;
                for (; k + 1 < count; k += 2) {
                    FollowSegment<LanePairs>(&Run[k], follower, e, &t[k]);
                }
                if (k < count) {
                    FollowSegment<Lanes>(&Run[k], follower, e, &t[k]);
                }
                continue;
            }
            for (int32_t k = 0; k < count; ++k) {
                // At most one segment per sample; a rare event, so the lanes concerned are taken one by one.
                const LaneMask advance = sounding & follower.CanAdvance & (t[k] >= follower.End);
                if (Any(advance)) {
                    for (int s = 0; s < kNumLanes; ++s) {
                        if (advance[s]) {
                            ++follower.Segment[s];
                            follower.LoadSegment(s, ExternalState.Sounds[s].Envelopes[e]);
                        }
                    }
                }
                Run[k].Follower[e] = follower.ValueAt(t[k]);
            }
        }
    }

    // Crossfade from where a cut-off note stood to the new note's envelope.
    IntLanes declickCount = voices.DeclickCount;
    if (Any(sounding & (declickCount > 0))) {
        for (int32_t k = 0; k < count; ++k) {
            const LaneMask declicking = sounding & (declickCount > 0);
            const Lanes declick = ToFloat(declickCount);
            for (int e = 0; e < kNumEnvelopes; ++e) {
                const Lanes value = Run[k].Follower[e];
                const Lanes faded = (voices.Envelopes[e].DeclickStart * declick + value * (DeclickSpan - declick)) *
                                    InverseDeclickSpan;
                Run[k].Follower[e] = Select(declicking, faded, value);
            }
            declickCount = Select(declicking, declickCount - 1, declickCount);
        }
        voices.DeclickCount = declickCount;
    }
    for (int e = 0; e < kNumEnvelopes; ++e) {
        EnvelopeLanes& follower = voices.Envelopes[e];
        follower.Value = Select(sounding, Run[count - 1].Follower[e], follower.Value);
    }
}

VOICE_STAGE void Engine::FeedBackAndComb(float** inputs, int32_t start, int32_t count, LaneMask sounding)
{
    // The run's input, both channels side by side, four samples at a time where it can.
    StereoSample heard[kMaxRun];
    const float* left = inputs[0] + start;
    const float* right = inputs[NumInputs - 1] + start;
    int32_t k = 0;
    for (; k + 3 < count; k += 4) {
        Lanes x[2];
        std::memcpy(&x[0], left + k, sizeof(Lanes));
        std::memcpy(&x[1], right + k, sizeof(Lanes));
        StoreStretch(&heard[k], __builtin_shufflevector(VoiceInput(x[0]), VoiceInput(x[1]), 0, 4, 1, 5, 2, 6, 3, 7));
    }
    for (; k < count; ++k) {
        heard[k] = {{VoiceInput(left[k]), VoiceInput(right[k])}};
    }

    // Where each voice's comb turns round, a bit per sample, the four voices followed together. Its
    // slot rises one a sample, and it turns round at a sample whose next slot reaches the delay,
    // slot + 1 >= Delay(k), to start again from slot 0 at the next.
    static_assert(kMaxRun <= 32, "a bit per sample of a run");
    IntLanes past = Voices.CombPos + 2;  // the slot + 2, so that the test is one comparison
    UintLanes turns{}, bit = UintLanes{} + 1u;
    for (k = 0; k < count; ++k) {
        const LaneMask turn = past > CombLimits(k);
        turns |= reinterpret_cast<UintLanes>(turn) & bit;
        past = Select(turn, SplatInt(2), past + 1);
        bit += bit;
    }

    // Each voice on its own, in its memories' order; the lanes meet again in the accumulators.
    StereoSample resonated[kNumLanes][kMaxRun];
    for (int s = 0; s < kNumLanes; ++s) {
        if (sounding[s]) {
            FeedBackAndCombVoice(s, heard, count, turns[s], resonated[s]);
        } else {
            // A silent voice leaves its memories as they are and passes its comb's slot on.
            for (k = 0; k < count; ++k) {
                resonated[s][k] = Voices.CombBuf[s][Voices.CombPos[s]];
            }
        }
    }
    for (k = 0; k + 3 < count; k += 4) {
        const LanePairs v0 = LoadStretch(&resonated[0][k]), v1 = LoadStretch(&resonated[1][k]);
        const LanePairs v2 = LoadStretch(&resonated[2][k]), v3 = LoadStretch(&resonated[3][k]);
        // Slots 0 and 2, and 1 and 3, of voices 0 and 1, and of voices 2 and 3.
        const LanePairs even01 = __builtin_shufflevector(v0, v1, 0, 1, 8, 9, 4, 5, 12, 13);
        const LanePairs odd01 = __builtin_shufflevector(v0, v1, 2, 3, 10, 11, 6, 7, 14, 15);
        const LanePairs even23 = __builtin_shufflevector(v2, v3, 0, 1, 8, 9, 4, 5, 12, 13);
        const LanePairs odd23 = __builtin_shufflevector(v2, v3, 2, 3, 10, 11, 6, 7, 14, 15);
        Run[k].Accumulator[0] = __builtin_shufflevector(even01, even23, 0, 2, 8, 10);
        Run[k].Accumulator[1] = __builtin_shufflevector(even01, even23, 1, 3, 9, 11);
        Run[k + 1].Accumulator[0] = __builtin_shufflevector(odd01, odd23, 0, 2, 8, 10);
        Run[k + 1].Accumulator[1] = __builtin_shufflevector(odd01, odd23, 1, 3, 9, 11);
        Run[k + 2].Accumulator[0] = __builtin_shufflevector(even01, even23, 4, 6, 12, 14);
        Run[k + 2].Accumulator[1] = __builtin_shufflevector(even01, even23, 5, 7, 13, 15);
        Run[k + 3].Accumulator[0] = __builtin_shufflevector(odd01, odd23, 4, 6, 12, 14);
        Run[k + 3].Accumulator[1] = __builtin_shufflevector(odd01, odd23, 5, 7, 13, 15);
    }
    for (; k < count; ++k) {
        for (int c = 0; c < 2; ++c) {
            Run[k].Accumulator[c] = Lanes{resonated[0][k].Channel[c], resonated[1][k].Channel[c],
                                          resonated[2][k].Channel[c], resonated[3][k].Channel[c]};
        }
    }
}

// Where the comb's slots turn round at a sample of the run.
VOICE_STAGE IntLanes Engine::CombLimits(int32_t k) const
{
    return Min(Run[k].Delay, SplatInt(kCombBufferSize));
}

namespace {

// One voice's feedback memory and comb and their factors, taken for a run: held apart from the
// voices, its loops do not read them again after each store into a memory.
struct VoiceMemories {
    StereoSample* Feedback;
    StereoSample* Comb;
    float Share, Rest;  // the feedback memory's share and the input's
    float InLevel, CombRest;  // the drive's factors
    float CombShare;
};

// The feedback of four samples of one voice, its slots from last + 3 down to last, and what each
// sample drives the comb with.
VOICE_STAGE void FeedBackFour(const VoiceMemories& voice, const StereoSample& heard, int32_t last, StereoSample& drive)
{
    StereoSample* const feedback = &voice.Feedback[last];
    const LanePairs memory = Reversed(LoadStretch(feedback));
    LanePairs m = voice.Share * memory + LoadStretch(&heard) * voice.Rest;
    UnDenormalise(m);
    StoreStretch(feedback, Reversed(m));
    StoreStretch(&drive, (m * voice.InLevel) * voice.CombRest);
}

VOICE_STAGE void FeedBackOne(const VoiceMemories& voice, const StereoSample& heard, int32_t f, StereoSample& drive)
{
    StereoSample& feedback = voice.Feedback[f];
    StereoPair m = voice.Share * LoadPair(feedback) + LoadPair(heard) * voice.Rest;
    UnDenormalise(m);
    StorePair(feedback, m);
    StorePair(drive, (m * voice.InLevel) * voice.CombRest);
}

// The comb at one, two or four successive samples of one voice, as many as V holds, its slots
// from first up: none of them is written before another of them is read.
template <typename V>
VOICE_STAGE void CombSlots(const VoiceMemories& voice, const StereoSample* drive, int32_t first, StereoSample* out)
{
    StereoSample* const comb = &voice.Comb[first];
    V slots, driven;
    std::memcpy(&slots, comb, sizeof slots);
    std::memcpy(&driven, drive, sizeof driven);
    const V combed = voice.CombShare * slots + driven;
    std::memcpy(comb, &combed, sizeof combed);
    std::memcpy(out, &combed, sizeof combed);
}

}  // namespace

// The feedback memory is addressed by the samples left in the note, so that each slot averages the
// input heard at the same distance from the note's end over successive notes; its slot falls by one
// a sample and no slot comes round twice in a run, so the whole run is fed back before the comb
// starts. The comb's slot rises, and turns round at its delay, which shrinks when the pitch rises
// (>= rather than ==: the position must follow). A short delay makes the comb a chain from sample
// to sample, which its pass then holds to the few steps of the chain alone. Between the turns of a
// memory its slots follow one another, four samples at a time, then two, then one.
VOICE_STAGE void Engine::FeedBackAndCombVoice(int s, const StereoSample* heard, int32_t count, uint32_t turns,
                                              StereoSample* out)
{
    const SoundLanes& sound = Voices.Sound;
    const VoiceMemories voice{Voices.FeedbackBuf[s], Voices.CombBuf[s], sound.FeedBack[s], sound.FeedBackRest[s],
                              sound.InLevel, sound.CombRest[s], sound.Comb[s]};
    StereoSample drive[kMaxRun];
    int32_t f = Run[0].Remaining[s];
    if (f >= kFeedbackBufferSize) {
        f %= kFeedbackBufferSize;
    }
    // The slots written: f down to 0, and once the memory turns round, all of them.
    Voices.FeedbackUsed[s] = std::max(Voices.FeedbackUsed[s], count > f + 1 ? kFeedbackBufferSize : f + 1);
    Voices.CombUsed[s] = true;
    for (int32_t k = 0; k < count;) {
        // Slots f down to 0, then the memory turns round to its top.
        const int32_t end = std::min(count, k + f + 1);
        for (; k + 3 < end; k += 4, f -= 4) {
            FeedBackFour(voice, heard[k], f - 3, drive[k]);
        }
        for (; k < end; ++k, --f) {
            FeedBackOne(voice, heard[k], f, drive[k]);
        }
        if (f < 0) {
            f = kFeedbackBufferSize - 1;
        }
    }
    int32_t c = Voices.CombPos[s];
    for (int32_t k = 0; k < count;) {
        if (const int32_t after = c == 0 ? CombInRegister(s, drive, k, count, out) : k; after > k) {
            k = after;
            continue;
        }
        // The first turn from k on; those before k are behind.
        const uint32_t ahead = turns & (~0u << k);
        const int32_t turn = ahead != 0 ? std::countr_zero(ahead) : count;
        const int32_t end = std::min(count, turn + 1);
        int32_t j = k;
        for (; j + 3 < end; j += 4) {
            CombSlots<LanePairs>(voice, &drive[j], c + j - k, &out[j]);
        }
        if (j + 1 < end) {
            CombSlots<Lanes>(voice, &drive[j], c + j - k, &out[j]);
            j += 2;
        }
        if (j < end) {
            CombSlots<StereoPair>(voice, &drive[j], c + j - k, &out[j]);
        }
        c = turn < count ? 0 : c + end - k;
        k = end;
    }
    Voices.CombPos[s] = c;
}

// A comb of one slot or two feeds each sample, or each pair, straight back: from its first slot on,
// its slots are held in a register for as long as the delay stays. Returns the first sample after,
// k itself where the delay is longer.
VOICE_STAGE int32_t Engine::CombInRegister(int s, const StereoSample* drive, int32_t k, int32_t count, StereoSample* out)
{
    const int32_t slots = CombLimits(k)[s];
    return slots <= 1 ? CombSlotsInRegister<StereoPair>(s, drive, k, count, out)
                      : (slots == 2 ? CombSlotsInRegister<Lanes>(s, drive, k, count, out) : k);
}

template <typename V>
VOICE_STAGE int32_t Engine::CombSlotsInRegister(int s, const StereoSample* drive, int32_t k, int32_t count,
                                                StereoSample* out)
{
    constexpr int kSlots = sizeof(V) / sizeof(StereoSample);
    const auto stays = [this, s](int32_t at) { return kSlots == 1 ? CombLimits(at)[s] <= 1 : CombLimits(at)[s] == kSlots; };
    const float comb = Voices.Sound.Comb[s];
    StereoSample* const slots = Voices.CombBuf[s];
    V combed;
    std::memcpy(&combed, slots, sizeof combed);
    for (; k + kSlots <= count && stays(k) && stays(k + kSlots - 1); k += kSlots) {
        V driven;
        std::memcpy(&driven, &drive[k], sizeof driven);
        combed = comb * combed + driven;
        std::memcpy(&out[k], &combed, sizeof combed);
    }
    std::memcpy(slots, &combed, sizeof combed);
    return k;
}

VOICE_STAGE void Engine::AddOscillatorValues(int32_t count, LaneMask sounding)
{
    VoiceLanes& voices = Voices;
    const SoundLanes& sound = voices.Sound;
    const Lanes a = sound.OscAmplitude;
    // Every waveform is scaled by a: a silent oscillator level adds nothing and draws no noise.
    const LaneMask playing = sounding & (a != 0.0f);
    if (!Any(playing)) {
        return;
    }
    // A sample plays from memory lane by lane; such runs take the general path.
    if (Any(playing & sound.HasWav)) {
        const OscillatorChoice<Lanes> choice(sound);
        for (int32_t k = 0; k < count; ++k) {
            AddOscillatorValue(Run[k].Accumulator, Run[k], choice, playing);
        }
        return;
    }
    // The noise draws are a chain from sample to sample: drawn first, the state in a register for
    // the run, and a voice that draws for one oscillator only takes one step per sample for both.
    const LaneMask noise[2] = {playing & sound.OscIs[0][OSC_NOISE], playing & sound.OscIs[1][OSC_NOISE]};
    const bool anyNoise = Any(noise[0] | noise[1]);
    if (anyNoise) {
        UintLanes state = voices.NoiseState;
        if (Any(noise[0] & noise[1])) {
            for (int32_t k = 0; k < count; ++k) {
                Run[k].Noise[0] = NoiseSign(state, noise[0]);
                Run[k].Noise[1] = NoiseSign(state, noise[1]);
            }
        } else {
            for (int32_t k = 0; k < count; ++k) {
                Run[k].Noise[0] = Run[k].Noise[1] = NoiseSign(state, noise[0] | noise[1]);
            }
        }
        voices.NoiseState = state;
    }
    // The waveforms depend on the sample alone: two samples at a time.
    const OscillatorChoice<LanePairs> choice(sound);
    const IntLanePairs pairsPlaying = RepeatMask<LanePairs>(playing);
    const IntLanePairs pairsNoise[2] = {RepeatMask<LanePairs>(noise[0]), RepeatMask<LanePairs>(noise[1])};
    int32_t k = 0;
    for (; k + 1 < count; k += 2) {
        AddOscillatorPair<LanePairs>(&Run[k], choice, pairsPlaying, pairsNoise, anyNoise);
    }
    if (k < count) {
        AddOscillatorPair<Lanes>(&Run[k], OscillatorChoice<Lanes>(sound), playing, noise, anyNoise);
    }
}

template <typename V>
VOICE_STAGE void Engine::AddOscillatorPair(RunSample* samples, const OscillatorChoice<V>& choice, MaskOf<V> playing,
                                           const MaskOf<V>* noise, bool anyNoise)
{
    const V a = choice.Amplitude;
    const Waveforms<V> waves = PeriodicWaveforms(choice, Take<V>(samples, &RunSample::Phase));
    V value[2];
#pragma GCC unroll 2
    for (int o = 0; o < 2; ++o) {
        value[o] = PeriodicOsc(choice, o, waves);
        if (anyNoise) {
            const V sign = TakeAt<V>(samples, &RunSample::Noise, o);
            value[o] = Select(noise[o], sign * 2.0f * a, value[o]);
        }
    }
    const V m = TakeFollower<V>(samples, ENV_OSC_MIX);
    const V w2 = Select(choice.Invert, m - 1.0f, 1.0f - m);
    const V added = Select(playing, m * value[0] + w2 * value[1], V{});
    for (int c = 0; c < 2; ++c) {
        if constexpr (sizeof(V) == sizeof(Lanes)) {
            samples[0].Accumulator[c] += added;
        } else {
            samples[0].Accumulator[c] += Low(added);
            samples[1].Accumulator[c] += High(added);
        }
    }
}

VOICE_STAGE void Engine::AddOscillatorValue(Lanes* accumulator, const RunSample& sample,
                                            const OscillatorChoice<Lanes>& choice, LaneMask playing)
{
    const Lanes m = sample.Follower[ENV_OSC_MIX];
    const Lanes w2 = Select(choice.Invert, m - 1.0f, 1.0f - m);
    const Waveforms<Lanes> shared = PeriodicWaveforms(choice, sample.Phase);
    const Lanes first = GetOsc(0, choice, shared, sample.Remaining, 0, playing);
    const Lanes second = GetOsc(1, choice, shared, sample.Remaining, 0, playing);
    Lanes v = Select(playing, m * first + w2 * second, Splat(0.0f));
    accumulator[0] += v;
    if (NumInputs == 2) {
        const LaneMask again = playing & Voices.Sound.HasWav;
        if (Any(again)) {
            const Lanes firstAgain = GetOsc(0, choice, shared, sample.Remaining, 1, again);
            const Lanes secondAgain = GetOsc(1, choice, shared, sample.Remaining, 1, again);
            v = Select(again, m * firstAgain + w2 * secondAgain, v);
        }
        accumulator[1] += v;
    }
}

VOICE_STAGE Lanes Engine::GetOsc(int oscillator, const OscillatorChoice<Lanes>& choice, const Waveforms<Lanes>& shared,
                                 IntLanes remaining, int channel, LaneMask draw)
{
    VoiceLanes& voices = Voices;
    const Lanes a = choice.Amplitude;
    const LaneMask* is = choice.Is[oscillator];
    const bool* any = choice.Any[oscillator];
    Lanes value = PeriodicOsc(choice, oscillator, shared);
    if (any[OSC_NOISE]) {
        const LaneMask noise = draw & is[OSC_NOISE];
        if (Any(noise)) {
            value = Select(noise, NoiseSign(voices.NoiseState, noise) * 2.0f * a, value);
        }
    }
    if (any[OSC_WAV]) {
        const LaneMask wav = draw & is[OSC_WAV];
        if (Any(wav)) {
            value = Select(wav, a * WavSamples(oscillator, remaining, channel, wav), value);
        }
    }
    return value;
}

// Apart from the other waveforms, since its lanes are built one by one in memory: the selects
// of the others stay in registers.
VOICE_STAGE Lanes Engine::WavSamples(int oscillator, IntLanes remaining, int channel, LaneMask wav) const
{
    float samples[kNumLanes] = {};
    for (int s = 0; s < kNumLanes; ++s) {
        const Wav& sample = InternalState.Sounds[s].Wavs[oscillator];
        const int k = Voices.NoteLength[s] - remaining[s];
        if (wav[s] && sample.Loaded && k < sample.NumFrames) {
            samples[s] = sample.Data[MYMIN(channel, sample.NumChannels - 1)][k];
        }
    }
    return Lanes{samples[0], samples[1], samples[2], samples[3]};
}
