// A plain model of one voice, written sample by sample and stage by stage from the voice rules with
// no lanes and no shared state, and the step clock of a free-running, unshuffled pattern. The
// engine renders the four voices together in lanes; it must produce exactly what four of these
// produce apart. The operations keep the engine's order so that the comparison can be exact.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/dsp_util.h"
#include "engine/filter.h"
#include "engine/lane_math.h"
#include "engine/runtime_state.h"
#include "tests/engine/model_power.h"
#include "state/state.h"

// Trigger starts a note, and Render is then called once per sample while Sounding is true;
// rendering without a note would divide by a zero length. Each sample passes through envelopes,
// pitch, feedback, comb, oscillators, filter, compressor and finally level and pan. That order is
// part of the result, because each stage works on what the one before left in the accumulator.
class VoiceModel {
public:
    // The seed must not be zero: the shifts and exclusive-ors of the noise generator would then
    // yield zero for ever.
    VoiceModel(float rate, uint32_t noiseSeed)
        : rate(rate),
          inverseRate(1.0f / rate),
          declickSpan(0.01f * rate),
          feedback(2, std::vector<float>(kFeedbackBufferSize, 0.0f)),
          comb(2, std::vector<float>(kCombBufferSize, 0.0f)),
          noise(noiseSeed)
    {
    }

    bool Sounding() const { return remaining > 0; }

    void Trigger(const SoundData_v2& sound, float bpm)
    {
        // A note that interrupts another starts from the envelope values last heard and fades from
        // them over 10 ms, which avoids a click.
        if (remaining > 0) {
            declickCount = static_cast<int>(0.01f * rate);
            for (int e = 0; e < kNumEnvelopes; ++e) {
                declickStart[e] = value[e];
            }
        }
        // Only the envelope positions restart. Oscillator phase, delay buffers, filter history and
        // compressor run on from the previous note.
        for (int& k : segment) {
            k = 0;
        }
        // The sound's length counts thousandths of a beat. A length of 100 at 120 bpm and 44100 Hz
        // gives 2205 samples, plus one. The extra sample keeps the length above zero, which the
        // envelope time divides by.
        noteLength = static_cast<int>(static_cast<float>(sound.Length) * 0.06f * rate / bpm) + 1;
        remaining = noteLength;
    }

