// MIDI automation through the built module: the map arrives in a state chunk, events through
// effProcessEvents, and their effect shows in the rendered audio and in the parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/state.h"
#include "host/plugin_host.h"
#include "tests/midi/midi_events.h"

namespace {

constexpr int kBlock = 512;
constexpr float kLeftIn = 1.0f;
constexpr float kRightIn = 0.5f;
constexpr float kStartDryWet = 0.25f;

class HostMidi : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        plugin = LoadedPlugin::Load(std::string(TOLVANE_BUNDLE_DIR) + "/Tolvane.so", host, error);
        ASSERT_TRUE(plugin) << error;
        // No steps set and no host sync: the drum mix stays silent, so the output is the dry
        // input times (1 - DryWet), which shows each DryWet change at its exact frame.
        state = std::make_unique<ExternalStateData_v2>();
        state->Sequencer.HostSync = false;
        state->DryWet = kStartDryWet;
        state->MIDIMap.Channel = 0;
    }

    // Loads the state; the block after a load compiles its map and drops that block's events, so
    // one empty block is rendered unless the test looks at that block itself.
    void Load(bool compile = true)
    {
        plugin->Dispatch(effSetChunk, 0, sizeof *state, state.get());
        plugin->Dispatch(effMainsChanged, 0, 1);
        EXPECT_FLOAT_EQ(Parameter(1), state->DryWet) << "the state chunk was not taken";
        if (compile) {
            MidiBlock empty;
            std::swap(empty, block);
            Render();
            std::swap(empty, block);
        }
    }

    // Renders one block after handing over the block's events.
    void Render(int frames = kBlock)
    {
        AEffect* effect = plugin->Effect();
        EXPECT_EQ(plugin->Dispatch(effProcessEvents, 0, 0, block.Events()), 1);
        std::vector<float> left(static_cast<size_t>(frames), kLeftIn), right(static_cast<size_t>(frames), kRightIn);
        outLeft.assign(static_cast<size_t>(frames), -9.0f);
        outRight.assign(static_cast<size_t>(frames), -9.0f);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, inputs, outputs, frames);
    }

    // The DryWet in force at a frame, read back from the dry output.
    float DryWetAt(int frame) const { return 1.0f - outLeft[static_cast<size_t>(frame)] / kLeftIn; }

    float Parameter(int index) { return plugin->Effect()->getParameter(plugin->Effect(), index); }
    std::string Display(int index) { return plugin->DispatchText(effGetParamDisplay, index); }

    PluginHost host;
    std::unique_ptr<LoadedPlugin> plugin;
    std::unique_ptr<ExternalStateData_v2> state;
    MidiBlock block;
    std::vector<float> outLeft, outRight;
};

TEST_F(HostMidi, ControlChangeAppliesAtItsFrame)
{
    state->MIDIMap.GlobalControl[1] = 8;  // control change 7 drives dry/wet
    Load();
    block.Add(100, 0xB0, 0x07, 0x7F);
    Render();
    for (int i = 0; i < kBlock; ++i) {
        ASSERT_FLOAT_EQ(DryWetAt(i), i < 100 ? kStartDryWet : 1.0f) << "frame " << i;
        ASSERT_FLOAT_EQ(outRight[static_cast<size_t>(i)], i < 100 ? (1.0f - kStartDryWet) * kRightIn : 0.0f)
            << "frame " << i;
    }
    EXPECT_FLOAT_EQ(Parameter(1), 1.0f);
}

TEST_F(HostMidi, OnlyTheChosenChannelIsHeard)
{
    state->MIDIMap.GlobalControl[1] = 8;
    state->MIDIMap.Channel = 1;  // MIDI channel 2
    Load();
    block.Add(10, 0xB0, 0x07, 0x7F);  // channel 1
    block.Add(20, 0xB1, 0x07, 0x00);
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(19), kStartDryWet);
    EXPECT_FLOAT_EQ(DryWetAt(20), 0.0f);
}

TEST_F(HostMidi, ChannelOffHearsNothing)
{
    state->MIDIMap.GlobalControl[1] = 8;
    state->MIDIMap.Channel = -1;
    Load();
    for (int status = 0xB0; status <= 0xBF; ++status) {
        block.Add(0, static_cast<uint8_t>(status), 0x07, 0x7F);
    }
    Render();
    for (int i = 0; i < kBlock; ++i) {
        ASSERT_FLOAT_EQ(DryWetAt(i), kStartDryWet) << "frame " << i;
    }
}

