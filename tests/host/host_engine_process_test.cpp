/*
 * Drives the built module through its host interface with hard cases: a block before any resume,
 * empty and odd block sizes, shared buffers, extreme rates and tempos, and broken time records.
 * Host settings that a test changes go in before the load; the tests then write straight into the
 * live instance's state and render through processReplacing. Checks cover the output samples and,
 * for time records, the tempo, sync flag and position left in the engine.
 */
#include <cmath>
#include <limits>

#include "tests/engine/engine_support.h"
#include "tests/host/host_engine_support.h"

namespace {

// NaN equals nothing, so an exact BPM check also proves that it was not stored.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(EngineHost, FirstBlockBeforeAnyResumePlays)
{
    PluginHost host;
    auto plugin = LoadEngine(host);
    ASSERT_TRUE(plugin);
    ExternalStateData_v2& state = *InstanceIn(*plugin).GetEngine().GetExternalState();
    MakeEveryVoiceSound(state);
    state.DryWet = 1.0f;
    Block block(512);
    // Block fills in a test signal; silence leaves the voices as the only source of a peak.
    std::fill(block.left.begin(), block.left.end(), 0.0f);
    std::fill(block.right.begin(), block.right.end(), 0.0f);
    block.Process(plugin->Effect());
    float peak = 0.0f;
    for (float v : block.outLeft) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 1e-3f);
}

TEST(EngineHost, AnyBlockSizeIncludingNone)
{
    PluginHost host;
    auto plugin = LoadEngine(host);
    ASSERT_TRUE(plugin);
    MakeEveryVoiceSound(*InstanceIn(*plugin).GetEngine().GetExternalState());
    plugin->Dispatch(effMainsChanged, 0, 1);
    Block empty(0);
    // Both output channels point at this one float, so writing even one frame would change it.
    float canary = 123.0f;
    float* outputs[2] = {&canary, &canary};
    float* inputs[2] = {empty.left.data(), empty.right.data()};
    plugin->Effect()->processReplacing(plugin->Effect(), inputs, outputs, 0);
    EXPECT_EQ(canary, 123.0f);
    for (int frames : {1, 2, 7, 64, 512, 1000, 8192}) {
        Block block(frames);
        block.Process(plugin->Effect());
        EXPECT_TRUE(block.AllFinite()) << frames;
    }
}

TEST(EngineHost, InPlaceBuffersGiveTheSameOutput)
{
    PluginHost hostA, hostB;
    auto separate = LoadEngine(hostA);
    auto inPlace = LoadEngine(hostB);
    ASSERT_TRUE(separate && inPlace);
    for (LoadedPlugin* plugin : {separate.get(), inPlace.get()}) {
        MakeEveryVoiceSound(*InstanceIn(*plugin).GetEngine().GetExternalState());
        plugin->Dispatch(effMainsChanged, 0, 1);
    }
    // Each Block starts with the same signal, so both instances hear equal input for 200 * 300 =
    // 60000 frames. The comparison is exact, and a NaN fails it too.
    for (int i = 0; i < 200; ++i) {
        Block a(300), b(300);
        a.Process(separate->Effect());
        b.ProcessInPlace(inPlace->Effect());
        ASSERT_EQ(a.outLeft, b.outLeft) << "block " << i;
        ASSERT_EQ(a.outRight, b.outRight) << "block " << i;
    }
}

