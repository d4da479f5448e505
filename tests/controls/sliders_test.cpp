/*
 * Checks four kinds of slider: how pointer positions turn into values, which gestures are
 * reported, and how thumb, bar and label are drawn. Clicks and drags go through the window input
 * at absolute coordinates, and the expected values follow from each slider's travel, that is its
 * length less margins and thumb. Drawing is checked by exact colours after an idle pass, so the
 * probes are placed clear of the edges between parts.
 */
#include "controls/palette.h"
#include "controls/sliders.h"
#include "controls_fixture.h"

class SliderTest : public ControlTest {};

TEST_F(SliderTest, ClicksBeyondTheTravelGiveTheLimits)
{
    CRect ioRect(10, 10, 41, 125);
    CRect levelRect(60, 10, 120, 110);
    CRect mixRect(10, 150, 290, 170);
    CRect shuffleRect(140, 10, 290, 24);
    auto* io = add(new IOSlider(ioRect, &listener, 5, false, menu));
    auto* level = add(new LevelSlider(levelRect, &listener, 8, 0, false, menu));
    auto* mix = add(new MixSlider(mixRect, &listener, 0, *frame, menu));
    auto* shuffle = add(new ShuffleSlider(shuffleRect, &listener, 16, *frame, menu));
    struct Case {
        CControl* slider;
        CPoint low;
        CPoint high;
    };
    // The points lie near the ends of each view but past the reach of the thumb's centre, so they
    // have to be clamped. The upright sliders have their maximum at the top, the others at the
    // right.
    for (const Case& c : {Case{io, {25, 124}, {25, 23}}, Case{level, {90, 109}, {90, 11}},
                          Case{mix, {15, 160}, {285, 160}}, Case{shuffle, {141, 17}, {289, 17}}}) {
        input->click(c.high.x, c.high.y);
        EXPECT_EQ(c.slider->getValue(), c.slider->getMax());
        input->click(c.low.x, c.low.y);
        EXPECT_EQ(c.slider->getValue(), 0.f);
        // A drag far outside stays in the range.
        input->press(c.low.x, c.low.y);
        // The offset goes right and up at once, which is towards the maximum for both directions
        // of slider.
        input->move(c.high.x + 500, c.high.y - 500, kLButton);
        EXPECT_EQ(c.slider->getValue(), c.slider->getMax());
        input->release(c.high.x + 500, c.high.y - 500);
    }
    EXPECT_EQ(io->getMax(), 2.f);
    // Four sliders with three presses each, every one sending a begin and an end, even when the
    // release is far outside.
    EXPECT_EQ(editor.events.size(), 4u * 3 * 2);
}

TEST_F(SliderTest, PressOnTheThumbsCentreChangesNothing)
{
    // Small window sizes: the mix slider 520 wide, a level slider 56 × 171.
    CRect mixRect(0, 150, 300, 170);
    auto* mix = add(new MixSlider(mixRect, &listener, 0, *frame, menu));
    mix->setValue(0.5f);
    CRect levelRect(10, 10, 66, 110);
    auto* level = add(new LevelSlider(levelRect, &listener, 8, 0, false, menu));
    frame->idle();
    // Mix thumb: 40 wide from 50 + 0.5 × 160; level thumb at the bottom for 0.
    input->click(50 + 80 + 20, 160);
    // The thumb starts at 50 + 80 = 130 and its centre is at 150, exactly where the click lands,
    // so centring it there moves nothing.
    EXPECT_EQ(mix->getValue(), 0.5f);
    input->click(38, 110 - 16 + 1 + 8);
    EXPECT_EQ(level->getValue(), 0.f);
    // This also shows that setValue from code is silent, since the mix slider was set to 0.5
    // above.
    EXPECT_EQ(listener.count("changed 0"), 0);
    EXPECT_EQ(listener.count("changed 8"), 0);
    // The press still counts as a gesture, though no value changed.
    EXPECT_EQ(listener.count("begin 0"), 1);
}

TEST_F(SliderTest, ValuesFollowThePointerWithTheThumbCentredUnderIt)
{
    CRect rect(0, 50, 300, 70);
    auto* mix = add(new MixSlider(rect, &listener, 0, *frame, menu));
    // At value 0 the thumb's centre is at 50 + 20 = 70. The travel is 300 − 2 × 50 − 40 = 160
    // pixels, so moving on by 80 gives 0.5.
    input->press(70, 60);
    EXPECT_EQ(mix->getValue(), 0.f);
    input->move(70 + 80, 60, kLButton);
    EXPECT_FLOAT_EQ(mix->getValue(), 0.5f);
    input->move(70 + 80, 60, kLButton);
    // The press at 70 left the value at 0 and the second move repeated a position, so only one of
    // the three is announced.
    EXPECT_EQ(listener.count("changed 0"), 1);
    input->release(150, 60);
    // The thumb's left edge sits 20 pixels left of the pointer.
    EXPECT_NE(pixel(130, 60), (CColor{127, 127, 127, 255}));
    EXPECT_EQ(pixel(128, 60), (CColor{127, 127, 127, 255}));
}

