/*
 * Checks a label of several lines and a clickable link by what they draw, which cursor they show
 * and what they tell a listener. The label tests look for the first row or column with ink and
 * compare positions before and after a change, so they don't depend on exact glyph shapes. A
 * change to a view has to be followed by an idle pass before its pixels are read.
 */
#include "controls/labels.h"
#include "controls_fixture.h"

#include <cairo.h>

class LabelsTest : public ControlTest {
protected:
    // The first row and column of the label area (300 × 75 at the origin) with ink of a kind, -1
    // for none. Text is antialiased, so ink is told by its hue rather than an exact colour.
    template <class Ink>
    int firstRow(Ink ink) const
    {
        // Rows are the outer loop, so the first hit is the topmost ink; firstColumn swaps the
        // loops to find the leftmost.
        for (int y = 0; y < 75; ++y) {
            for (int x = 0; x < 300; ++x) {
                if (ink(pixel(x, y))) {
                    return y;
                }
            }
        }
        return -1;
    }
    template <class Ink>
    int firstColumn(Ink ink) const
    {
        for (int x = 0; x < 300; ++x) {
            for (int y = 0; y < 75; ++y) {
                if (ink(pixel(x, y))) {
                    return x;
                }
            }
        }
        return -1;
    }
    // Antialiased white over black is grey, with equal red and green, so it can never pass as red;
    // pure red has no green and can't pass as white.
    static bool white(CColor c) { return c.green > 100; }
    static bool red(CColor c) { return c.red > 100 && c.green < 60; }
    MultiLineLabel* label(const char* text)
    {
        auto* view = add(new MultiLineLabel(CRect(0, 0, 300, 75), text, nullptr, 0));
        view->setFont(kNormalFontBig);
        view->setFontColor(kWhiteCColor);
        // Back and frame are both black, so that only text or shadow can count as ink.
        view->setBackColor(kBlackCColor);
        view->setFrameColor(kBlackCColor);
        frame->idle();
        return view;
    }
};

TEST_F(LabelsTest, TextIsCutIntoLinesAtLineBreaks)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A break at the end adds no empty line, while one in the middle keeps it, and both empty and
    // null text give no lines at all.
    for (const Case& c : {Case{"two\nwords", {"two", "words"}}, Case{"one\n", {"one"}}, Case{"a\n\nb", {"a", "", "b"}},
                          Case{"", {}}, Case{nullptr, {}}}) {
        // Cutting needs no frame or drawing, so the label lives on the stack.
        MultiLineLabel label(CRect(), c.text, nullptr, 0);
        EXPECT_EQ(label.Lines, c.lines);
        label.setText("x\ny");
        EXPECT_EQ(label.Lines.size(), 2u);
    }
}

TEST_F(LabelsTest, LinesAreCentredAsABlockOneAndAHalfFontHeightsApart)
{
    // An H has no descender and an unbroken stem, so each line makes one solid run of inked rows
    // for the count below.
    auto* view = label("H");
    const int oneLine = firstRow(white);
    view->setText("H\nH\nH");
    frame->idle();
    const int threeLines = firstRow(white);
    // A surface of one pixel is enough, as it is only there to ask for the font's metrics.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    CCoord lineHeight = 0;
    {
        // The context lives in its own block so that it is gone before the cairo handle it draws
        // with is destroyed.
        CDrawContext context(cr, CRect(0, 0, 1, 1));
        context.setFont(kNormalFontBig);
        lineHeight = (context.getFontAscent() + context.getFontDescent()) * 1.5;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // The block's top lies (height − lines × L) / 2 below the label's, so two more lines move it up
    // by one line height.
    EXPECT_NEAR(oneLine - threeLines, lineHeight, 1.0);
    int rows = 0;
    bool inInk = false;
    for (int y = 0; y < 75; ++y) {
        bool ink = false;
        for (int x = 0; x < 300 && !ink; ++x) {
            ink = white(pixel(x, y));
        }
        // A line is counted where ink starts after a row without any, so several inked rows in a
        // run count once.
        rows += ink && !inInk;
        inInk = ink;
    }
    EXPECT_EQ(rows, 3);
}

TEST_F(LabelsTest, ShadowIsTheTextOnePixelRightAndDown)
{
    auto* view = label("WWW\nWWW");
    const int top = firstRow(white);
    const int left = firstColumn(white);
    // Without ink the helpers return -1, and the offsets below would be compared with a
    // meaningless position.
    ASSERT_GE(top, 0);
    // With the text itself invisible only the shadow shows.
    view->setStyle(kShadowText);
    view->setShadowColor(kRedCColor);
    view->setFontColor(CColor{0, 0, 0, 0});
    frame->idle();
    EXPECT_EQ(firstRow(red), top + 1);
    EXPECT_EQ(firstColumn(red), left + 1);

    // An empty text must also wipe the white and red left by earlier drawing.
    view->setText("");
    view->setStyle(0);
    view->setFontColor(kWhiteCColor);
    frame->idle();
    EXPECT_EQ(count(CRect(0, 0, 300, 75), kWhiteCColor), 0);
    EXPECT_EQ(count(CRect(0, 0, 300, 75), kRedCColor), 0);
}

TEST_F(LabelsTest, LinkHighlightsAndShowsTheHandWhileHovered)
{
    auto* link = add(new HyperlinkButton(CRect(10, 10, 200, 30), &listener, 1, "WWWWWW", nullptr, 0));
    link->setFontColor(kBlueCColor);
    link->SetHighlightTextColor(kWhiteCColor);
    link->setTransparency(true);
    frame->idle();
    const CRect area(10, 10, 200, 30);
    EXPECT_GT(countInk(area, kBlueCColor), 5);
    EXPECT_EQ(countInk(area, kWhiteCColor), 0);
    input->move(100, 20);
    EXPECT_EQ(input->window().getCursor(), kCursorHand);
    EXPECT_GT(countInk(area, kWhiteCColor), 5);
    EXPECT_EQ(countInk(area, kBlueCColor), 0);
    // The right button follows the link just as the left does, with a complete gesture.
    input->click(100, 20, kRButton);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 1", "changed 1", "end 1"}));
    input->move(250, 150);
    EXPECT_EQ(input->window().getCursor(), kCursorDefault);
    EXPECT_EQ(countInk(area, kWhiteCColor), 0);
}

TEST_F(LabelsTest, LinksWithoutTagOrListenerTellNobodyAndEmptyOnesStillWork)
{
    // A link needs both a tag and a listener. If either is missing, the other is dropped too: tag
    // 0 loses its listener, and a null listener resets tag 5 to 0.
    auto* untagged = add(new HyperlinkButton(CRect(10, 10, 100, 30), &listener, 0, "site", nullptr, 0));
    auto* unheard = add(new HyperlinkButton(CRect(10, 40, 100, 60), nullptr, 5, "site", nullptr, 0));
    // With null text and a transparent back the link draws no words of its own, yet its whole
    // rectangle still takes hover and clicks.
    auto* logo = add(new HyperlinkButton(CRect(10, 70, 100, 100), &listener, 22, nullptr, nullptr, 0));
    logo->setTransparency(true);
    input->click(20, 20);
    input->click(20, 50);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(untagged->getListener(), nullptr);
    EXPECT_EQ(unheard->getTag(), 0);
    input->move(20, 80);
    EXPECT_EQ(input->window().getCursor(), kCursorHand);
    input->click(20, 80);
    EXPECT_EQ(listener.count("changed 22"), 1);
}
