// Every factory pattern, played by the built plug-in through its binary interface with silent
// input: it must be heard, and its strongest onsets must fall on the steps its pattern sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime_state.h"
#include "state/state.h"
#include "host/plugin_host.h"
#include "presets/presets.h"

namespace {

const std::string kBundle = TOLVANE_BUNDLE_DIR;
constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr int kWindow = 1024;  // samples in each window of the onset measure
constexpr int kHop = 32;

std::unique_ptr<ExternalStateData_v2> StateOf(LoadedPlugin& plugin)
{
    void* data = nullptr;
    const intptr_t size = plugin.Dispatch(effGetChunk, 0, 0, &data);
    EXPECT_EQ(size, 100000);
    auto state = std::make_unique<ExternalStateData_v2>();
    if (data && size == 100000) {
        std::memcpy(static_cast<void*>(state.get()), data, sizeof *state);
    }
    return state;
}

TEST(FactoryPresetsHost, NewInstanceFindsItsBundleAndStartsFromFactoryPatternZero)
{
    PluginHost host;
    std::string error;
    auto plugin = LoadedPlugin::Load(kBundle + "/Tolvane.so", host, error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->DispatchText(effGetProgramName), "Snappy");
    const auto state = StateOf(*plugin);
    EXPECT_STREQ(state->Patterns[0].Name, "Snappy groove");
    EXPECT_EQ(state->InLevel, 1.6666f);
    EXPECT_EQ(state->DryWet, 0.5f);
}

// The built plug-in playing one factory pattern from its start, as a host loads it from the file.
class FactoryPatternRender : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const std::string file = kBundle + "/resources/" + presets[GetParam()];
        std::ifstream in(file, std::ios::binary);
        std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(image.size(), 100060u) << file;
        host.sampleRate = kRate;
        host.blockSize = kBlock;
        host.givesTime = false;  // no transport to follow: the pattern falls back to its own tempo
        std::string error;
        plugin = LoadedPlugin::Load(kBundle + "/Tolvane.so", host, error);
        ASSERT_TRUE(plugin) << error;
        plugin->Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
        plugin->Dispatch(effSetBlockSize, 0, kBlock);
        ASSERT_EQ(plugin->Dispatch(effSetChunk, 0, 100000, image.data() + 60), 100000);
        plugin->Dispatch(effMainsChanged, 0, 0);  // back to the pattern start
        plugin->Dispatch(effMainsChanged, 0, 1);
        state = StateOf(*plugin);
        const PatternData_v2& pattern = state->getPattern();
        stepSamples = 60.0 * kRate / (state->Sequencer.BPM * pattern.StepsPerBeat);
    }

    // Two bars (the pattern twice) with the given input on both channels; the mono sum of the
    // outputs, which the linear pan law keeps whole, and the peak of either output.
    std::vector<float> RenderTwoBars(float (*input)(int), float& peak)
    {
        const int total = static_cast<int>(2 * state->getPattern().Length() * stepSamples);
        std::vector<float> in(kBlock), left(kBlock), right(kBlock), mix;
        float* inputs[] = {in.data(), in.data()};
        float* outputs[] = {left.data(), right.data()};
        peak = 0.0f;
        while (static_cast<int>(mix.size()) < total) {
            for (int i = 0; i < kBlock; ++i) {
                in[i] = input(static_cast<int>(mix.size()) + i);
            }
            plugin->Effect()->processReplacing(plugin->Effect(), inputs, outputs, kBlock);
            for (int i = 0; i < kBlock; ++i) {
                EXPECT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
                peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
                mix.push_back(left[i] + right[i]);
            }
        }
        mix.resize(static_cast<size_t>(total));
        return mix;
    }

    PluginHost host;
    std::unique_ptr<LoadedPlugin> plugin;
    std::unique_ptr<ExternalStateData_v2> state;
    double stepSamples = 0.0;
};

float Silence(int)
{
    return 0.0f;
}