TEST_F(SliderTest, InputAndOutputSlidersAreLabelled)
{
    CRect inRect(10, 10, 41, 125);
    CRect outRect(100, 10, 131, 125);
    add(new IOSlider(inRect, &listener, 5, false, menu));
    add(new IOSlider(outRect, &listener, 6, true, menu));
    const CColor navy{9, 5, 60, 255};
    // The label strip is 31 × 12 pixels on navy, and whatever isn't exactly navy is counted as
    // text.
    const int inInk = 31 * 12 - count(CRect(10, 10, 41, 22), navy);
    const int outInk = 31 * 12 - count(CRect(100, 10, 131, 22), navy);
    EXPECT_GT(inInk, 5);
    EXPECT_GT(outInk, inInk);
    // The text is drawn in the label colour (antialiased over the navy face).
    int strong = 0;
    for (int y = 10; y < 22; ++y) {
        for (int x = 100; x < 131; ++x) {
            const CColor c = pixel(x, y);
            // Navy has more blue than red, so the order red, green, blue rules out the face, and
            // the limit of 120 drops its faint blends with the text.
            strong += c.red > 120 && c.red >= c.green && c.green >= c.blue;
        }
    }
    EXPECT_GT(strong, 3);
}

TEST_F(SliderTest, LevelBarTakesTheSoundsColourBrightWhenHighlighted)
{
    CRect rect(10, 10, 66, 181);
    auto* level = add(new LevelSlider(rect, &listener, 8, 2, false, menu));
    // At the maximum the thumb is at the top, which leaves the bar visible at row 150. The view's
    // centre is x 38: the groove is there, the bar 5 pixels to the left, and plain background at
    // 7.
    level->setValue(1.f);
    frame->idle();
    // Below the thumb, beside the black groove.
    EXPECT_EQ(pixel(38 - 5, 150), DarkSoundCol[2]);
    EXPECT_EQ(pixel(38 - 5, 150), (CColor{128, 0, 0, 255}));
    EXPECT_EQ(pixel(38, 150), kBlackCColor);
    EXPECT_EQ(pixel(38 - 7, 150), ControlBk);
    level->SetHighlight(true);
    frame->idle();
    EXPECT_EQ(pixel(38 - 5, 150), (CColor{255, 0, 0, 255}));
    // Setting the same state again must not ask for a redraw.
    level->SetHighlight(true);
    EXPECT_FALSE(level->isDirty());
}

TEST_F(SliderTest, RightPressOpensTheMenuAndTheReleaseStillEndsNothing)
{
    CRect rect(10, 10, 66, 181);
    auto* level = add(new LevelSlider(rect, &listener, 8, 1, false, menu));
    level->setValue(0.25f);
    input->press(38, 50, kRButton);
    EXPECT_EQ(openMenu(), (std::vector<std::string>{"Map MIDI control", "-", "Sound..."}));
    EXPECT_EQ(menu->ParamIndex, 28);  // the level of sound record 1
    input->release(38, 50, kRButton);
    EXPECT_EQ(level->getValue(), 0.25f);
    // A right press opens the menu without starting a gesture, so its release must not send an end
    // that has no begin.
    EXPECT_TRUE(editor.events.empty());
}

TEST_F(SliderTest, AfterAResizeTheThumbKeepsItsRelativePlace)
{
    CRect small(0, 0, 300, 14);
    auto* shuffle = add(new ShuffleSlider(small, &listener, 16, *frame, menu));
    shuffle->setValue(0.5f);
    frame->idle();
    const auto thumbLeft = [this](int y, int from, int to) {
        for (int x = from; x < to; ++x) {
            // Three colours are passed over as belonging to the slider behind its thumb; the first
            // pixel of another colour is taken as the thumb's left edge, and -1 means none was
            // found.
            if (pixel(x, y) != (CColor{9, 5, 60, 255}) && pixel(x, y) != (CColor{180, 180, 180, 255}) &&
                pixel(x, y) != (CColor{95, 95, 95, 255})) {
                return x;
            }
        }
        return -1;
    };
    // The thumb starts at x 5 and travels the width less 18 pixels: (300 − 18) / 2 = 141. At a
    // width of 200 it is (200 − 18) / 2 = 91, so the value 0.5 is kept and the position worked out
    // anew.
    EXPECT_EQ(thumbLeft(7, 0, 300), 5 + 141);
    shuffle->setViewSize(CRect(0, 100, 200, 114));
    frame->idle();
    EXPECT_EQ(thumbLeft(107, 0, 200), 5 + 91);
    EXPECT_EQ(shuffle->getMouseableArea(), CRect(0, 100, 200, 114));
}
