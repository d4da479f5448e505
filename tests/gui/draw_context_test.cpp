/*
 * Paints with a draw context into an offscreen frame and reads single pixels back to pin down
 * which of them a shape covers. A test hands a lambda to paint(), which wraps it in a frame-sized
 * canvas; adding that view idles the frame, so the lambda has run by the time paint() returns. The
 * tests can then look at pixels and at values the lambda stored through its references. Rectangles
 * are expected to include their left and top edge and exclude their right and bottom one.
 */
#include "gui/draw_context.h"
#include "gui/view.h"
#include "gui_fixture.h"

#include <fstream>
#include <functional>

namespace {
// A view that draws whatever the test asks, on a white ground.
class Canvas : public CView {
public:
    // The canvas starts at 0,0 and matches the default frame, so coordinates in the lambda equal
    // those passed to pixel().
    explicit Canvas(std::function<void(CDrawContext*)> paint) : CView(CRect(0, 0, 200, 200)), paint(std::move(paint)) {}
    void draw(CDrawContext* context) override
    {
        // The ground is painted before the lambda runs, so a white pixel in a test means that the
        // lambda left it alone.
        context->setFillColor(kWhiteCColor);
        context->drawRect(size, kDrawFilled);
        paint(context);
        setDirty(false);
    }

private:
    std::function<void(CDrawContext*)> paint;
};

}

class DrawContextTest : public FrameTest {
protected:
    void paint(std::function<void(CDrawContext*)> body) { add(new Canvas(std::move(body))); }
    // The columns of a row drawn in ink.
    std::vector<int> inked(int y, int from, int to, CColor ink = kBlackCColor)
    {
        std::vector<int> columns;
        for (int x = from; x < to; ++x) {
            if (pixel(x, y) == ink) {
                columns.push_back(x);
            }
        }
        return columns;
    }
};