    // One sample of a sounding voice: adds its left and right parts.
    void Render(const SoundData_v2& sound, const float* input, float inLevel, const InternalStateData& tables,
                float& left, float& right)
    {
        // Must come first, since pitch, mix, filter, level and pan below all read the values it
        // sets.
        Envelopes(sound);
        // An envelope value of 0.5 leaves the pitch alone. With an amount of 12, a value of 1
        // raises pitch 59 to 71. Fine tuning counts in hundredths of a note.
        const float note = static_cast<float>(sound.Pitch) +
                           (value[ENV_PITCH] - 0.5f) * static_cast<float>(2 * sound.PitchEnvAmount) +
                           static_cast<float>(sound.FineTune) * 0.01f;
        const int whole = static_cast<int>(note);
        float f = tables.GetFreq(whole);
        // Goes in a straight line between table entries: half a note raises the frequency by about
        // 2.97 percent, a whole one would by 5.95.
        f = f + (note - static_cast<float>(whole)) * f * 0.0594630949f;

        float accumulator[2];
        const float b = static_cast<float>(sound.FeedBack) * 0.01f;
        // The slot runs downwards with the remaining samples and is read before it is overwritten,
        // so the sound returns after one full buffer length.
        const int slot = remaining % kFeedbackBufferSize;
        for (int c = 0; c < 2; ++c) {
            float m = b * feedback[c][slot] + input[c] * (1.0f - b);
            // Cleaned before it is stored, or denormal values would keep circulating in the buffer
            // and slow the arithmetic down.
            UnDenormalise(m);
            feedback[c][slot] = m;
            accumulator[c] = m * inLevel;
        }

        const float resonance = static_cast<float>(sound.Comb) * 0.01f;
        // One period of the note in samples, such as 100 for 441 Hz at 44100 Hz, so the comb
        // resonates at the note's own pitch.
        const int delay = static_cast<int>(rate / f);
        const int combSlot = combPos;
        // Moved once per sample, outside the channel loop, so both channels use the same slot.
        // Testing with at least, not equal, returns to 0 even when a rising pitch has shortened
        // the delay below the position.
        combPos = combPos + 1 >= MYMIN(delay, kCombBufferSize) ? 0 : combPos + 1;
        for (int c = 0; c < 2; ++c) {
            comb[c][combSlot] = resonance * comb[c][combSlot] + accumulator[c] * (1.0f - resonance);
            accumulator[c] = comb[c][combSlot];
        }

        Oscillators(sound, f, accumulator);

        // With a filter setting of 20 and the envelope at 1 the width is 4, so the band runs from
        // a quarter of the note's frequency to four times it. Adding 1 keeps the divisor from
        // reaching zero at a setting of 0.
        const float width = static_cast<float>(sound.Filter) * 0.15f * value[ENV_FILTER] + 1.0f;
        const float band = f * inverseRate;
        Filter(accumulator, band * width, band / width);

        const float level = MYABS((accumulator[0] + accumulator[1]) * 0.5f);
        // The follower rises ten times faster than it falls.
        const float rise = level > compressor ? 0.01f : 0.001f;
        compressor = (1.0f - rise) * compressor + rise * level;
        // A follower at 0.25 with a setting of 50 gives a power of 0.5 and a gain of 2. The floor
        // of 0.05 limits the gain to 20 in near silence. Pow works on lanes, so the value is
        // spread over them and one is read back.
        const float gain =
            1.0f / MYMAX(0.05f, Pow(Splat(compressor), Splat(static_cast<float>(sound.Compress) * 0.01f))[0]);
        accumulator[0] *= gain;
        accumulator[1] *= gain;

        const float g = static_cast<float>(sound.Level) * value[ENV_LEVEL] * 0.01f;
        // Centre pan with the envelope at 0.5 gives 0.5, equal parts on both sides. With an amount
        // of 100, an envelope at 1 gives 1, the right side only; the limits keep larger sums from
        // turning a side negative.
        const float pan = MYMAX(0.0f, MYMIN(1.0f, (static_cast<float>(sound.Pan + 100) +
                                                   (value[ENV_PAN] - 0.5f) * static_cast<float>(2 * sound.PanEnvAmount)) *
                                                      0.005f));
        left += accumulator[0] * g * (1.0f - pan);
        right += accumulator[1] * g * pan;
        // Counted down after the envelopes have used it, so the first sample of an interrupting
        // note still has the full old values.
        if (declickCount > 0) {
            --declickCount;
        }
        if (--remaining == 0) {
            for (int& k : segment) {
                k = 0;
            }
        }
    }

private:
    void Envelopes(const SoundData_v2& sound)
    {
        // Runs from 0 on the first sample to just under 1 on the last, because at least one sample
        // remains while the voice is rendered.
        const float t = 1.0f - static_cast<float>(remaining) / static_cast<float>(noteLength);
        for (int e = 0; e < kNumEnvelopes; ++e) {
            const EnvelopeData& envelope = sound.Envelopes[e];
            int& k = segment[e];
            // Moves on by at most one segment per sample, even where points lie closer together.
            // The limit keeps the point at k + 1 inside the envelope.
            if (k < envelope.NumPoints - 2 && t >= envelope.X[k + 1]) {
                ++k;
            }
            // Two points may share a position, as after adding a copy of the last one; the floor
            // avoids a division by zero there.
            const float w = MYMAX(0.0001f, envelope.X[k + 1] - envelope.X[k]);
            const float a = MYMAX(0.0f, MYMIN(1.0f, (t - envelope.X[k]) / w));
            value[e] = envelope.Y[k] * (1.0f - a) + envelope.Y[k + 1] * a;
            if (declickCount > 0) {
                const float c = static_cast<float>(declickCount);
                value[e] = (declickStart[e] * c + value[e] * (declickSpan - c)) * (1.0f / declickSpan);
            }
        }
    }

