/*
 * Checks how a knob draws its indicator, face and texts, how a drag becomes a value, and what
 * copies share. Knobs are added to the fixture's frame and judged by pixels after an idle pass, or
 * by their fields and the recorded events. Pixel probes depend on the exact rectangle a knob was
 * given, since that decides its face size and pivot.
 */
#include "controls/knob.h"
#include "controls/palette.h"
#include "controls_fixture.h"

namespace {
constexpr CColor kIndicator{42, 42, 42, 255};
}

class KnobTest : public ControlTest {
protected:
    Knob* makeKnob(CRect rect, const char* units = "%")
    {
        return add(new Knob(rect, &listener, 3, 1, "Pan", units, false, menu, HELP_MIXER_PAN, 17));
    }
};

TEST_F(KnobTest, IndicatorPointsAtTheValuesAngle)
{
    // Small knob 27 × 44: face 27 × 24 from y 20, pivot at (23.5, 33.2), indicator 10.5 long.
    Knob* knob = makeKnob(CRect(10, 10, 37, 54));
    // The three probes lie less than 9 pixels from the pivot, inside the indicator's 10.5, so a
    // pointing indicator must cover its probe.
    const CPoint up(23, 25);
    const CPoint downLeft(18, 38);
    const CPoint downRight(28, 38);
    struct Case {
        float value;
        CPoint lit;
    };
    for (const Case& c : {Case{0.f, downLeft}, Case{0.5f, up}, Case{1.f, downRight}}) {
        SCOPED_TRACE(c.value);
        knob->setValue(c.value, "");
        frame->idle();
        for (const CPoint& probe : {up, downLeft, downRight}) {
            // Comparing two truth values also demands that the other two probes stay unlit, so one
            // indicator pixel in a wrong place fails the case.
            EXPECT_EQ(pixel(int(probe.x), int(probe.y)) == kIndicator, probe == c.lit);
        }
    }
}

TEST_F(KnobTest, FaceFollowsTheWidthAndNameAndValueStripsTheText)
{
    // The widths sit on either side of the switch: 30 pixels still gives the small face, 31 the
    // large one. Row 50 is below the small face, which ends at 10 + 34 = 44, but within the large
    // one, which ends at 57.
    Knob* narrow = makeKnob(CRect(10, 10, 40, 67));
    Knob* wide = makeKnob(CRect(100, 10, 131, 67));
    // The large face (34 × 37) reaches 47 pixels down; the small one (27 × 24) only 34.
    EXPECT_EQ(pixel(25, 50), ControlBk);
    EXPECT_NE(pixel(115, 50), ControlBk);
    int nameInk = 0;
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 40; ++x) {
            nameInk += pixel(x, y).red > 160;
        }
    }
    EXPECT_GT(nameInk, 5);

    const CRect valueStrip(10, 57, 40, 67);
    // The strip is 30 × 10 pixels, all background until a value text is set.
    EXPECT_EQ(count(valueStrip, ControlBk), 300);
    narrow->setValue(0.5f, "50");
    frame->idle();
    EXPECT_LT(count(valueStrip, ControlBk), 290);
    (void)wide;
}

TEST_F(KnobTest, DragLawCoversTheRangeIn160PixelsAndClamps)
{
    Knob* knob = makeKnob(CRect(10, 10, 37, 54));
    knob->setValue(0, "");
    input->press(20, 40);
    EXPECT_EQ(editor.events, (std::vector<std::string>{"begin 3"}));
    // A move to the pressed point covers no distance and announces nothing.
    input->move(20, 40, kLButton);
    EXPECT_EQ(listener.count("changed 3"), 0);
    struct Step {
        CCoord y;
        float value;
    };
    // The value follows the distance from the press at y 40, not from the last move: -120 is 160
    // pixels up and gives 1, and -40 is 80 up and gives 0.5 even after the overshoot to -200.
    for (const Step& step : {Step{-120, 1.f}, Step{-200, 1.f}, Step{-40, 0.5f}, Step{200, 0.f}}) {
        input->move(20, step.y, kLButton);
        EXPECT_FLOAT_EQ(knob->getValue(), step.value);
    }
    // Four moves give four announcements, including the one to -200 that leaves the value at 1.
    EXPECT_EQ(listener.count("changed 3"), 4);
    input->release(20, 200);
    EXPECT_FALSE(knob->Dragging);
    EXPECT_EQ(editor.events, (std::vector<std::string>{"begin 3", "end 3"}));
}

TEST_F(KnobTest, HighlightRedrawsOnlyOnAChangeAndCopiesShareTheFaces)
{
    Knob* knob = makeKnob(CRect(10, 10, 37, 54));
    knob->SetHighlight(false);
    EXPECT_FALSE(knob->isDirty());
    knob->SetHighlight(true);
    EXPECT_TRUE(knob->isDirty());
    EXPECT_EQ(knob->SmallFace->getWidth(), 27);
    EXPECT_EQ(knob->LargeFace->getWidth(), 34);

    auto* copy = static_cast<Knob*>(knob->newCopy());
    EXPECT_EQ(copy->SmallFace, knob->SmallFace);
    // The copy holds a reference to the same bitmap instead of a duplicate, so the count goes to 2
    // and falls back to 1 once the copy is released.
    EXPECT_EQ(knob->SmallFace->getNbReference(), 2);
    EXPECT_STREQ(copy->Name, "Pan");
    EXPECT_EQ(copy->RightClickMenu, menu);
    copy->forget();
    EXPECT_EQ(knob->SmallFace->getNbReference(), 1);
}

TEST_F(KnobTest, TextsAreCutToTheirArrays)
{
    Knob* knob = makeKnob(CRect(10, 10, 37, 54), "a very long unit text here");
    knob->setValue(2.f, "0123456789012345678901234");
    EXPECT_EQ(knob->getValue(), 1.f);
    // Units and value text are each cut to 19 characters, from 26 and 25.
    EXPECT_EQ(std::string(knob->Units).size(), 19u);
    EXPECT_EQ(std::string(knob->ValueText), "0123456789012345678");
    frame->idle();
    // The displayed text is read after a redraw and keeps to 19 characters too, though its sources
    // already have 19 each.
    EXPECT_EQ(std::string(knob->DisplayText).size(), 19u);
}