TEST_F(DrawContextTest, OnePixelFrameCoversFirstAndLastRowAndColumnOnly)
{
    paint([](CDrawContext* context) {
        context->setFrameColor(kBlackCColor);
        context->setLineWidth(1);
        context->drawRect(CRect(10, 10, 20, 15), kDrawStroked);
    });
    // The rectangle ends at 20 and 15, so the last column drawn is 19 and the last row 14. A
    // stroke centred on the edge would spill into row 9 or blur over two rows.
    EXPECT_EQ(inked(10, 0, 40), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(inked(12, 0, 40), (std::vector<int>{10, 19}));
    EXPECT_EQ(inked(14, 0, 40).size(), 10u);
    EXPECT_TRUE(inked(15, 0, 40).empty());
    EXPECT_TRUE(inked(9, 0, 40).empty());
}

TEST_F(DrawContextTest, FillsAndBothStyleAndThickFrames)
{
    paint([](CDrawContext* context) {
        context->setFillColor(kRedCColor);
        context->drawRect(CRect(0, 0, 4, 3), kDrawFilled);
        context->setFrameColor(kBlackCColor);
        context->setFillColor(kBlueCColor);
        context->drawRect(CRect(10, 0, 16, 6), kDrawFilledAndStroked);
        context->setLineWidth(3);
        context->drawRect(CRect(30, 0, 40, 10), kDrawStroked);
    });
    // A rectangle of 4 by 3 covers columns 0 to 3 and rows 0 to 2, so its neighbours at column 4
    // and row 3 stay white.
    EXPECT_EQ(pixel(3, 2), kRedCColor);
    EXPECT_EQ(pixel(4, 2), kWhiteCColor);
    EXPECT_EQ(pixel(3, 3), kWhiteCColor);
    EXPECT_EQ(pixel(10, 3), kBlackCColor);
    EXPECT_EQ(pixel(12, 3), kBlueCColor);
    // A thick frame grows inwards: three columns from 30 and three up to 39, with nothing at 28,
    // 29, 40 or 41.
    EXPECT_EQ(inked(5, 28, 42), (std::vector<int>{30, 31, 32, 37, 38, 39}));
}

TEST_F(DrawContextTest, LinesEllipsesAndPointsLandOnWholePixels)
{
    paint([](CDrawContext* context) {
        context->setFrameColor(kBlackCColor);
        context->drawLine(CPoint(5, 20), CPoint(15, 20));
        context->drawPoint(CPoint(50, 50), kRedCColor);
        context->setFillColor(kBlueCColor);
        context->drawEllipse(CRect(60, 60, 70, 70), kDrawFilled);
    });
    // The end point is excluded, so a line from 5 to 15 inks ten pixels, 5 to 14.
    EXPECT_EQ(inked(20, 0, 30), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_TRUE(inked(19, 0, 30).empty());
    EXPECT_EQ(pixel(50, 50), kRedCColor);
    EXPECT_EQ(pixel(51, 50), kWhiteCColor);
    EXPECT_EQ(pixel(65, 65), kBlueCColor);
    // A corner of the bounding box lies outside the ellipse and must keep the ground colour.
    EXPECT_EQ(pixel(60, 60), kWhiteCColor);
}

TEST_F(DrawContextTest, ClipRectLimitsDrawingAndCanBeRestored)
{
    CRect remembered;
    paint([&remembered](CDrawContext* context) {
        context->getClipRect(remembered);
        context->setClipRect(CRect(10, 10, 20, 20));
        context->setFillColor(kRedCColor);
        context->drawRect(CRect(0, 0, 100, 100), kDrawFilled);
        // Without this the blue rectangle would still be cut off by the small clip and 95,95 would
        // stay white.
        context->setClipRect(remembered);
        context->setFillColor(kBlueCColor);
        context->drawRect(CRect(90, 90, 100, 100), kDrawFilled);
    });
    EXPECT_EQ(pixel(10, 10), kRedCColor);
    EXPECT_EQ(pixel(19, 19), kRedCColor);
    EXPECT_EQ(pixel(20, 19), kWhiteCColor);
    EXPECT_EQ(pixel(9, 15), kWhiteCColor);
    EXPECT_EQ(pixel(95, 95), kBlueCColor);
    // The clip found on entry is the whole canvas, which shows that the fill before the lambda did
    // not narrow it.
    EXPECT_EQ(remembered, CRect(0, 0, 200, 200));
}

TEST_F(DrawContextTest, StringsAlignInsideTheirRectangle)
{
    const CRect box(10, 10, 190, 40);
    struct Case {
        CHoriTxtAlign align;
        const char* name;
    };
    for (const Case& c : {Case{kLeftText, "left"}, Case{kCenterText, "centre"}, Case{kRightText, "right"}}) {
        SCOPED_TRACE(c.name);
        // Takes away the canvas of the preceding round before anything is drawn again, because its
        // lambda refers to loop variables that no longer exist.
        frame->removeAll();
        CCoord textWidth = 0;
        paint([&](CDrawContext* context) {
            context->setFont(kNormalFontBig);
            context->setFontColor(kBlackCColor);
            textWidth = context->getStringWidth("WWWW");
            context->drawString("WWWW", box, c.align, false);
        });
        // The start values lie outside the scanned area, so the first black pixel replaces all
        // four, and a last of -1 means that no ink was found.
        int first = 1000;
        int last = -1;
        int topInk = 1000;
        int bottomInk = -1;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (pixel(x, y) == kBlackCColor) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    topInk = std::min(topInk, y);
                    bottomInk = std::max(bottomInk, y);
                }
            }
        }
        ASSERT_GE(last, 0);
        // Glyph ink sits within the advance width, so the ends are checked with a little slack.
        EXPECT_GE(first, box.left);
        EXPECT_LT(last, box.right);
        // Both ends are inclusive, hence the + 1: ink from 10 to 12 is three columns wide.
        EXPECT_NEAR(last + 1 - first, textWidth, 5);
        if (c.align == kLeftText) {
            EXPECT_LE(first, box.left + 2);
        } else if (c.align == kRightText) {
            EXPECT_GE(last + 1, box.right - 5);
        } else {
            // The box runs from 10 to 190, so its middle is 100, and the ink's middle may be up to
            // 2.5 pixels off.
            EXPECT_NEAR((first + last + 1) / 2.0, (box.left + box.right) / 2.0, 2.5);
        }
        EXPECT_GE(topInk, box.top);
        EXPECT_LT(bottomInk, box.bottom);
        // Capitals sit about the middle of the box.
        EXPECT_NEAR((topInk + bottomInk + 1) / 2.0, (box.top + box.bottom) / 2.0, 3);
    }
}

TEST_F(DrawContextTest, SharedFontStyleChangesReachEveryUser)
{
    CCoord plain = 0;
    CCoord bold = 0;
    paint([&](CDrawContext* context) {
        context->setFont(kNormalFontVeryBig);
        // Lower case: the face's bold capitals are as wide as its plain ones.
        plain = context->getStringWidth("dry wet");
        // The font object is shared and the context is not given it again, so the wider result
        // shows that the style is looked up when measuring. It is set back before the lambda ends,
        // or other users of this font would get bold text.
        kNormalFontVeryBig->setStyle(kBoldFace);
        bold = context->getStringWidth("dry wet");
        kNormalFontVeryBig->setStyle(kNormalFace);
    });
    EXPECT_GT(bold, plain);
}

TEST(FontTest, TextIsDrawnInLiberationSansWhenItIsInstalled)
{
    // fonts-liberation is a build dependency; DejaVu Sans stands in only where it is missing.
    const bool liberation = std::ifstream("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf").good();
    // Either family passes, depending on whether the file can be opened, and the predefined small
    // font must use the same choice.
    EXPECT_EQ(toolkitSansFamily(), liberation ? "Liberation Sans" : "DejaVu Sans");
    EXPECT_EQ(kNormalFontSmall->getName(), toolkitSansFamily());
}