// A bass line and a pad at -12 dBFS, standing for the music the drums are played into.
float Music(int n)
{
    const double t = n / kRate;
    const double bass = std::sin(2.0 * M_PI * 55.0 * t) * (std::fmod(t, 0.5) < 0.35 ? 1.0 : 0.2);
    const double pad = std::sin(2.0 * M_PI * 220.0 * t) + 0.5 * std::sin(2.0 * M_PI * 277.2 * t);
    return static_cast<float>(0.25 * (0.6 * bass + 0.27 * pad));
}

TEST_P(FactoryPatternRender, StaysBelowFullScaleWithMusicAtItsInput)
{
    float peak = 0.0f;
    RenderTwoBars(Music, peak);
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(peak, 1.0f);
}

TEST_P(FactoryPatternRender, IsAudibleWithSilentInputAndHitsOnItsSteps)
{
    float peak = 0.0f;
    const std::vector<float> mix = RenderTwoBars(Silence, peak);
    EXPECT_GT(peak, 0.05f) << "audible with silent input";
    EXPECT_LT(peak, 1.0f) << "without clipping";
    const PatternData_v2& pattern = state->getPattern();
    const int length = pattern.Length();

    // Where each triggered step starts, shuffle included.
    InternalStateData timing;
    timing.GenerateShuffleLookup(pattern);
    std::vector<double> hits;
    for (int bar = 0; bar < 2; ++bar) {
        for (int step = 0; step < length; ++step) {
            bool any = false;
            for (int s = 0; s < kNumSounds; ++s) {
                any = any || (pattern.Steps[s][step] && !state->Sounds[s].Mute);
            }
            if (any) {
                hits.push_back((bar * length + timing.GetShuffle(step)) * stepSamples);
            }
        }
    }
    ASSERT_FALSE(hits.empty());

    // Onset strength: how much louder the window after a point is than the window before it;
    // the windows are longer than the period of the lowest drum.
    auto rms = [&](size_t from) {
        double sum = 0.0;
        for (int i = 0; i < kWindow; ++i) {
            sum += static_cast<double>(mix[from + i]) * mix[from + i];
        }
        return std::sqrt(sum / kWindow);
    };
    std::vector<double> strength;
    for (size_t at = 0; at + kWindow <= mix.size(); at += kHop) {
        const double after = rms(at);
        const double before = at >= kWindow ? rms(at - kWindow) : 0.0;
        // A hit at least doubles the level within a window; swells inside a note are slower.
        strength.push_back(after >= 2.0 * before ? after - before : 0.0);
    }
    struct Onset {
        double strength;
        double sample;
    };
    std::vector<Onset> onsets;
    const int reach = kWindow / kHop;
    for (int f = 0; f < static_cast<int>(strength.size()); ++f) {
        bool peakHere = strength[f] > 0.0;
        for (int g = std::max(0, f - reach); peakHere && g <= std::min<int>(strength.size() - 1, f + reach); ++g) {
            peakHere = g == f || strength[g] < strength[f] || (strength[g] == strength[f] && g > f);
        }
        if (peakHere) {
            onsets.push_back({strength[f], static_cast<double>(f * kHop)});
        }
    }
    std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) { return a.strength > b.strength; });
    // Notes that ring on can hide later hits, so at least a quarter of the hits must show as onsets.
    ASSERT_GE(onsets.size(), std::max<size_t>(1, hits.size() / 4));
    const size_t strongest = std::min(onsets.size(), std::max<size_t>(1, hits.size() / 2));
    for (size_t k = 0; k < strongest; ++k) {
        const double at = onsets[k].sample;
        double nearest = 1e9;
        for (double hit : hits) {
            if (std::fabs(at - hit) < std::fabs(nearest)) {
                nearest = at - hit;
            }
        }
        // Within the frame before a hit and the attack after it.
        EXPECT_TRUE(nearest > -kWindow / 2 && nearest < 0.03 * kRate)
            << state->Name << ": onset " << k << " at " << at / stepSamples << " steps is " << nearest
            << " samples from the nearest set step";
    }
}

INSTANTIATE_TEST_SUITE_P(All, FactoryPatternRender, ::testing::Range(0, kNumFactoryPatterns),
                         [](const auto& info) {
                             std::string name = presets[info.param];
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
