/*
 * Checks how an external MIDI map is compiled into the lookup used while playing, and how that
 * lookup queues events. CompileInternalMap walks the globals and then the sound rows, and lists
 * under each controller the parameters it drives, 20 at most. ParamCount holds the number per
 * controller and ParamList is indexed by slot first, then controller. The same object also holds
 * the event queue, which a compile empties.
 */
#include <gtest/gtest.h>

#include <memory>

#include "state/internal_midi_map.h"
#include "state/midi_map.h"

namespace {

// The compiled map is large (about 17 kB); keep it off the stack.
std::unique_ptr<InternalMIDIMap> Compile(const ExternalMIDIMap_v2& map)
{
    // Made afresh on each call, so no counts or events carry over from an earlier compile.
    auto compiled = std::make_unique<InternalMIDIMap>();
    map.CompileInternalMap(compiled.get());
    return compiled;
}

TEST(MidiMap, DefaultMapListensToNothingAndCompilesEmpty)
{
    const ExternalMIDIMap_v2 map;
    EXPECT_FALSE(map.Changed);
    EXPECT_EQ(map.Channel, -1);
    for (int32_t control : map.GlobalControl) {
        EXPECT_EQ(control, -1);
    }
    for (const auto& row : map.SoundControl) {
        for (int32_t control : row) {
            EXPECT_EQ(control, -1);
        }
    }
    const auto compiled = Compile(map);
    for (int32_t count : compiled->ParamCount) {
        EXPECT_EQ(count, 0);
    }
}

// All 50 entries, 6 globals and 4 rows of 11, ask for the same controller, and the 30 that come
// after the first 20 are dropped.
TEST(MidiMap, OneControllerDrivesAtMostTwentyParametersInCompileOrder)
{
    ExternalMIDIMap_v2 map;
    for (int32_t& control : map.GlobalControl) {
        control = 8;  // control change 7
    }
    for (auto& row : map.SoundControl) {
        for (int32_t& control : row) {
            control = 8;
        }
    }
    const auto compiled = Compile(map);
    ASSERT_EQ(compiled->ParamCount[8], 20);
    // The six globals, the eleven fields of row 0, the first three of row 1.
    for (int slot = 0; slot < 20; ++slot) {
        // Slot and parameter number agree here only because no entry is skipped: 0 to 5 are the
        // globals, 6 to 16 row 0, and 17 to 19 the start of row 1.
        EXPECT_EQ(compiled->ParamList[slot][8], slot);
    }
    for (int controller = 0; controller < kNumControllers; ++controller) {
        if (controller != 8) {
            // Entries over the limit must not spill into the lists of other controllers.
            EXPECT_EQ(compiled->ParamCount[controller], 0);
        }
    }
}

TEST(MidiMap, CompileOrderIsGlobalsThenRowsThenFields)
{
    ExternalMIDIMap_v2 map;
    // Entries are set in mixed order on purpose, as only their place in the map may decide the
    // slots. A sound entry's parameter number is 6 + 11 * row + field, so row 3, field 10 is 6 +
    // 33 + 10 = 49.
    map.SoundControl[3][10] = 1;
    map.SoundControl[0][4] = 1;
    map.GlobalControl[5] = 1;
    map.SoundControl[2][0] = 0;  // pitch bend
    map.GlobalControl[0] = 128;  // control change 127
    const auto compiled = Compile(map);
    ASSERT_EQ(compiled->ParamCount[1], 3);
    EXPECT_EQ(compiled->ParamList[0][1], 5);
    EXPECT_EQ(compiled->ParamList[1][1], 6 + 4);
    EXPECT_EQ(compiled->ParamList[2][1], 6 + 33 + 10);
    ASSERT_EQ(compiled->ParamCount[0], 1);
    EXPECT_EQ(compiled->ParamList[0][0], 6 + 22);
    ASSERT_EQ(compiled->ParamCount[128], 1);
    EXPECT_EQ(compiled->ParamList[0][128], 0);
}

TEST(MidiMap, ControllerNumbersOutsideTheTableDriveNothing)
{
    InternalMIDIMap compiled;
    // Valid control values are 0 to 128, so 129 is the first one past the table and -1 is the
    // usual unassigned value.
    for (int control : {-1, -2, 129, 1000, INT32_MIN, INT32_MAX}) {
        compiled.Map(3, control);
    }
    for (int32_t count : compiled.ParamCount) {
        EXPECT_EQ(count, 0);
    }
    for (int i = 0; i < 25; ++i) {
        compiled.Map(i, 42);
    }
    EXPECT_EQ(compiled.ParamCount[42], 20);
    // Of parameters 0 to 24 the first twenty are kept; the last slot holds 19 and is not
    // overwritten by the later five.
    EXPECT_EQ(compiled.ParamList[19][42], 19);
}

TEST(MidiMap, CompilingEmptiesTheEventQueue)
{
    ExternalMIDIMap_v2 map;
    map.GlobalControl[1] = 8;
    InternalMIDIMap compiled;
    map.CompileInternalMap(&compiled);
    const MidiEvent event{0, {0xB0, 7, 64}};
    EXPECT_TRUE(compiled.QueueEvent(event));
    EXPECT_EQ(compiled.NumEvents, 1);
    // Acts as if the event had been applied, to show that compiling clears the number of events
    // but not the position.
    compiled.CurrentMidiEvent = 1;
    map.CompileInternalMap(&compiled);
    EXPECT_EQ(compiled.NumEvents, 0);
    EXPECT_EQ(compiled.CurrentMidiEvent, 1);  // left for the next processEvents to reset
    // Still 1 after the second compile: the lists are rebuilt from nothing, not added to.
    EXPECT_EQ(compiled.ParamCount[8], 1);
}

TEST(MidiMap, QueueHoldsTwoHundredEventsAndSaysWhenItIsFull)
{
    InternalMIDIMap compiled;
    MidiEvent event{0, {0xB0, 7, 0}};
    // Queues 199 events, frames 0 to 198, leaving room for exactly one more.
    for (int i = 0; i < kMaxQueuedEvents - 1; ++i) {
        event.frame = i;
        ASSERT_TRUE(compiled.QueueEvent(event)) << i;
    }
    event.frame = 199;
    // False means that the queue is now full, not that the event was refused: this 200th event is
    // stored, as the checks below show. Only the next call drops its event.
    EXPECT_FALSE(compiled.QueueEvent(event));
    EXPECT_EQ(compiled.NumEvents, 200);
    EXPECT_EQ(compiled.Events[199].frame, 199);
    EXPECT_FALSE(compiled.QueueEvent(event));
    EXPECT_EQ(compiled.NumEvents, 200);
}

// Old sound rows have 9 fields against 11 now. The copy must go row by row, because the longer
// rows put the same field at another offset.
TEST(MidiMap, LegacyMapTakesItsEntriesAndLeavesTheNewOnesUnassigned)
{
    ExternalMIDIMap_v1 legacy{};
    legacy.Changed = true;
    legacy.Channel = 9;
    legacy.GlobalControl[0] = 5;
    legacy.GlobalControl[1] = -1;
    legacy.GlobalControl[2] = 9;
    for (int k = 0; k < 4; ++k) {
        for (int f = 0; f < 9; ++f) {
            // Each row gets its own run of values, so a copy using the wrong row length would be
            // noticed.
            legacy.SoundControl[k][f] = 10 * k + f;
        }
    }
    legacy.SoundControl[0][8] = 20;
    const ExternalMIDIMap_v2 map(legacy);
    EXPECT_TRUE(map.Changed);
    EXPECT_EQ(map.Channel, 9);
    // The first three globals come from the old map; the last three must be -1, since 0 would
    // assign them to pitch bend.
    const int32_t globals[] = {5, -1, 9, -1, -1, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(map.GlobalControl[i], globals[i]) << i;
    }
    EXPECT_EQ(map.SoundControl[0][8], 20);
    for (int k = 0; k < 4; ++k) {
        for (int f = 0; f < 9; ++f) {
            if (k != 0 || f != 8) {
                EXPECT_EQ(map.SoundControl[k][f], 10 * k + f);
            }
        }
        EXPECT_EQ(map.SoundControl[k][9], -1);
        EXPECT_EQ(map.SoundControl[k][10], -1);
    }
}

}  // namespace
