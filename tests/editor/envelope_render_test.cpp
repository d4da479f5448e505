// An envelope edited with the mouse in the sound edit pane shapes the note the engine then plays.
#include "editor/envelope.h"

#include "gui/bitmap.h"
#include "gui/frame.h"
#include "gui/offscreen/offscreen_window.h"
#include "tests/editor/fake_owner.h"
#include "vst/base_dll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kSound = 2;

// The RMS of a breakpoint envelope over a span of the note.
double EnvelopeRms(const EnvelopeData& e, double from, double to)
{
    constexpr int kSteps = 200;
    double sum = 0;
    for (int k = 0; k < kSteps; ++k) {
        const double t = from + (to - from) * (k + 0.5) / kSteps;
        int i = 0;
        while (i < e.NumPoints - 2 && t > e.X[i + 1]) {
            ++i;
        }
        const double span = std::max(1e-6, double(e.X[i + 1]) - e.X[i]);
        const double v = e.Y[i] + (e.Y[i + 1] - e.Y[i]) * std::clamp((t - e.X[i]) / span, 0.0, 1.0);
        sum += v * v;
    }
    return std::sqrt(sum / kSteps);
}

intptr_t Host(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

class EnvelopeRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        toolkit::init(std::string(TOLVANE_BUNDLE_DIR) + "/resources");
        frame = new CFrame(CRect(0, 0, 348, 268), nullptr);
        ASSERT_TRUE(frame->open(nullptr, PlatformType::kOffscreen));
        input.emplace(*frame);
        // One sine note of one beat on the first of two beats, nothing fed back from the input.
        plugin.setSampleRate(44100.0f);
        ExternalStateData_v2& live = *plugin.GetEngine().GetExternalState();
        for (PatternData_v2& pattern : live.Patterns) {
            pattern.Clear();
        }
        PatternData_v2& pattern = live.getPattern();
        pattern.Beats = 2;
        pattern.StepsPerBeat = 1;
        pattern.ShuffleAmount = 0.0f;
        pattern.Steps[kSound][0] = true;
        plugin.GetEngine().GetInternalState()->GenerateShuffleLookup(pattern);
        live.Sequencer.HostSync = false;
        live.Sequencer.BPM = 120.0f;
        live.DryWet = 1.0f;
        live.OutLevel = 1.0f;
        live.InLevel = 0.0f;
        live.SelectedSound = kSound;
        SoundData_v2& sound = live.Sounds[kSound];
        sound.Length = 1000;
        sound.Level = 100;
        sound.Pan = 0;
        sound.OscLevel = 100;
        sound.OscType[0] = sound.OscType[1] = OSC_SINE;
        sound.FeedBack = sound.Comb = sound.Compress = 0;
        sound.Filter = 100;
        sound.Envelopes[ENV_LEVEL].Set({0, 0, 0.02f, 1, 0.5f, 1, 1, 0});
        owner.pane = pane = new SoundEditPane(CRect(0, 0, 348, 268), &live, nullptr, &owner);
        pane->SetSmallSize();
        frame->addView(pane);
        frame->idle();
    }
    void TearDown() override
    {
        input.reset();
        frame->forget();
    }

    // RMS of the left output over a span of the note, in fractions of its length.
    struct Note {
        std::vector<float> left;
        double Rms(double from, double to) const
        {
            const size_t a = static_cast<size_t>(from * left.size());
            const size_t b = static_cast<size_t>(to * left.size());
            double sum = 0;
            for (size_t i = a; i < b; ++i) {
                sum += double(left[i]) * left[i];
            }
            return std::sqrt(sum / double(b - a));
        }
    };
    Note Play()
    {
        const int beat = 22050;  // at 120 BPM
        std::vector<float> silence(2 * beat), left(2 * beat), right(2 * beat);
        float* inputs[2] = {silence.data(), silence.data()};
        float* outputs[2] = {left.data(), right.data()};
        plugin.processReplacing(inputs, outputs, 2 * beat);
        left.resize(beat);
        return Note{left};
    }

    // The frame point of envelope point (x, y) in the level envelope's plot.
    CPoint PlotPoint(float x, float y) const
    {
        CPoint p;
        Envelope* level = pane->EnvelopeViews[ENV_LEVEL];
        const CRect& plot = level->PlotRect;
        p.x = plot.left + static_cast<int>(x * static_cast<float>(plot.getWidth()));
        p.y = plot.bottom - static_cast<int>(y * static_cast<float>(plot.getHeight()));
        return p;
    }

    BaseDLL plugin{&Host};
    FakeOwner owner{*plugin.GetEngine().GetExternalState()};
    CFrame* frame = nullptr;
    std::optional<OffscreenDriver> input;
    SoundEditPane* pane = nullptr;
};

TEST_F(EnvelopeRenderTest, TheNoteFollowsTheDraggedLevelEnvelope)
{
    const Note before = Play();
    ASSERT_GT(before.Rms(0.15, 0.45), 0.1);

    // Drag the hold point at (0.5, 1) down to the floor at 10 % of the note.
    const CPoint hold = PlotPoint(0.5f, 1.0f);
    const CPoint target = PlotPoint(0.1f, 0.0f);
    input->press(hold.x, hold.y);
    input->move((hold.x + target.x) / 2, hold.y + 20, kLButton);
    input->move(target.x, target.y, kLButton);
    input->release(target.x, target.y);
    const EnvelopeData& level = plugin.GetEngine().GetExternalState()->Sounds[kSound].Envelopes[ENV_LEVEL];
    ASSERT_EQ(level.NumPoints, 4);
    EXPECT_NEAR(level.X[2], 0.1f, 0.02f);
    EXPECT_EQ(level.Y[2], 0.0f);

    // And add a swell at three quarters: a click on free plot area, dragged up.
    const CPoint swell = PlotPoint(0.75f, 0.3f);
    input->press(swell.x, swell.y);
    input->move(swell.x, PlotPoint(0.75f, 1.0f).y, kLButton);
    input->release(swell.x, PlotPoint(0.75f, 1.0f).y);
    ASSERT_EQ(level.NumPoints, 5);

    const Note after = Play();
    // Over each twentieth of the note the sine's RMS is the held level's RMS times the envelope's
    // RMS there: before and after the edit alike.
    ExternalStateData_v2 untouched;
    const EnvelopeData& original = untouched.Sounds[0].Envelopes[ENV_LEVEL];
    const double held = before.Rms(0.1, 0.45);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const double from = i / 20.0;
        const double to = (i + 1) / 20.0;
        const double expectedBefore = held * EnvelopeRms(original, from, to);
        const double expectedAfter = held * EnvelopeRms(level, from, to);
        EXPECT_NEAR(before.Rms(from, to), expectedBefore, 0.1 * expectedBefore + 0.005);
        EXPECT_NEAR(after.Rms(from, to), expectedAfter, 0.1 * expectedAfter + 0.005);
    }
    EXPECT_LT(after.Rms(0.1, 0.15), 0.1 * held);
}

}  // namespace
