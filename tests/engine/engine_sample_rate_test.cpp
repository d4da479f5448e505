// Sample rates a host may send that no engine can run at: set through the plug-in's dispatcher,
// they are brought to 1000..1536000 Hz, and every voice stage renders finite output there, within
// its buffers (the sanitizer build checks the bounds) and without looping over the rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/engine_harness.h"

namespace {

struct RateCase {
    const char* name;
    float asked;
    float used;
};

void PrintTo(const RateCase& rate, std::ostream* out)
{
    *out << rate.name;
}

const RateCase kRates[] = {
    {"Hundredth", 0.01f, 1000.0f},
    {"Zero", 0.0f, 1000.0f},
    {"Negative", -44100.0f, 1000.0f},
    {"ThreeHundredMegahertz", 3e8f, 1536000.0f},
};

class SampleRateLimits : public testing::TestWithParam<RateCase> {};

// Every stage at its extreme: the highest and lowest notes, the longest notes at the slowest
// tempo, full comb and feedback, retriggers while sounding, every waveform and a sample.
void Extremes(EngineHarness& engine)
{
    engine.Shape(1, 4);
    ExternalStateData_v2& state = engine.State();
    state.Sequencer.BPM = 30.0f;
    state.InLevel = 1.0f;
    const int types[kNumSounds][2] = {
        {OSC_SINE, OSC_TRIANGLE}, {OSC_SQUARE, OSC_NOISE}, {OSC_WAV, OSC_SINE}, {OSC_NOISE, OSC_WAV}};
    for (int s = 0; s < kNumSounds; ++s) {
        SoundData_v2& sound = engine.Sound(s);
        sound.OscType[0] = types[s][0];
        sound.OscType[1] = types[s][1];
        sound.OscLevel = 100;
        sound.Level = 100;
        sound.Pitch = s % 2 == 0 ? 119 : 0;
        sound.FineTune = s % 2 == 0 ? 50 : -50;
        sound.PitchEnvAmount = 48;
        sound.Envelopes[ENV_PITCH].Set({0, 1, 1, 0});
        sound.Envelopes[ENV_LEVEL].Set({0, 1, 1, 1});
        sound.Comb = 99;
        sound.FeedBack = 99;
        sound.Filter = 100;
        sound.Compress = 99;
        sound.Length = 4000;
        for (int step = 0; step < 4; ++step) {
            state.getPattern().Steps[s][step] = true;  // each step cuts the long note before it
        }
        Wav& wav = engine.Voices().Sounds[s].Wavs[s == 2 ? 0 : 1];
        wav.NumChannels = 1;
        wav.NumFrames = 1000;
        wav.Data[0] = new float[wav.NumFrames];
        for (int k = 0; k < wav.NumFrames; ++k) {
            wav.Data[0][k] = k % 2 == 0 ? 0.5f : -0.5f;
        }
        wav.Loaded = true;
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Rates, SampleRateLimits, testing::ValuesIn(kRates),
                         [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST_P(SampleRateLimits, RenderFiniteOutputAtTheNearerLimit)
{
    EngineHarness engine;
    Extremes(engine);
    AEffect* effect = engine.Plugin().getAeffect();
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, GetParam().asked);
    EXPECT_EQ(engine.Plugin().GetEngine().getSampleRate(), GetParam().used);

    // Three steps at 30 BPM, each cutting the note before it: 1.1 s at the used rate.
    const int frames = static_cast<int>(GetParam().used * 1.1f);
    std::vector<float> input(frames);
    for (int i = 0; i < frames; ++i) {
        input[i] = i % 3 == 0 ? 0.8f : -0.4f;
    }
    const EngineHarness::Output out = engine.Run(frames, 4096, input, input);
    int notFinite = 0;
    float peak = 0.0f;
    for (int i = 0; i < frames; ++i) {
        notFinite += std::isfinite(out.left[i]) && std::isfinite(out.right[i]) ? 0 : 1;
        peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
    }
    EXPECT_EQ(notFinite, 0);
    EXPECT_GT(peak, 0.0f);

    // The note in force started on the last step, with its length at the used rate.
    const InternalSoundData& voice = engine.Voices().Sounds[0];
    EXPECT_EQ(voice.NoteLength, static_cast<int>(4000.0f * 0.06f * GetParam().used / 30.0f) + 1);
    EXPECT_GT(voice.Remaining, 0);
}

TEST(SampleRateLimits, ANaNRateKeepsTheRateInForce)
{
    EngineHarness engine(48000.0f);
    AEffect* effect = engine.Plugin().getAeffect();
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(engine.Plugin().GetEngine().getSampleRate(), 48000.0f);
}
