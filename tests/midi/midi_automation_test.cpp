/*
 * Checks that mapped MIDI controllers move the plugin's parameters at the right frame, with the
 * right scaling, and that the editor hears of it. A test fills in state.MIDIMap, compiles it, and
 * collects events in a MidiBlock; processEvents then queues the mapped ones and
 * PollForMIDIAutomation applies them as their frame comes up. Results are read from the shared
 * external state, from the counters of the compiled map, or from the recording editor after
 * Deliver. Compiling has to come before the events are handed over, because it empties the queue.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "vst/base_dll.h"
#include "tests/midi/midi_events.h"
#include "tests/support/recording_editor.h"

namespace {

// The default number of frames polled, 0 to 511; an event at frame 600 therefore stays queued
// after a default Run.
constexpr int kBlock = 512;

// Drives the MIDI path the way the audio callback does: compile the map, hand the block's events
// over, then poll before each frame.
class MidiAutomation : public ::testing::Test {
protected:
    // Must stay declared before state and compiled: members are built in declaration order, and
    // both references point into this plugin's engine.
    std::unique_ptr<BaseDLL> plugin = std::make_unique<BaseDLL>(nullptr);
    ExternalStateData_v2& state = *plugin->GetEngine().GetExternalState();
    InternalMIDIMap& compiled = plugin->GetEngine().GetInternalState()->MIDIMap;
    RecordingEditor editor;
    MidiBlock block;

    void SetUp() override
    {
        // Channels count from 0, so this one matches status bytes whose low four bits are 0, such
        // as 0xB0 and 0xE0. A default map has -1 here and listens to nothing.
        state.MIDIMap.Channel = 0;
        editor.Attach(plugin->GetEngine());
    }

    // Turns the controls set in state.MIDIMap into the lookup that queueing and polling use.
    // Control values are 0 for pitch bend and the control change number plus 1 otherwise, so 8
    // stands for control change 7.
    void Compile() { state.MIDIMap.CompileInternalMap(&compiled); }

    // Hands the block's events over and polls every frame, calling observe after each poll.
    void Run(const std::function<void(int)>& observe = {}, int frames = kBlock)
    {
        EXPECT_EQ(plugin->processEvents(block.Events()), 1);
        Poll(observe, frames);
    }
    // Polls without handing over a list, so the queue and the position in it carry on from the
    // last processEvents. Frames restart at 0 on each call.
    void Poll(const std::function<void(int)>& observe = {}, int frames = kBlock)
    {
        for (int i = 0; i < frames; ++i) {
            plugin->GetEngine().PollForMIDIAutomation(i);
            if (observe) {
                observe(i);
            }
        }
    }
};

TEST_F(MidiAutomation, ControlChangeTakesEffectAtItsFrame)
{
    // Row 0 of SoundControl drives record 3 of Sounds; the rows run opposite to the records, so
    // row 3 drives record 0.
    state.MIDIMap.SoundControl[0][LEVEL] = 8;  // control change 7 drives the user's sound 1
    Compile();
    const int before = state.Sounds[3].Level;
    ASSERT_NE(before, 100);
    block.Add(100, 0xB0, 0x07, 0x7F);
    std::vector<int> levels;
    Run([&](int) { levels.push_back(state.Sounds[3].Level); });
    for (int i = 0; i < kBlock; ++i) {
        // The poll for frame 99 must still see the old level and the poll for frame 100 the new
        // one: 127 * 100 / 127 = 100.
        ASSERT_EQ(levels[i], i < 100 ? before : 100) << "frame " << i;
    }
    editor.Deliver();
    // Parameter numbers are 0 to 5 for the globals, then 6 + 11 * row + field, so the first field
    // of row 0 is 6.
    EXPECT_EQ(editor.automated, std::vector<int>{6});
}

TEST_F(MidiAutomation, OnlyControlChangesAndPitchBendOnTheChosenChannelAreQueued)
{
    state.MIDIMap.GlobalControl[1] = 8;
    state.MIDIMap.GlobalControl[2] = 0;
    Compile();
    block.Add(0, 0xB1, 0x07, 0x7F);  // channel 2
    block.Add(0, 0xE1, 0x7F, 0x7F);
    block.Add(0, 0x90, 0x07, 0x7F);  // notes and other channel messages
    block.Add(0, 0x80, 0x07, 0x7F);
    block.Add(0, 0xA0, 0x07, 0x7F);
    block.Add(0, 0xC0, 0x07, 0x00);
    block.Add(0, 0xD0, 0x07, 0x00);
    block.Add(0, 0xF0, 0x07, 0x7F);
    block.AddOfType(kVstSysExType, 0);
    block.AddNull();
    // The right channel and kind, but control change 8 would need a control value of 9, which no
    // entry has.
    block.Add(0, 0xB0, 0x08, 0x7F);  // a controller that drives nothing
    block.Add(3, 0xB0, 0x07, 0x00);
    block.Add(4, 0xE0, 0x00, 0x00);
    Run();
    // Only the last two events qualify. Both carry 0, while the refused control changes and bends
    // carry 127, so a wrongly queued one would also show up in this count.
    EXPECT_EQ(compiled.NumEvents, 2);
    EXPECT_EQ(state.DryWet, 0.0f);
    EXPECT_EQ(state.OutLevel, 0.0f);
    editor.Deliver();
    EXPECT_EQ(editor.automated, (std::vector<int>{1, 2}));
}

TEST_F(MidiAutomation, ChannelOffQueuesNothing)
{
    state.MIDIMap.GlobalControl[1] = 8;
    state.MIDIMap.Channel = -1;
    Compile();
    // Tries control change on all sixteen channels, 0xB0 to 0xBF, so that -1 cannot pass for a
    // channel number. A queued event would pull DryWet from its default 0.5 to 0.
    for (int status = 0xB0; status <= 0xBF; ++status) {
        block.Add(0, static_cast<uint8_t>(status), 0x07, 0x00);
    }
    Run();
    EXPECT_EQ(compiled.NumEvents, 0);
    EXPECT_EQ(state.DryWet, 0.5f);
}

TEST_F(MidiAutomation, MalformedEventListsAreIgnored)
{
    state.MIDIMap.GlobalControl[1] = 8;
    Compile();
    block.Add(0, 0xB0, 0x07, 0x7F);
    EXPECT_EQ(plugin->processEvents(block.Events()), 1);
    EXPECT_EQ(compiled.NumEvents, 1);
    EXPECT_EQ(plugin->processEvents(nullptr), 1);  // empties the queue all the same
    EXPECT_EQ(compiled.NumEvents, 0);

    VstEvents* events = block.Events();
    // Events() rewrites the header on each call, so the bad count is set on the returned pointer
    // and that same pointer is passed on.
    events->numEvents = -5;
    EXPECT_EQ(plugin->processEvents(events), 1);
    EXPECT_EQ(compiled.NumEvents, 0);
    Poll();
    // The event carried 127, which would have set DryWet to 1.0; 0.5 shows that neither rejected
    // list left something to apply.
    EXPECT_EQ(state.DryWet, 0.5f);
}

// One mapped parameter per case: the event, and the field value MIDI's own scaling gives.
struct WriteCase {
    int param;
    uint8_t status, data1, data2;
    // Reads the driven field as a double, so that float and integer fields fit in one table.
    double (*field)(const ExternalStateData_v2&);
    double expected;
};

class MidiWrites : public MidiAutomation, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(MidiWrites, FollowTheMidiScaling)
{
    const WriteCase& c = GetParam();
    // Works out the control value that the event will match. Data byte 1 is masked to seven bits
    // as the plugin must do: 0x81 becomes 1, hence control value 2.
    const int controller = (c.status & 0xF0) == 0xE0 ? 0 : (c.data1 & 0x7F) + 1;
    if (c.param < 6) {
        state.MIDIMap.GlobalControl[c.param] = controller;
    } else {
        // Undoes the parameter numbering: 49 - 6 = 43 gives row 3, field 10, and 17 - 6 = 11 gives
        // row 1, field 0.
        state.MIDIMap.SoundControl[(c.param - 6) / 11][(c.param - 6) % 11] = controller;
    }
    Compile();
    // Start every field away from the value expected, so that each case proves a write.
    state.CurrentPattern = 3;
    state.getPattern().ShuffleType = 7;
    // None of the Pan cases expects 55; they expect 0, 100 or -100. Likewise pattern 3 and shuffle
    // type 7 are no case's expected value.
    state.Sounds[3].Pan = 55;
    block.Add(0, c.status, c.data1, c.data2);
    // One poll is enough, since the event sits at frame 0.
    Run({}, 1);
    EXPECT_DOUBLE_EQ(c.field(state), c.expected);
    editor.Deliver();
    EXPECT_EQ(editor.automated, std::vector<int>{c.param});
}

double InLevel(const ExternalStateData_v2& s) { return s.InLevel; }
double DryWet(const ExternalStateData_v2& s) { return s.DryWet; }
double OutLevel(const ExternalStateData_v2& s) { return s.OutLevel; }
double ShuffleType(const ExternalStateData_v2& s) { return s.getPattern().ShuffleType; }
double ShuffleAmount(const ExternalStateData_v2& s) { return s.getPattern().ShuffleAmount; }
double Pattern(const ExternalStateData_v2& s) { return s.CurrentPattern; }
// The member pointer is a template argument, so each field yields a plain function that fits
// WriteCase::field without a capture.
template <int Record, int32_t SoundData_v2::*Member>
double Field(const ExternalStateData_v2& s)
{
    return s.Sounds[Record].*Member;
}

// Most integer fields truncate: Compress at 64 is 99 * 64 / 127 = 49.9, giving 49. Pan truncates
// toward zero, so 63 and 64 (-0.8 and 0.8) both land on 0. Pitch rounds instead: 119 * 64 / 127 =
// 59.97 gives 60. Length at 64 fits a squared scale, 4000 * (64 / 127)^2 = 1015.7, giving 1015.
// The OutLevel expectation is computed in float before widening, because the comparison is made at
// double precision.
INSTANTIATE_TEST_SUITE_P(
    Table, MidiWrites,
    ::testing::Values(
        WriteCase{0, 0xB0, 1, 127, InLevel, 2.0}, WriteCase{1, 0xB0, 1, 0, DryWet, 0.0},
        WriteCase{2, 0xB0, 1, 64, OutLevel, double(2.0f * (64 / 127.0f))},
        WriteCase{3, 0xB0, 1, 66, ShuffleType, 0}, WriteCase{3, 0xB0, 1, 67, ShuffleType, 1},
        WriteCase{4, 0xB0, 1, 127, ShuffleAmount, 1.0}, WriteCase{5, 0xB0, 1, 127, Pattern, 31},
        WriteCase{5, 0xB0, 1, 64, Pattern, 15}, WriteCase{5, 0xB0, 1, 0, Pattern, 0},
        WriteCase{6, 0xB0, 1, 127, Field<3, &SoundData_v2::Level>, 100},
        WriteCase{7, 0xE0, 0x00, 0x40, Field<3, &SoundData_v2::Pan>, 0},
        WriteCase{7, 0xE0, 0x7F, 0x7F, Field<3, &SoundData_v2::Pan>, 100},
        WriteCase{7, 0xE0, 0x00, 0x00, Field<3, &SoundData_v2::Pan>, -100},
        WriteCase{7, 0xB0, 1, 63, Field<3, &SoundData_v2::Pan>, 0},
        WriteCase{7, 0xB0, 1, 64, Field<3, &SoundData_v2::Pan>, 0},
        WriteCase{8, 0xB0, 1, 127, Field<3, &SoundData_v2::PanEnvAmount>, 100},
        WriteCase{9, 0xB0, 1, 64, Field<3, &SoundData_v2::Pitch>, 60},  // rounded; the host path gives 59
        WriteCase{9, 0xB0, 1, 127, Field<3, &SoundData_v2::Pitch>, 119},
        WriteCase{10, 0xB0, 1, 127, Field<3, &SoundData_v2::PitchEnvAmount>, 48},
        WriteCase{11, 0xB0, 1, 127, Field<3, &SoundData_v2::Filter>, 100},
        WriteCase{12, 0xB0, 1, 64, Field<3, &SoundData_v2::Length>, 1015},
        WriteCase{12, 0xB0, 1, 127, Field<3, &SoundData_v2::Length>, 4000},
        WriteCase{13, 0xB0, 1, 127, Field<3, &SoundData_v2::OscLevel>, 100},
        WriteCase{14, 0xB0, 1, 127, Field<3, &SoundData_v2::FeedBack>, 99},
        WriteCase{15, 0xB0, 1, 127, Field<3, &SoundData_v2::Comb>, 99},
        WriteCase{16, 0xB0, 1, 127, Field<3, &SoundData_v2::Compress>, 99},
        WriteCase{17, 0xB0, 1, 0, Field<2, &SoundData_v2::Level>, 0},
        WriteCase{49, 0xB0, 1, 64, Field<0, &SoundData_v2::Compress>, 49},
        // Data bytes carry seven bits: a set top bit can push no value past its range.
        WriteCase{5, 0xB0, 1, 0xFF, Pattern, 31}, WriteCase{6, 0xB0, 0x81, 0xFF, Field<3, &SoundData_v2::Level>, 100},
        WriteCase{9, 0xE0, 0xFF, 0xFF, Field<3, &SoundData_v2::Pitch>, 119}));

TEST_F(MidiAutomation, OneControllerMovesItsParametersInCompileOrder)
{
    // Entry 2 is assigned before entry 0 on purpose: the expected order 0, 2 comes from the map's
    // layout, not from the order of assignment.
    state.MIDIMap.GlobalControl[2] = 8;
    state.MIDIMap.GlobalControl[0] = 8;
    Compile();
    block.Add(0, 0xB0, 0x07, 0x00);
    Run();
    EXPECT_EQ(state.InLevel, 0.0f);
    EXPECT_EQ(state.OutLevel, 0.0f);
    editor.Deliver();
    EXPECT_EQ(editor.automated, (std::vector<int>{0, 2}));
}

TEST_F(MidiAutomation, ABlockKeepsItsFirstTwoHundredMappedEvents)
{
    state.MIDIMap.SoundControl[0][LEVEL] = 8;
    Compile();
    for (int i = 0; i < 250; ++i) {
        block.Add(0, 0xB0, 0x08, 0x7F);  // unmapped: never counts against the queue
        block.Add(i, 0xB0, 0x07, static_cast<uint8_t>(i < 200 ? i % 100 : 127));
    }
    Run();
    EXPECT_EQ(compiled.NumEvents, 200);
    EXPECT_EQ(compiled.CurrentMidiEvent, 200);
    // The last event kept is number 199, with data 199 % 100 = 99, so the level is 9900 / 127 =
    // 77. Had one of the fifty later events got in, its 127 would have made it 100.
    EXPECT_EQ(state.Sounds[3].Level, 99 * 100 / 127);
}

TEST_F(MidiAutomation, QueueOrderWinsOverTimeOrder)
{
    state.MIDIMap.GlobalControl[1] = 8;
    Compile();
    block.Add(10, 0xB0, 0x07, 0x7F);
    block.Add(5, 0xB0, 0x07, 0x00);
    std::vector<int> applied;
    Run([&](int) { applied.push_back(compiled.CurrentMidiEvent); });
    EXPECT_EQ(applied[9], 0);
    // The event for frame 5 waits behind the one for frame 10, as polling stops at the first event
    // not yet due. Both are applied in the poll for frame 10, taking the position from 0 to 2, and
    // the later one in the queue decides the value.
    EXPECT_EQ(applied[10], 2);
    EXPECT_EQ(state.DryWet, 0.0f);
}

TEST_F(MidiAutomation, EventsBeyondTheBlockWaitAndTheNextBlockDropsThem)
{
    state.MIDIMap.GlobalControl[1] = 8;
    Compile();
    block.Add(600, 0xB0, 0x07, 0x00);
    Run();
    EXPECT_EQ(state.DryWet, 0.5f);
    EXPECT_EQ(compiled.CurrentMidiEvent, 0);
    // 601 polls are frames 0 to 600, just enough to include the waiting event.
    Poll({}, 601);  // a longer block without a processEvents call reaches it
    EXPECT_EQ(state.DryWet, 0.0f);

    state.DryWet = 0.5f;
    Run();  // the same event again, then an empty list
    block.Clear();
    // Runs well past frame 600, so an event left over from the previous block would set DryWet to
    // 0 here.
    Run({}, 1024);
    EXPECT_EQ(state.DryWet, 0.5f);
}

TEST_F(MidiAutomation, ARecompileDropsTheBlocksEvents)
{
    state.MIDIMap.GlobalControl[1] = 8;
    Compile();
    block.Add(0, 0xB0, 0x07, 0x00);
    EXPECT_EQ(plugin->processEvents(block.Events()), 1);
    Compile();
    Poll();
    EXPECT_EQ(state.DryWet, 0.5f);
}

TEST_F(MidiAutomation, ShuffleAndPatternRebuildTheLookupForTheCurrentPattern)
{
    const float* lookup = plugin->GetEngine().GetInternalState()->ShuffleLookup;
    // Control change 0 drives the shuffle type, 1 the shuffle amount and 2 the pattern.
    state.MIDIMap.GlobalControl[3] = 1;
    state.MIDIMap.GlobalControl[4] = 2;
    state.MIDIMap.GlobalControl[5] = 3;
    Compile();
    PatternData_v2& ninth = state.Patterns[9];
    // Written straight into the pattern while another one is current, so the lookup can only pick
    // these values up when the pattern change rebuilds it.
    ninth.ShuffleType = 1;
    ninth.ShuffleAmount = 1.0f;

    block.Add(0, 0xB0, 2, 37);  // trunc(31 * 37 / 127) = 9
    Run({}, 1);
    ASSERT_EQ(state.CurrentPattern, 9);
    EXPECT_FLOAT_EQ(lookup[1], 1.5f);

    block.Clear();
    block.Add(0, 0xB0, 0, 0);  // shuffle by beat
    Run({}, 1);
    EXPECT_EQ(ninth.ShuffleType, 0);
    EXPECT_FLOAT_EQ(lookup[1], 2.5f);

    block.Clear();
    block.Add(0, 0xB0, 1, 0);  // no shuffle
    Run({}, 1);
    EXPECT_EQ(ninth.ShuffleAmount, 0.0f);
    EXPECT_FLOAT_EQ(lookup[1], 1.0f);
    EXPECT_EQ(state.Patterns[0].ShuffleAmount, 0.0f);
}

TEST_F(MidiAutomation, ShuffleTypeParameterKeepsWhatTheHostSet)
{
    plugin->setParameter(3, 0.3f);
    state.MIDIMap.GlobalControl[3] = 8;
    Compile();
    block.Add(0, 0xB0, 0x07, 0x7F);
    Run({}, 1);
    EXPECT_EQ(state.getPattern().ShuffleType, 1);
    // The MIDI write changes the type in the pattern but not the value the host reads back, which
    // stays at 0.3 instead of jumping to 1.0.
    EXPECT_FLOAT_EQ(plugin->getParameter(3), 0.3f);
}

TEST_F(MidiAutomation, WithoutAnEditorNothingIsNotified)
{
    editor.Detach();
    state.MIDIMap.GlobalControl[1] = 8;
    Compile();
    block.Add(0, 0xB0, 0x07, 0x00);
    Run();
    // The parameter still moves without an editor; only the notification is missing.
    EXPECT_EQ(state.DryWet, 0.0f);
    editor.Deliver();
    EXPECT_TRUE(editor.automated.empty());
}

}  // namespace
