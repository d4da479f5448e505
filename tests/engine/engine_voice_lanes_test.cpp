// The four voices rendered together in lanes give what each voice gives on its own: every waveform
// and stage, notes that start, overlap, retrigger and end at different samples. Exactly, but for
// the compressor's gain, which the engine computes in floats within 3e-7 of the model's: a sample
// may move by at most 1e-6 of full scale. Each case runs through both copies of the renderer, and
// the two give identical samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "tests/engine/engine_harness.h"
#include "tests/midi/midi_events.h"
#include "tests/engine/voice_model.h"
#include "engine/voice_build.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kSteps = 8;  // two beats of four steps at 120 BPM: 5512.5 samples a step

constexpr float kTolerance = 1e-6f;

using SoundSetup = std::function<void(SoundData_v2&)>;

// The engine output and the sum of four voice models for the same sounds, steps and input.
struct Comparison {
    EngineHarness engine{kRate};
    std::vector<VoiceModel> models;

    explicit Comparison(const SoundSetup (&setups)[kNumSounds], const bool (&steps)[kNumSounds][kSteps])
    {
        engine.Shape(2, 4);
        PatternData_v2& pattern = engine.State().getPattern();
        for (int s = 0; s < kNumSounds; ++s) {
            SoundData_v2& sound = engine.Sound(s);
            sound.Level = 90;
            sound.Envelopes[ENV_LEVEL].Set({0, 0.2f, 0.1f, 1, 0.6f, 0.5f, 1, 0});
            setups[s](sound);
            for (int k = 0; k < kSteps; ++k) {
                pattern.Steps[s][k] = steps[s][k];
            }
            models.emplace_back(kRate, engine.Voices().Sounds[s].NoiseState);
        }
        engine.State().InLevel = 0.7f;
    }

    std::vector<float> Input(int frames, int channel) const
    {
        std::vector<float> input(frames);
        uint32_t seed = 12345u + channel;
        for (float& x : input) {
            seed = seed * 1664525u + 1013904223u;
            x = static_cast<float>(static_cast<int32_t>(seed)) * (0.3f / 2147483648.0f);
        }
        return input;
    }

    // Runs both for the frames in one block and expects the same samples. When the block's MIDI
    // changes sounds at changeFrame, the models take the changed sounds from that frame on.
    void Expect(int frames, int changeFrame = -1)
    {
        const std::vector<float> inLeft = Input(frames, 0), inRight = Input(frames, 1);
        std::vector<SoundData_v2> before(engine.State().Sounds, engine.State().Sounds + kNumSounds);
        const EngineHarness::Output out = engine.Run(frames, frames, inLeft, inRight);
        const PatternData_v2& pattern = engine.State().getPattern();
        const double stepsPerSample = 120.0 * 4 / (60.0 * kRate);
        int current = -1;
        int mismatches = 0;
        for (int i = 0; i < frames && mismatches < 5; ++i) {
            const double p = i * stepsPerSample;
            const bool entered = current < kSteps - 1 && p >= current + 1;
            current += entered ? 1 : 0;
            float left = 0.0f, right = 0.0f;
            const float input[2] = {inLeft[i], inRight[i]};
            for (int s = 0; s < kNumSounds; ++s) {
                const SoundData_v2& sound = i < changeFrame ? before[s] : engine.Sound(s);
                if (entered && pattern.Steps[s][current]) {
                    models[s].Trigger(sound, 120.0f);
                }
                if (models[s].Sounding()) {
                    models[s].Render(sound, input, engine.State().InLevel, engine.Voices(), left, right);
                }
            }
            if (!(std::fabs(out.left[i] - left) <= kTolerance && std::fabs(out.right[i] - right) <= kTolerance)) {
                ADD_FAILURE() << "sample " << i << ": engine " << out.left[i] << ", " << out.right[i] << ", model "
                              << left << ", " << right;
                ++mismatches;
            }
        }
    }
};

const SoundSetup kDifferentVoices[kNumSounds] = {
    [](SoundData_v2& sound) {  // sine against triangle, pitch and filter envelopes, comb
        sound.OscType[0] = OSC_SINE;
        sound.OscType[1] = OSC_TRIANGLE;
        sound.OscLevel = 80;
        sound.Pitch = 40;
        sound.FineTune = -37;
        sound.PitchEnvAmount = 24;
        sound.Envelopes[ENV_PITCH].Set({0, 1, 0.3f, 0.4f, 1, 0.5f});
        sound.Filter = 70;
        sound.Envelopes[ENV_FILTER].Set({0, 1, 1, 0});
        sound.Comb = 80;
        sound.Length = 1700;  // retriggered on its next step while sounding: declick
    },
    [](SoundData_v2& sound) {  // noise and inverted square, the input fed back, hard compression
        sound.OscType[0] = OSC_NOISE;
        sound.OscType[1] = OSC_SQUARE;
        sound.InvertOsc2 = true;
        sound.OscLevel = 55;
        sound.Envelopes[ENV_OSC_MIX].Set({0, 0, 1, 1});
        sound.FeedBack = 90;
        sound.Compress = 99;
        sound.Pan = -60;
        sound.PanEnvAmount = 80;
        sound.Envelopes[ENV_PAN].Set({0, 0, 0.5f, 1, 1, 0.5f});
        sound.Length = 300;  // ends long before its next step
    },
    [](SoundData_v2& sound) {  // no oscillators: only the processed input
        sound.OscLevel = 0;
        sound.OscType[0] = OSC_NOISE;
        sound.FeedBack = 40;
        sound.Comb = 95;
        sound.Pitch = 90;
        sound.Compress = 30;
        sound.Pan = 70;
        sound.Length = 4000;
    },
    [](SoundData_v2& sound) {  // triangle and noise, high and short
        sound.OscType[0] = OSC_TRIANGLE;
        sound.OscType[1] = OSC_NOISE;
        sound.OscLevel = 100;
        sound.Pitch = 110;
        sound.Filter = 100;
        sound.Compress = 60;
        sound.Length = 150;
    },
};
const bool kDifferentSteps[kNumSounds][kSteps] = {
    {true, true, false, false, true, false, false, false},
    {false, true, false, true, false, true, true, false},
    {true, false, false, false, false, false, false, false},
    {false, false, true, false, true, false, true, true},
};

