#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/engine_harness.h"

namespace {

constexpr int32_t kTimeFlags = kVstPpqPosValid | kVstTempoValid;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const char* const kSyncError = "Host syncronisation is not supported\nby this host application!";

// 16384 Hz and a 240 BPM host: a beat is 4096 samples, a step of a 4-step beat 1024.
class HostSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = std::make_unique<EngineHarness>(16384.0f);
        editor.Attach(engine->plugin->GetEngine());
        engine->State().Sequencer.HostSync = true;
        engine->Shape(4, 4);
        engine->time.flags = kTimeFlags;
        engine->time.tempo = 240.0;
    }
    void TearDown() override { editor.Detach(); }

    RecordingEditor editor;
    std::unique_ptr<EngineHarness> engine;
};

}  // namespace

TEST_F(HostSync, PositionAndTempoFollowTheHost)
{
    engine->time.ppqPos = 5.5;  // bar 2, beat 1.5: step 6 of the pattern
    engine->Run(1);
    EXPECT_EQ(engine->State().Sequencer.BPM, 240.0f);
    editor.Deliver();
    EXPECT_EQ(editor.tempoChanges, 1);
    EXPECT_DOUBLE_EQ(engine->Voices().Position, 6.0 + 1.0 / 1024);
    engine->time.ppqPos = 2.0;
    engine->Run(1);
    EXPECT_DOUBLE_EQ(engine->Voices().Position, 8.0 + 1.0 / 1024);
    editor.Deliver();
    EXPECT_EQ(editor.tempoChanges, 1);
    EXPECT_EQ(engine->timeRequests, 2);
    EXPECT_TRUE(engine->State().Sequencer.HostSync);
    editor.Deliver();
    EXPECT_TRUE(editor.postedErrors.empty());
}

TEST_F(HostSync, TempoIsLimitedAndANumberIsRequired)
{
    const struct {
        double host;
        float used;
    } cases[] = {{300, 250}, {20, 30}, {0, 30}, {-5, 30}, {10000, 250}, {1e300, 250}, {kNaN, 250}, {97.5, 97.5f}};
    for (const auto& c : cases) {
        engine->time.tempo = c.host;
        engine->Run(1);
        EXPECT_EQ(engine->State().Sequencer.BPM, c.used) << c.host;
    }
}

TEST_F(HostSync, AnUnusablePositionLetsTheClockRunOn)
{
    engine->time.ppqPos = 1.0;
    engine->Run(1);
    for (double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
        const double before = engine->Voices().Position;
        engine->time.ppqPos = bad;
        engine->Run(64);
        EXPECT_DOUBLE_EQ(engine->Voices().Position, before + 64.0 / 1024);
    }
}

TEST_F(HostSync, PreRollStaysOnTheBeatGrid)
{
    // One beat before zero: the last beat of the pattern, then step 0 exactly at zero.
    engine->State().getPattern().Steps[0][0] = true;
    engine->State().getPattern().Steps[0][13] = true;
    engine->State().getPattern().Steps[0][15] = true;
    engine->Sound(0).Length = 100;
    std::vector<int> onsets;
    const InternalSoundData& voice = engine->Voices().Sounds[0];
    for (int i = 0; i < 2 * 4096; ++i) {
        engine->time.ppqPos = -1.0 + i / 4096.0;
        engine->Run(1);
        if (voice.Remaining == voice.NoteLength - 1) {
            onsets.push_back(i);
        }
    }
    // Frame 0 seats the clock on step 12, which has no note; then the grid.
    const std::vector<int> expected = {1024, 3072, 4096};
    EXPECT_EQ(onsets, expected);
}

TEST_F(HostSync, LostSyncSwitchesOffOnceWithOneError)
{
    for (bool givesTime : {false, true}) {
        editor.Deliver();
        editor.tempoChanges = editor.hostSyncChanges = 0;
        editor.postedErrors.clear();
        engine->State().Sequencer.HostSync = true;
        engine->State().Sequencer.BPM = 133.0f;
        engine->givesTime = givesTime;
        engine->time.flags = kVstTransportPlaying | kVstBarsValid;  // none of the three asked for
        const int requests = engine->timeRequests;
        engine->Run(512);
        EXPECT_FALSE(engine->State().Sequencer.HostSync);
        editor.Deliver();
        EXPECT_EQ(editor.hostSyncChanges, 1);
        ASSERT_EQ(editor.postedErrors.size(), 1u);
        EXPECT_EQ(editor.postedErrors[0], kSyncError);
        engine->Run(512);
        engine->Run(512);
        EXPECT_EQ(engine->timeRequests, requests + 1);
        editor.Deliver();
        EXPECT_EQ(editor.hostSyncChanges, 1);
        EXPECT_EQ(editor.postedErrors.size(), 1u);
        EXPECT_EQ(engine->State().Sequencer.BPM, 133.0f);
    }
}

