/*
 * Drives an integer box with a caption through its text, its clicks, its layout and its hover
 * frame. Each test adds adjusters to the fixture's frame, acts on them with setValue or with mouse
 * input at window coordinates, then reads back the text, the rectangles, single pixels or the
 * event logs. The listener and editor logs are shared by the whole test, so a loop has to clear
 * them before the click it measures.
 */
#include "controls/int_adjuster.h"
#include "controls/palette.h"
#include "controls_fixture.h"

class IntAdjusterTest : public ControlTest {
protected:
    IntAdjuster* make(IntAdjusterType kind, int minimum, int maximum, const char* plural, const char* singular,
                      const char* caption2 = nullptr)
    {
        // The view spans x 10 to 130 and the 50 is the width of the value box, so x 80 to 130
        // steps the value and x 10 to 80 is caption. The click positions in the tests rely on this
        // split.
        return add(new IntAdjuster(CRect(10, 10, 130, 26), &listener, 2, minimum, maximum, "Len", caption2, plural,
                                   singular, 50, kind, menu, HELP_SOUND_LENGTH, 12, false));
    }
};

TEST_F(IntAdjusterTest, TextOfEveryKind)
{
    struct Case {
        IntAdjusterType kind;
        const char* plural;
        const char* singular;
        int value;
        const char* text;
    };
    // Notes count twelve to an octave from C0, so 60 gives C5 and 119 = 9 × 12 + 11 gives B9. The
    // singular goes with exactly one unit, which is 1 for plain values but 1000 for thousandths;
    // 0, 1500 and -3 take the plural.
    const Case cases[] = {
        {IA_NOTE, "", "!", 60, "C5"},
        {IA_NOTE, "", "!", 0, "C0"},
        {IA_NOTE, "", "!", 119, "B9"},
        {IA_NOTE, "", "!", 1, "C#0"},
        {IA_PLAIN, " BPM", " BPM", 120, "120 BPM"},
        {IA_PLAIN, " Beats", " Beat", 1, "1 Beat"},
        {IA_PLAIN, " Beats", " Beat", 2, "2 Beats"},
        {IA_PLAIN, " Beats", " Beat", -3, "-3 Beats"},
        {IA_SEMITONES, " cents", " cent", -50, "-50 cents"},
        {IA_SEMITONES, " semis", " semi", 1, "1 semi"},
        {IA_THOUSANDTHS, " beats", " beat", 1000, "1.000 beat"},
        {IA_THOUSANDTHS, " beats", " beat", 1500, "1.500 beats"},
        {IA_THOUSANDTHS, " beats", " beat", 0, "0.000 beats"},
        {IA_THOUSANDTHS, " beats", " beat", 4000, "4.000 beats"},
        {IA_THOUSANDTHS, " beats", " beat", 1234, "1.234 beats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The range is wide enough that no value in the table is clamped, so the text shows the
        // value as given.
        IntAdjuster* adjuster = make(c.kind, -200, 5000, c.plural, c.singular);
        adjuster->setValue(static_cast<float>(c.value));
        EXPECT_STREQ(adjuster->ValueString, c.text);
        frame->removeView(adjuster);
    }
    // The text is made from the clamped value: 99 becomes 16, and the plural follows from that.
    IntAdjuster* clamped = make(IA_PLAIN, 1, 16, " Beats", " Beat");
    clamped->setValue(99);
    EXPECT_STREQ(clamped->ValueString, "16 Beats");
}

TEST_F(IntAdjusterTest, ClicksOnTheValueBoxStepByKindAndModifier)
{
    struct Case {
        IntAdjusterType kind;
        int minimum;
        int maximum;
        int start;
        int32_t buttons;
        int expected;
    };
    // The right button steps up and the left down. A modifier makes the step 12 for notes and
    // semitones and 10 for plain values, and the result is held in the range: 245 + 10 ends at
    // 250. For thousandths the direction matters at a boundary: 100 goes up by 10 but down by 1,
    // and 1000 up by 100 but down by 10. Shift multiplies that step by ten, as in 1000 to 2000.
    const Case cases[] = {
        {IA_NOTE, 0, 119, 48, kRButton | kShift, 60},
        {IA_NOTE, 0, 119, 48, kLButton | kControl, 36},
        {IA_SEMITONES, -24, 24, 0, kRButton | kAlt, 12},
        {IA_PLAIN, 30, 250, 100, kRButton | kShift, 110},
        {IA_PLAIN, 30, 250, 100, kLButton, 99},
        {IA_PLAIN, 30, 250, 30, kLButton, 30},
        {IA_PLAIN, 30, 250, 245, kRButton | kShift, 250},
        // Thousandths step by 1, 10 or 100 with their size, and clicks come back where they went from.
        {IA_THOUSANDTHS, 0, 4000, 50, kLButton, 49},
        {IA_THOUSANDTHS, 0, 4000, 99, kRButton, 100},
        {IA_THOUSANDTHS, 0, 4000, 100, kRButton, 110},
        {IA_THOUSANDTHS, 0, 4000, 110, kLButton, 100},
        {IA_THOUSANDTHS, 0, 4000, 100, kLButton, 99},
        {IA_THOUSANDTHS, 0, 4000, 990, kRButton, 1000},
        {IA_THOUSANDTHS, 0, 4000, 1000, kRButton, 1100},
        {IA_THOUSANDTHS, 0, 4000, 1100, kLButton, 1000},
        {IA_THOUSANDTHS, 0, 4000, 1000, kLButton, 990},
        {IA_THOUSANDTHS, 0, 4000, 1000, kRButton | kShift, 2000},
        {IA_THOUSANDTHS, 0, 4000, 3950, kRButton, 4000},
        {IA_THOUSANDTHS, 0, 4000, 5, kLButton | kShift, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " from " + std::to_string(c.start));
        IntAdjuster* adjuster = make(c.kind, c.minimum, c.maximum, "", "");
        adjuster->setValue(static_cast<float>(c.start));
        // Earlier cases have left events in both logs; without clearing, the exact comparisons
        // below would fail from the second case on.
        listener.events.clear();
        editor.events.clear();
        input->click(100, 18, c.buttons);
        EXPECT_EQ(adjuster->getValue(), c.expected);
        // Even a click that leaves the value as it was is announced inside its gesture.
        EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 2", "changed 2", "end 2"}));
        // The editor is told only where the gesture starts and ends; the change itself goes to the
        // listener.
        EXPECT_EQ(editor.events, (std::vector<std::string>{"begin 2", "end 2"}));
        // On the value box the right button means a step up, so it must not bring up the menu as
        // well.
        EXPECT_TRUE(openMenu().empty());
        frame->removeView(adjuster);
    }
}

TEST_F(IntAdjusterTest, CaptionTakesOnlyTheRightClickForTheMenu)
{
    IntAdjuster* adjuster = make(IA_PLAIN, 0, 10, "", "");
    input->click(20, 18, kLButton);
    EXPECT_TRUE(listener.events.empty());
    input->click(20, 18, kRButton);
    EXPECT_EQ(openMenu(), (std::vector<std::string>{"Map MIDI control"}));
    EXPECT_EQ(adjuster->getValue(), 0);
}

TEST_F(IntAdjusterTest, LayoutForOneAndTwoCaptionLines)
{
    // With one caption line both parts take the full height, and the value box keeps its 50 pixels
    // at the right: 130 − 50 = 80.
    IntAdjuster* one = make(IA_PLAIN, 0, 10, "", "");
    EXPECT_EQ(one->ValueRect, CRect(80, 10, 130, 26));
    EXPECT_EQ(one->CaptionRect, CRect(10, 10, 80, 26));
    IntAdjuster* two = make(IA_PLAIN, 0, 10, "", "", "range");
    // Resizing works out all the rectangles again. Each caption gets half of the 24 pixels, and
    // the value box, 12 high, is centred beside them: 100 + (24 − 12) / 2 = 106.
    two->setViewSize(CRect(10, 100, 130, 124));
    EXPECT_EQ(two->ValueRect, CRect(80, 106, 130, 118));
    EXPECT_EQ(two->CaptionRect, CRect(10, 100, 80, 112));
    EXPECT_EQ(two->Caption2Rect, CRect(10, 112, 80, 124));
}

TEST_F(IntAdjusterTest, HoverFrameShowsOnlyWhileTheMouseIsOver)
{
    IntAdjuster* adjuster = make(IA_PLAIN, 0, 10, "", "");
    adjuster->SetColor(ControlBk, CColor{40, 40, 40, 255}, kWhiteCColor);
    frame->idle();
    EXPECT_EQ(pixel(80, 10), ControlBk);
    // The pointer is over the caption here, so the frame around the value box answers to the whole
    // view. Its last pixel is (129, 25), because right and bottom edges are exclusive.
    input->move(40, 15);
    EXPECT_EQ(pixel(80, 10), kWhiteCColor);
    EXPECT_EQ(pixel(129, 25), kWhiteCColor);
    EXPECT_EQ(pixel(100, 12), (CColor{40, 40, 40, 255}));
    input->move(250, 150);
    EXPECT_EQ(pixel(80, 10), ControlBk);
    EXPECT_EQ(pixel(100, 12), (CColor{40, 40, 40, 255}));
}