// The renderer copy under test for the case; the processor's own choice afterwards.
class VoicesInLanes : public testing::TestWithParam<VoiceBuild> {
protected:
    void SetUp() override
    {
        if (!SelectVoiceBuild(GetParam())) {
            GTEST_SKIP() << "the processor cannot run this copy";
        }
    }
    void TearDown() override { SelectVoiceBuild(chosen); }

    const VoiceBuild chosen = ActiveVoiceBuild();
};

}  // namespace

static const char* NameOf(VoiceBuild build)
{
    return build == VoiceBuild::Default ? "Default" : "X86_64_V3";
}

// At namespace scope, where the printer finds it by the type's namespace.
static void PrintTo(VoiceBuild build, std::ostream* out)
{
    *out << NameOf(build);
}

INSTANTIATE_TEST_SUITE_P(Builds, VoicesInLanes, testing::Values(VoiceBuild::Default, VoiceBuild::X86_64_V3),
                         [](const testing::TestParamInfo<VoiceBuild>& info) { return NameOf(info.param); });

TEST_P(VoicesInLanes, FourDifferentVoicesMatchTheirModels)
{
    Comparison comparison(kDifferentVoices, kDifferentSteps);
    comparison.Expect(44100);
}

// Both copies compute every stage in the same order with the same operations, so the processor
// a user has never changes what a song renders to.
TEST(VoiceLanes, BothCopiesGiveIdenticalSamples)
{
    if (!VoiceBuildSupported(VoiceBuild::X86_64_V3)) {
        GTEST_SKIP() << "the processor runs the default copy only";
    }
    const VoiceBuild chosen = ActiveVoiceBuild();
    EngineHarness::Output outputs[2];
    const VoiceBuild builds[2] = {VoiceBuild::Default, VoiceBuild::X86_64_V3};
    for (int b = 0; b < 2; ++b) {
        Comparison comparison(kDifferentVoices, kDifferentSteps);
        SelectVoiceBuild(builds[b]);
        outputs[b] = comparison.engine.Run(44100, 512, comparison.Input(44100, 0), comparison.Input(44100, 1));
    }
    SelectVoiceBuild(chosen);
    for (int c = 0; c < 2; ++c) {
        const std::vector<float>& first = c == 0 ? outputs[0].left : outputs[0].right;
        const std::vector<float>& second = c == 0 ? outputs[1].left : outputs[1].right;
        ASSERT_EQ(first.size(), second.size());
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0) << "channel " << c;
    }
}

TEST_P(VoicesInLanes, SamplesMatchTheirModels)
{
    // A stereo sample in one voice and a mono one in another, each shorter than its note.
    const SoundSetup setups[kNumSounds] = {
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_WAV;
            sound.OscType[1] = OSC_NOISE;
            sound.OscLevel = 90;
            sound.Envelopes[ENV_OSC_MIX].Set({0, 1, 1, 0.3f});
            sound.Length = 900;
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_SQUARE;
            sound.OscType[1] = OSC_WAV;
            sound.OscLevel = 70;
            sound.Length = 600;
        },
        [](SoundData_v2& sound) { sound.Mute = true; },
        [](SoundData_v2& sound) { sound.Mute = true; },
    };
    const bool steps[kNumSounds][kSteps] = {
        {true, false, true, false, false, true, false, false},
        {false, true, true, false, false, false, true, false},
        {},
        {},
    };
    Comparison comparison(setups, steps);
    InternalStateData& voices = comparison.engine.Voices();
    auto fill = [](Wav& wav, int channels, int frames) {
        wav.NumChannels = channels;
        wav.NumFrames = frames;
        for (int c = 0; c < channels; ++c) {
            wav.Data[c] = new float[frames];
            for (int k = 0; k < frames; ++k) {
                wav.Data[c][k] = std::sin(0.01f * static_cast<float>(k * (c + 1)));
            }
        }
        wav.Loaded = true;
    };
    fill(voices.Sounds[0].Wavs[0], 2, 3000);
    fill(voices.Sounds[1].Wavs[1], 1, 5000);
    for (int s = 0; s < 2; ++s) {
        for (int o = 0; o < 2; ++o) {
            const Wav& wav = voices.Sounds[s].Wavs[o];
            if (wav.Loaded) {
                comparison.models[s].wavLeft[o].assign(wav.Data[0], wav.Data[0] + wav.NumFrames);
                const float* right = wav.Data[wav.NumChannels - 1];
                comparison.models[s].wavRight[o].assign(right, right + wav.NumFrames);
            }
        }
    }
    comparison.Expect(40000);
}

