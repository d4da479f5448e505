// Time positions as the engine's transport record: beats of any unit as quarter notes, the
// clock moved on with the samples between positions, stops and locates reported once.
#include <lv2/atom/util.h>

#include <limits>

#include "host/lv2_event_buffer.h"
#include "lv2/lv2_transport.h"
#include "tests/lv2/lv2_instance.h"

namespace {

using lv2test::PlayingAt;

// Feeds time positions to an Lv2Transport as atom events and checks the record it gives back. Read
// delivers a position, Advance lets samples pass, and BlockDone ends the block and with it the
// report of a change. The transport keeps its clock between these calls, so their order within a
// test matters.
class Lv2TransportTest : public ::testing::Test {
protected:
    void Read(const Lv2Position& position)
    {
        buffer.Clear();
        ASSERT_TRUE(buffer.AddPosition(0, position));
        LV2_ATOM_SEQUENCE_FOREACH (buffer.Sequence(), event) {
            ASSERT_TRUE(transport.IsPosition(event->body));
            transport.Read(reinterpret_cast<const LV2_Atom_Object&>(event->body));
        }
    }
    // Call it only after a Read: Current is null before the first position, and the expectation
    // does not stop the dereference.
    const Transport& Now()
    {
        EXPECT_TRUE(transport.Current());
        return *transport.Current();
    }

    Lv2UridMap urids;
    Lv2EventBuffer buffer{urids, 4096};
    Lv2Transport transport{&urids.map};
};

TEST_F(Lv2TransportTest, NoTransportUntilThePositionArrives)
{
    EXPECT_EQ(transport.Current(), nullptr);
    transport.Advance(512, 44100.0);
    EXPECT_EQ(transport.Current(), nullptr);
    Read(PlayingAt(0.0));
    EXPECT_NE(transport.Current(), nullptr);
}

TEST_F(Lv2TransportTest, PositionsBecomeQuarterNotes)
{
    struct Case {
        const char* what;
        Lv2Position position;
        double quarters, barStart, tempo;
        int32_t beatsPerBar, beatUnit;
    };
    Lv2Position eighths = PlayingAt(0.0, 180.0f);
    // Beats are eighths here: 13 * 4/8 = 6.5 quarters, the bar starts at 2 * 6 = 12 eighths or 6.0
    // quarters, and 180 eighths a minute are 90 quarters.
    eighths.beat = 13.0;  // bar 2 of 6/8, beat 1
    eighths.bar = 2;
    eighths.barBeat = 1.0f;
    eighths.beatsPerBar = 6.0f;
    eighths.beatUnit = 8;
    Lv2Position barOnly = PlayingAt(9.5);
    // Without the beat the position comes from the bar: 2 * 4 + 1.5 = 9.5.
    barOnly.hasBeat = false;
    const Case cases[] = {
        {"4/4 by beat", PlayingAt(9.5, 133.0f), 9.5, 8.0, 133.0, 4, 4},
        {"6/8 by beat", eighths, 6.5, 6.0, 90.0, 6, 8},
        {"bar and beat in bar only", barOnly, 9.5, 8.0, 120.0, 4, 4},
    };
    for (const Case& c : cases) {
        Lv2Transport fresh(&urids.map);
        // A new transport for each case, so no earlier value can fill a gap and the first position
        // counts as a change.
        transport = fresh;
        Read(c.position);
        const Transport& t = Now();
        EXPECT_DOUBLE_EQ(t.position, c.quarters) << c.what;
        EXPECT_DOUBLE_EQ(t.barStart, c.barStart) << c.what;
        EXPECT_DOUBLE_EQ(t.tempo, c.tempo) << c.what;
        EXPECT_EQ(t.beatsPerBar, c.beatsPerBar) << c.what;
        EXPECT_EQ(t.beatUnit, c.beatUnit) << c.what;
        EXPECT_EQ(t.valid, Transport::kTempo | Transport::kPosition | Transport::kBarStart | Transport::kTimeSignature)
            << c.what;
        EXPECT_TRUE(t.playing && t.changed) << c.what;
    }
}

TEST_F(Lv2TransportTest, TheClockMovesWithTheSamplesWhilePlaying)
{
    Read(PlayingAt(3.0, 120.0f));
    transport.BlockDone();
    transport.Advance(44100, 44100.0);  // one second at 120: two beats
    EXPECT_DOUBLE_EQ(Now().position, 5.0);
    // The clock ran from 3.0 past the bar line at 4.0, so the bar start follows without a new
    // position.
    EXPECT_DOUBLE_EQ(Now().barStart, 4.0);
    EXPECT_FALSE(Now().changed);
    // The host's next position where the clock already is: no locate.
    Read(PlayingAt(5.0, 120.0f));
    EXPECT_FALSE(Now().changed);
    transport.BlockDone();
    // A jump is a locate, reported for one block.
    Read(PlayingAt(17.0, 120.0f));
    EXPECT_TRUE(Now().changed);
    transport.BlockDone();
    EXPECT_FALSE(Now().changed);
}

TEST_F(Lv2TransportTest, SpeedZeroIsAStoppedTransportThatStaysPut)
{
    Read(PlayingAt(2.0));
    // Clears the change reported for the first position. The next one has the same beat, so only
    // the stop can raise it again.
    transport.BlockDone();
    Lv2Position stopped = PlayingAt(2.0);
    stopped.speed = 0.0;
    Read(stopped);
    EXPECT_FALSE(Now().playing);
    EXPECT_TRUE(Now().changed);
    transport.Advance(44100, 44100.0);
    EXPECT_DOUBLE_EQ(Now().position, 2.0);
}

TEST_F(Lv2TransportTest, FieldsThatAreNotNumbersKeepWhatWasThere)
{
    Read(PlayingAt(2.0, 100.0f));
    Lv2Position broken = PlayingAt(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<float>::infinity());
    broken.beatUnit = 0;
    // Leaves bar and beat in bar as the only source of a position, and the latter is not a number
    // either, so 2.0 must survive from the first Read.
    broken.hasBeat = false;
    broken.barBeat = std::numeric_limits<float>::quiet_NaN();
    Read(broken);
    EXPECT_DOUBLE_EQ(Now().position, 2.0);
    EXPECT_DOUBLE_EQ(Now().tempo, 100.0);
    EXPECT_EQ(Now().beatUnit, 4);
}

}  // namespace