TEST_F(HostSync, WithoutAnEditorSyncStillSwitchesOff)
{
    editor.Detach();
    engine->givesTime = false;
    engine->Run(64);
    EXPECT_FALSE(engine->State().Sequencer.HostSync);
}

TEST_F(HostSync, OffMeansTheHostIsNotAsked)
{
    engine->State().Sequencer.HostSync = false;
    engine->Run(512);
    engine->Run(512);
    EXPECT_EQ(engine->timeRequests, 0);
    EXPECT_EQ(engine->State().Sequencer.BPM, 120.0f);
}

TEST_F(HostSync, AStoppedTransportPlaysNoStepAndLetsNotesFinish)
{
    PatternData_v2& pattern = engine->State().getPattern();
    for (bool& step : pattern.Steps[0]) {
        step = true;  // a short note on every step
    }
    pattern.Steps[1][0] = true;  // and one long note from the downbeat
    engine->Sound(0).Length = 100;
    engine->Sound(1).Length = 4000;
    const InternalSoundData& shortNote = engine->Voices().Sounds[0];
    const InternalSoundData& longNote = engine->Voices().Sounds[1];
    engine->time.flags = kTimeFlags | kVstTransportPlaying;
    engine->Run(512);
    ASSERT_EQ(longNote.Remaining, longNote.NoteLength - 512);

    // Stopped an eighth of a beat in, for longer than a step: the long note runs on, nothing starts.
    engine->time.flags = kTimeFlags;
    engine->time.ppqPos = 0.125;
    for (int block = 0; block < 8; ++block) {
        engine->Run(512);
        EXPECT_EQ(shortNote.Remaining, 0) << "block " << block;
    }
    EXPECT_EQ(longNote.Remaining, longNote.NoteLength - 9 * 512);

    // Located, still stopped, to the start of step 2: nothing plays there until the transport starts.
    engine->time.ppqPos = 0.5;
    engine->Run(100);
    EXPECT_EQ(shortNote.Remaining, 0);
    engine->Run(512);
    EXPECT_EQ(shortNote.Remaining, 0);
    // Started there: step 2 plays at the first sample, and the long note is not retriggered.
    engine->time.flags = kTimeFlags | kVstTransportPlaying;
    engine->Run(1);
    EXPECT_EQ(shortNote.TriggerStep, 2);
    EXPECT_EQ(shortNote.Remaining, shortNote.NoteLength - 1);
    EXPECT_EQ(longNote.Remaining, longNote.NoteLength - 10 * 512 - 100 - 1);
}

TEST_F(HostSync, AHostWithoutThePlayingFlagPlaysOnceItIsHeardMoving)
{
    // The harness's host moves its position but never says it plays.
    engine->State().getPattern().Steps[0][0] = true;
    engine->State().getPattern().Steps[0][1] = true;
    engine->Sound(0).Length = 100;
    const InternalSoundData& voice = engine->Voices().Sounds[0];
    // Its first block cannot be told from a stopped transport; then it is heard moving and plays.
    engine->Run(512);
    EXPECT_EQ(voice.Remaining, 0);
    engine->time.ppqPos = 512.0 / 4096;
    engine->Run(600, 600);  // step 1 starts at its frame 512
    EXPECT_EQ(voice.TriggerStep, 1);
    EXPECT_EQ(voice.Remaining, voice.NoteLength - 88);
    // From then on the first block after a resume plays its downbeat.
    engine->plugin->suspend();
    engine->time.ppqPos = 0.0;
    engine->Run(1);
    EXPECT_EQ(voice.TriggerStep, 0);
    EXPECT_EQ(voice.Remaining, voice.NoteLength - 1);
}