TEST_P(VoicesInLanes, MidiChangesWithinTheBlockReachTheSoundingVoices)
{
    const SoundSetup setups[kNumSounds] = {
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_SINE;
            sound.Length = 4000;
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_SQUARE;
            sound.Comb = 50;
            sound.Length = 4000;
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_TRIANGLE;
            sound.Length = 4000;
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_NOISE;
            sound.Length = 4000;
        },
    };
    const bool steps[kNumSounds][kSteps] = {{true}, {true}, {true}, {true}};
    Comparison comparison(setups, steps);
    ExternalStateData_v2& state = comparison.engine.State();
    state.MIDIMap.Channel = 0;
    for (auto& row : state.MIDIMap.SoundControl) {  // control change 7 moves every sound
        row[PITCH] = 8;
        row[OSCILLATOR] = 8;
        row[COMPRESS] = 8;
    }
    state.MIDIMap.CompileInternalMap(&comparison.engine.Voices().MIDIMap);
    state.MIDIMap.Changed = false;
    const int pitch = state.Sounds[0].Pitch;
    MidiBlock block;
    block.Add(3000, 0xB0, 7, 100);
    comparison.engine.Plugin().processEvents(block.Events());
    comparison.Expect(6000, 3000);
    EXPECT_NE(state.Sounds[0].Pitch, pitch);  // the change was applied
}

TEST(VoiceLanes, EveryPairOfWaveformsMatchesItsModel)
{
    // Noise on both oscillators draws twice a sample, first for oscillator 1; noise on one draws
    // once. Every note is cut off by the next step, so each step starts a crossfade.
    const SoundSetup setups[kNumSounds] = {
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_NOISE;
            sound.OscType[1] = OSC_NOISE;
            sound.InvertOsc2 = true;
            sound.Envelopes[ENV_OSC_MIX].Set({0, 0.2f, 1, 0.9f});
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_SINE;
            sound.OscType[1] = OSC_NOISE;
            sound.Pitch = 70;
            sound.PitchEnvAmount = 12;
            sound.Envelopes[ENV_PITCH].Set({0, 0, 1, 1});
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_TRIANGLE;
            sound.OscType[1] = OSC_SQUARE;
            sound.Filter = 80;
            sound.Envelopes[ENV_FILTER].Set({0, 0, 0.5f, 1, 1, 0.3f});
        },
        [](SoundData_v2& sound) {
            sound.OscType[0] = OSC_SQUARE;
            sound.OscType[1] = OSC_SINE;
            sound.InvertOsc2 = true;
            sound.Compress = 80;
        },
    };
    bool steps[kNumSounds][kSteps];
    for (auto& row : steps) {
        for (bool& step : row) {
            step = true;
        }
    }
    Comparison comparison(setups, steps);
    for (int s = 0; s < kNumSounds; ++s) {
        comparison.engine.Sound(s).OscLevel = 60;
        comparison.engine.Sound(s).Length = 3000;
    }
    comparison.Expect(30000);
}

// A voice's memories are cleared by a suspend only as far as its notes wrote them; whatever the
// notes' lengths, short of the feedback memory or turning it round, nothing of them is left.
TEST(VoiceLanes, ASuspendLeavesNothingInTheVoicesMemories)
{
    Comparison comparison(kDifferentVoices, kDifferentSteps);
    comparison.engine.Run(30000, 512, comparison.Input(30000, 0), comparison.Input(30000, 1));
    const auto holdsNothing = [](const StereoSample* slots, int count) {
        for (int i = 0; i < count; ++i) {
            if (slots[i].Channel[0] != 0.0f || slots[i].Channel[1] != 0.0f) {
                return false;
            }
        }
        return true;
    };
    const InternalSoundData* voices = comparison.engine.Voices().Sounds;
    for (const int s : {1, 2}) {  // the voices that feed back: a short note and a long one
        ASSERT_FALSE(holdsNothing(voices[s].FeedbackBuf, kFeedbackBufferSize)) << "voice " << s << " fed nothing back";
    }
    ASSERT_FALSE(holdsNothing(voices[2].CombBuf, kCombBufferSize)) << "the comb held nothing";

    comparison.engine.Plugin().suspend();
    for (int s = 0; s < kNumSounds; ++s) {
        EXPECT_TRUE(holdsNothing(voices[s].FeedbackBuf, kFeedbackBufferSize)) << "voice " << s << " feedback";
        EXPECT_TRUE(holdsNothing(voices[s].CombBuf, kCombBufferSize)) << "voice " << s << " comb";
    }
}