TEST(EngineHost, EveryRateAndTempoStaysInItsBuffers)
{
    // Extreme notes, lengths and pitch sweeps at the extreme rates and tempos.
    for (double rate : {8000.0, 11025.0, 44100.0, 96000.0, 192000.0}) {
        for (float bpm : {30.0f, 250.0f}) {
            PluginHost host;
            host.sampleRate = rate;
            auto plugin = LoadEngine(host);
            ASSERT_TRUE(plugin);
            plugin->Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
            ExternalStateData_v2& state = *InstanceIn(*plugin).GetEngine().GetExternalState();
            MakeEveryVoiceSound(state);
            // With sync on, the host's tempo could replace the BPM set here.
            state.Sequencer.HostSync = false;
            state.Sequencer.BPM = bpm;
            // A step lasts 60 * rate / (BPM * 8) samples: 240 at 8000 Hz and 250 BPM, 48000 at
            // 192000 Hz and 30 BPM.
            state.getPattern().StepsPerBeat = 8;
            state.getPattern().Beats = 16;
            // Paired by index with lengths: the lowest and highest notes each get 4000, then the
            // lowest gets 0 and the highest 1. FineTune pushes each further out, -50 on low notes
            // and 50 on high ones.
            const int pitches[] = {0, 119, 0, 119};
            const int lengths[] = {4000, 4000, 0, 1};
            for (int s = 0; s < 4; ++s) {
                SoundData_v2& sound = state.Sounds[s];
                sound.Pitch = pitches[s];
                sound.FineTune = s % 2 ? 50 : -50;
                sound.PitchEnvAmount = 48;
                sound.Envelopes[ENV_PITCH].Set({0, s % 2 ? 1.0f : 0.0f, 1, s % 2 ? 0.0f : 1.0f});
                sound.Filter = 100;
                sound.Length = lengths[s];
                sound.OscType[0] = OSC_SINE;
                sound.OscType[1] = OSC_TRIANGLE;
            }
            plugin->Dispatch(effMainsChanged, 0, 1);
            // A quarter of a second, cut to whole frames (2756 at 11025 Hz), so twelve blocks
            // cover about three seconds.
            const int frames = static_cast<int>(rate) / 4;
            bool finite = true;
            for (int i = 0; i < 12 && finite; ++i) {
                Block block(frames);
                block.Process(plugin->Effect());
                finite = block.AllFinite();
            }
            EXPECT_TRUE(finite) << rate << " Hz, " << bpm << " BPM";
        }
    }
}

TEST(EngineHost, OddTimeInformationIsSurvived)
{
    // The last two fields are the state expected afterwards, starting from sync on and 120 BPM.
    // Tempos are held to 30..250, so 0 and -90 give 30 and 10000 gives 250, while NaN leaves 120.
    // Without a usable record, sync goes off and the tempo stays.
    const struct {
        const char* what;
        bool givesTime;
        int32_t flags;
        double tempo;
        double ppq;
        bool staysSynced;
        float bpm;
    } cases[] = {
        {"no record", false, 0, 120, 0, false, 120},
        {"no valid flags", true, 0, 140, 0, false, 120},
        {"tempo 0", true, kVstTempoValid | kVstPpqPosValid, 0, 3.5, true, 30},
        {"negative tempo", true, kVstTempoValid | kVstPpqPosValid, -90, 3.5, true, 30},
        {"tempo not a number", true, kVstTempoValid | kVstPpqPosValid, kNaN, 3.5, true, 120},
        {"tempo 10000", true, kVstTempoValid | kVstPpqPosValid, 10000, 3.5, true, 250},
        {"position not a number", true, kVstTempoValid | kVstPpqPosValid, 100, kNaN, true, 100},
        {"far pre-roll", true, kVstTempoValid | kVstPpqPosValid, 100, -1e12, true, 100},
        {"far position", true, kVstTempoValid | kVstPpqPosValid, 100, 1e300, true, 100},
    };
    for (const auto& c : cases) {
        PluginHost host;
        host.givesTime = c.givesTime;
        host.timeInfo.flags = c.flags;
        host.timeInfo.tempo = c.tempo;
        host.timeInfo.ppqPos = c.ppq;
        auto plugin = LoadEngine(host);
        ASSERT_TRUE(plugin);
        ExternalStateData_v2& state = *InstanceIn(*plugin).GetEngine().GetExternalState();
        MakeEveryVoiceSound(state);
        state.Sequencer.HostSync = true;
        state.Sequencer.BPM = 120.0f;
        bool finite = true;
        for (int i = 0; i < 50; ++i) {
            Block block(512);
            block.Process(plugin->Effect());
            finite = finite && block.AllFinite();
        }
        EXPECT_TRUE(finite) << c.what;
        EXPECT_EQ(state.Sequencer.HostSync, c.staysSynced) << c.what;
        EXPECT_EQ(state.Sequencer.BPM, c.bpm) << c.what;
        // A NaN position fails both comparisons, so the range check rejects that as well.
        const double position = InstanceIn(*plugin).GetEngine().GetInternalState()->Position;
        EXPECT_TRUE(position >= 0.0 && position <= 16.0) << c.what << ": " << position;
    }
}