    float Oscillator(int type, int oscillator, float a, int channel)
    {
        switch (type) {
        case OSC_SINE:
            return a * Sin2Pi(Splat(phase))[0];
        case OSC_SQUARE:
            return phase < 0.5f ? a : -a;
        case OSC_TRIANGLE: {
            const float x = 4.0f * phase;
            return x < 1.0f ? x * a : x < 3.0f ? (2.0f - x) * a : (x - 4.0f) * a;
        }
        case OSC_NOISE: {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Only the top bit is used, giving either plus or minus twice the amplitude.
            return static_cast<float>(static_cast<int>(noise >> 31) * 2 - 1) * 2.0f * a;
        }
        case OSC_WAV: {
            const std::vector<float>& data = channel == 0 ? wavLeft[oscillator] : wavRight[oscillator];
            // Samples played since the note began. Past the end of the data the oscillator is
            // silent.
            const int k = noteLength - remaining;
            return k < static_cast<int>(data.size()) ? a * data[k] : 0.0f;
        }
        default:
            return 0.0f;
        }
    }

    void Oscillators(const SoundData_v2& sound, float f, float* accumulator)
    {
        const float m = value[ENV_OSC_MIX];
        const float level = static_cast<float>(sound.OscLevel) * 0.01f;
        const float a = level * level * level;
        // The phase moves on even when the level is zero and the oscillators are skipped, so it
        // stays in step if the level is raised during a note.
        phase += f * inverseRate;
        while (phase >= 1.0f) {
            phase -= 1.0f;
        }
        if (a == 0.0f) {
            return;
        }
        // With a mix of 0.25 the second oscillator gets 0.75, or -0.75 when inverted.
        const float w2 = sound.InvertOsc2 ? m - 1.0f : 1.0f - m;
        float v = m * Oscillator(sound.OscType[0], 0, a, 0) + w2 * Oscillator(sound.OscType[1], 1, a, 0);
        accumulator[0] += v;
        // Only a file can differ between the channels, so otherwise the left value serves both.
        // When a file is paired with noise, the second evaluation draws from the generator again,
        // which gives each side its own noise.
        if (sound.OscType[0] == OSC_WAV || sound.OscType[1] == OSC_WAV) {
            v = m * Oscillator(sound.OscType[0], 0, a, 1) + w2 * Oscillator(sound.OscType[1], 1, a, 1);
        }
        accumulator[1] += v;
    }

    void Filter(float* accumulator, float u, float l)
    {
        // Coefficients are worked out again only when an edge moves. The starting values of -1
        // match no real edge, so the first sample computes them.
        if (u != lastUpper || l != lastLower) {
            const float d = (1.0f + l) * (1.0f + u);
            k0 = -u / d;
            k1 = -k0;
            k2 = ((1.0f + l) * (1.0f - u) + (1.0f - l) * (1.0f + u)) / d;
            k3 = -((1.0f - l) * (1.0f - u)) / d;
            lastUpper = u;
            lastLower = l;
        }
        for (int stage = 0; stage < 2; ++stage) {
            for (int c = 0; c < 2; ++c) {
                Section& section = sections[stage][c];
                const float x = accumulator[c];
                // The input enters as its difference from the one two samples back, so a constant
                // input adds nothing.
                float y = x * k0 + section.x2 * k1 + section.y1 * k2 + section.y2 * k3;
                UnDenormalise(y);
                // The older value is moved before the newer one is replaced; the other way round
                // both would hold the same sample.
                section.x2 = section.x1;
                section.x1 = x;
                section.y2 = section.y1;
                section.y1 = y;
                accumulator[c] = y;
            }
        }
    }

    struct Section {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;  // previous and second previous input and output
    };

    float rate, inverseRate, declickSpan;
    std::vector<std::vector<float>> feedback, comb;
    uint32_t noise;
    int remaining = 0, noteLength = 0, combPos = 0, declickCount = 0;
    float phase = 0.0f;
    int segment[kNumEnvelopes] = {};
    float value[kNumEnvelopes] = {}, declickStart[kNumEnvelopes] = {};
    float lastUpper = -1.0f, lastLower = -1.0f, k0 = 0, k1 = 0, k2 = 0, k3 = 0;
    // Indexed by stage, then channel: the two stages run in series and each channel keeps its own
    // history.
    Section sections[2][2];
    float compressor = 0.0f;

public:
    // The sample of each oscillator, per channel (a mono sample on both).
    std::vector<float> wavLeft[2], wavRight[2];
};
