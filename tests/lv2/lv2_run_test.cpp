// The face's block: MIDI events at their frames, a time position inside the block moving the
// clock at its frame, and control ports applied as the host's setParameter at the block start.
#include <cmath>
#include <limits>

#include "tests/lv2/lv2_instance.h"

namespace {

using namespace lv2test;

class Lv2Run : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.plugin); }
    // Snappy, as every new instance starts, plays sound 1 on step 8 (beat 2).
    std::unique_ptr<Lv2Instance> Make()
    {
        auto instance = std::make_unique<Lv2Instance>(world, urids);
        EXPECT_TRUE(*instance);
        return instance;
    }

    Lv2World world;
    Lv2UridMap urids;
};

// Samples from frame on: the same in a and b, and whether any differ before it.
long DifferencesFrom(const std::vector<float>& a, const std::vector<float>& b, size_t frame)
{
    long count = 0;
    for (size_t i = 2 * frame; i < a.size() && i < b.size(); ++i) {
        count += a[i] != b[i];
    }
    return count;
}

TEST_F(Lv2Run, APositionInsideTheBlockMovesTheClockAtItsFrame)
{
    auto whole = Make();
    auto split = Make();
    auto unmoved = Make();
    std::vector<float> wholeOut, splitOut, unmovedOut;
    whole->events.AddPosition(0, PlayingAt(0.0));
    whole->events.AddPosition(300, PlayingAt(2.0));
    whole->Run(512, &wholeOut);
    split->events.AddPosition(0, PlayingAt(0.0));
    split->Run(300, &splitOut);
    split->ShiftInput(300);
    split->events.AddPosition(0, PlayingAt(2.0));
    split->Run(212, &splitOut);
    unmoved->events.AddPosition(0, PlayingAt(0.0));
    unmoved->Run(512, &unmovedOut);

    EXPECT_EQ(wholeOut, splitOut);
    EXPECT_EQ(DifferencesFrom(wholeOut, unmovedOut, 0), DifferencesFrom(wholeOut, unmovedOut, 300));
    EXPECT_GT(DifferencesFrom(wholeOut, unmovedOut, 300), 0) << "the locate to beat 2 starts sound 1 at frame 300";
}

TEST_F(Lv2Run, MidiEventsPlayAtTheirFrames)
{
    auto whole = Make();
    auto split = Make();
    auto silent = Make();
    for (Lv2Instance* instance : {whole.get(), split.get(), silent.get()}) {
        ExternalStateData_v2& state = *instance->GetEngine().GetExternalState();
        state.MIDIMap.Channel = 2;
        state.MIDIMap.GlobalControl[DRY_WET] = 8;  // control change 7
        state.MIDIMap.MarkChanged();
        instance->Run(64);  // the map is compiled at a block start
    }
    const uint8_t dry[3] = {0xB2, 7, 0};
    const uint8_t otherChannel[3] = {0xB3, 7, 127};
    std::vector<float> wholeOut, splitOut, silentOut;
    whole->events.AddMidi(100, dry, 3);
    whole->events.AddMidi(120, otherChannel, 3);
    whole->Run(256, &wholeOut);
    split->Run(100, &splitOut);
    split->ShiftInput(100);
    split->events.AddMidi(0, dry, 3);
    split->Run(156, &splitOut);
    silent->Run(256, &silentOut);

    EXPECT_EQ(wholeOut, splitOut);
    EXPECT_EQ(whole->GetEngine().GetExternalState()->DryWet, 0.0f);
    EXPECT_EQ(DifferencesFrom(wholeOut, silentOut, 0), DifferencesFrom(wholeOut, silentOut, 100));
    EXPECT_GT(DifferencesFrom(wholeOut, silentOut, 100), 0);
}

TEST_F(Lv2Run, MovedControlPortsActAsSetParameter)
{
    auto ported = Make();
    auto direct = Make();
    const struct {
        int port;
        float portValue, parameter;
    } moves[] = {
        {DRY_WET, 0.25f, 0.25f},
        {PATTERN, 3.0f, 2.0f / 31.0f},
        {SoundParam(0, LENGTH), 0.5f, 0.5f},
        {SoundParam(2, PITCH), 0.75f, 0.75f},
    };
    for (const auto& move : moves) {
        ported->controls[move.port] = move.portValue;
        direct->GetEngine().setParameter(move.port, move.parameter);
    }
    std::vector<float> portedOut, directOut;
    ported->Run(512, &portedOut);
    direct->Run(512, &directOut);
    EXPECT_EQ(portedOut, directOut);
    const ExternalStateData_v2& state = *ported->GetEngine().GetExternalState();
    EXPECT_EQ(state.DryWet, 0.25f);
    EXPECT_EQ(state.CurrentPattern, 2);
    EXPECT_EQ(state.Sounds[SoundRecordOf(SoundParam(0, LENGTH))].Length, 2000);
}

TEST_F(Lv2Run, PortsTheHostLeavesAloneChangeNothing)
{
    auto instance = Make();
    Engine& engine = instance->GetEngine();
    // Changed inside the plug-in (editor, MIDI, a restored state): the unchanged port does not undo it.
    engine.setParameter(SoundParam(1, LEVEL), 0.3f);
    const ExternalStateData_v2 before = *engine.GetExternalState();
    instance->Run(256);
    EXPECT_EQ(engine.GetExternalState()->Sounds[SoundRecordOf(SoundParam(1, LEVEL))].Level, 30);
    // Not a number is no value: the port is ignored, every block.
    instance->controls[OUT_LEVEL] = std::numeric_limits<float>::quiet_NaN();
    instance->Run(256);
    instance->Run(256);
    EXPECT_EQ(engine.GetExternalState()->OutLevel, before.OutLevel);
    // Out of range is brought to the nearer end, as setParameter does.
    instance->controls[OUT_LEVEL] = 7.0f;
    instance->Run(16);
    EXPECT_EQ(engine.GetExternalState()->OutLevel, 2.0f);
}

TEST_F(Lv2Run, InPlaceBuffersAndNoEventPort)
{
    auto separate = Make();
    auto inPlace = Make();
    lilv_instance_connect_port(inPlace->instance, lv2ports::kOutputLeft, inPlace->left.data());
    lilv_instance_connect_port(inPlace->instance, lv2ports::kOutputRight, inPlace->right.data());
    for (Lv2Instance* instance : {separate.get(), inPlace.get()}) {
        lilv_instance_connect_port(instance->instance, lv2ports::kEvents, nullptr);
    }
    separate->Run(1024);
    inPlace->Run(1024);
    for (int i = 0; i < 1024; ++i) {
        ASSERT_EQ(separate->outLeft[i], inPlace->left[i]) << i;
        ASSERT_EQ(separate->outRight[i], inPlace->right[i]) << i;
    }
    // Without a transport, host sync turns off as in any host that gives none.
    EXPECT_FALSE(separate->GetEngine().GetExternalState()->Sequencer.HostSync);
}

}  // namespace