TEST_F(HostMidi, PitchBendSpansTheWholeRange)
{
    state->MIDIMap.GlobalControl[1] = 0;
    state->MIDIMap.SoundControl[0][1] = 0;  // and the pan of the user's sound 1
    Load();
    block.Add(0, 0xE0, 0x00, 0x00);
    block.Add(100, 0xE0, 0x00, 0x40);
    block.Add(200, 0xE0, 0x7F, 0x7F);
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(99), 0.0f);
    EXPECT_NEAR(DryWetAt(100), 8192.0f / 16383.0f, 1e-6);
    EXPECT_FLOAT_EQ(DryWetAt(200), 1.0f);
    EXPECT_FLOAT_EQ(Parameter(7), 1.0f);  // pan 100

    block.Clear();
    block.Add(0, 0xE0, 0x00, 0x40);
    Render();
    EXPECT_FLOAT_EQ(Parameter(7), 0.5f);  // the centre gives pan 0
}

TEST_F(HostMidi, ShufflePatternAndLengthFollowTheirLaws)
{
    state->MIDIMap.GlobalControl[3] = 1;
    state->MIDIMap.GlobalControl[5] = 2;
    state->MIDIMap.SoundControl[0][6] = 3;
    state->Patterns[0].ShuffleType = 1;
    Load();
    const struct {
        uint8_t controller, value;
        int parameter;
        const char* display;
        float parameterValue;
    } steps[] = {
        {0, 66, 3, "Beats", -1.0f},        {0, 67, 3, "Steps", -1.0f},
        {1, 127, 5, nullptr, 1.0f},       {1, 0, 5, nullptr, 0.0f},
        {1, 37, 5, nullptr, 9.0f / 31.0f},  // trunc(31 * 37 / 127): no offset as on the host path
        {2, 64, 12, "1015", 1015.0f / 4000.0f}, {2, 127, 12, "4000", 1.0f},
    };
    for (const auto& step : steps) {
        block.Clear();
        block.Add(0, 0xB0, step.controller, step.value);
        Render();
        if (step.display) {
            EXPECT_EQ(Display(step.parameter), step.display) << int(step.controller) << " " << int(step.value);
        }
        if (step.parameterValue >= 0.0f) {
            EXPECT_FLOAT_EQ(Parameter(step.parameter), step.parameterValue) << int(step.value);
        }
    }
}

TEST_F(HostMidi, OneControllerDrivesItsParametersInCompileOrder)
{
    // Shuffle type comes before pattern: the type lands on the pattern playing before the change.
    state->MIDIMap.GlobalControl[3] = 8;
    state->MIDIMap.GlobalControl[5] = 8;
    state->Patterns[0].ShuffleType = 0;
    state->Patterns[31].ShuffleType = 0;
    Load();
    block.Add(0, 0xB0, 0x07, 0x7F);
    Render();
    EXPECT_FLOAT_EQ(Parameter(5), 1.0f);
    EXPECT_EQ(Display(3), "Beats");
    plugin->Effect()->setParameter(plugin->Effect(), 5, 0.0f);
    EXPECT_EQ(Display(3), "Steps");
}

TEST_F(HostMidi, ABlockKeepsItsFirstTwoHundredEvents)
{
    state->MIDIMap.GlobalControl[1] = 8;
    Load();
    for (int i = 0; i < 250; ++i) {
        block.Add(i, 0xB0, 0x07, i == 199 ? 0 : 127);
    }
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(198), 1.0f);
    for (int i = 199; i < kBlock; ++i) {
        ASSERT_FLOAT_EQ(DryWetAt(i), 0.0f) << "frame " << i;
    }
}

TEST_F(HostMidi, QueueOrderWinsOverTimeOrder)
{
    state->MIDIMap.GlobalControl[1] = 8;
    Load();
    block.Add(10, 0xB0, 0x07, 0x7F);
    block.Add(5, 0xB0, 0x07, 0x00);
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(9), kStartDryWet);
    EXPECT_FLOAT_EQ(DryWetAt(10), 0.0f);
}

TEST_F(HostMidi, TheBlockThatCompilesALoadedMapDropsItsEvents)
{
    state->MIDIMap.GlobalControl[1] = 8;
    Load(false);
    block.Add(0, 0xB0, 0x07, 0x7F);
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(511), kStartDryWet);
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(0), 1.0f);

    state->MIDIMap.GlobalControl[1] = -1;  // a new map takes over at the block after its load
    state->DryWet = 0.5f;
    Load(false);
    Render();
    Render();
    EXPECT_FLOAT_EQ(DryWetAt(511), 0.5f);
}

}  // namespace
