/*
 * Drives an envelope view with simulated mouse input and checks the points it edits, the pixels it
 * draws and the order in which its changes become visible. The fixture writes the points straight
 * into the shared state and then lays a view over them. Input goes through the frame, and the
 * results are read back from that same state. The arrow drawing is tested apart from the view, on
 * a bare cairo image. The last test runs a second thread that reads the points while clicks add
 * and delete them.
 */
#include "editor/envelope.h"

#include "controls/palette.h"
#include "gui/draw_context.h"
#include "tests/editor/pane_fixture.h"

#include <cairo.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// A view whose plot is 100 x 100 pixels from (36, 18): a point at (x, y) of the envelope lies at
// frame pixel (36 + 100x, 118 - 100y).
const CRect kView(10, 10, 144, 126);
// The plot is inset by 26 pixels at the left of the view (10 + 26) and by 8 at its bottom (126 -
// 8).
constexpr CCoord kLeft = 36;
constexpr CCoord kBottom = 118;

// Pixel rows grow downwards, so y is subtracted from the bottom edge: At(0.5f, 0.8f) gives (86,
// 38). The casts drop any fraction, so the points used here lie on whole hundredths.
CPoint At(float x, float y)
{
    return CPoint(kLeft + static_cast<int>(x * 100.0f), kBottom - static_cast<int>(y * 100.0f));
}

class EnvelopeTest : public PaneTest {
protected:
    // points: x0, y0, x1, y1, ...
    Envelope* make(EnvelopeEnum env, const std::vector<float>& points, int sound = 0)
    {
        // Must precede the construction below: the view keeps editing the sound that was selected
        // then, until ValueChanged() is called.
        state->SelectedSound = sound;
        EnvelopeData& e = data(env, sound);
        e.NumPoints = static_cast<int32_t>(points.size() / 2);
        for (int i = 0; i < e.NumPoints; ++i) {
            e.X[i] = points[2 * i];
            e.Y[i] = points[2 * i + 1];
        }
        // The last argument comes back as the menu's HelpContext when the view opens its menu.
        return add(new Envelope(kView, &listener, 4 + env, state.get(), env, menu, 17 + env));
    }
    EnvelopeData& data(EnvelopeEnum env, int sound = 0) { return state->Sounds[sound].Envelopes[env]; }
    void drag(CPoint from, CPoint to)
    {
        input->press(from.x, from.y);
        input->move(to.x, to.y, kLButton);
        input->release(to.x, to.y);
    }
};

TEST_F(EnvelopeTest, APressNearTwoPointsTakesTheLowerIndex)
{
    Envelope* envelope = make(ENV_PAN, {0, 0.5f, 0.5f, 0.5f, 0.53f, 0.5f, 1, 0.5f});
    // The pointer is 1 pixel across and 2 up from point 1, and 2 across and 2 up from point 2. The
    // press alone already moves the caught point to the pointer, before any move event.
    input->press(kLeft + 51, kBottom - 52);
    EXPECT_EQ(envelope->DragPoint, 1);
    EXPECT_FLOAT_EQ(data(ENV_PAN).X[1], 0.51f);
    EXPECT_FLOAT_EQ(data(ENV_PAN).Y[1], 0.52f);
    EXPECT_FLOAT_EQ(data(ENV_PAN).X[2], 0.53f);
    input->release(kLeft + 51, kBottom - 52);
    EXPECT_EQ(envelope->DragPoint, -1);
}

TEST_F(EnvelopeTest, AClickOnFreePlotAddsThePointAtThePointerAndKeepsTheLast)
{
    Envelope* envelope = make(ENV_PITCH, {0, 0.5f, 1, 0.2f});
    // The x of 0.4 falls between the two points, so the new one takes index 1 and the old last
    // point shifts to index 2 with its values intact.
    input->press(kLeft + 40, kBottom - 70);
    const EnvelopeData& e = data(ENV_PITCH);
    ASSERT_EQ(e.NumPoints, 3);
    EXPECT_EQ(envelope->DragPoint, 1);
    EXPECT_FLOAT_EQ(e.X[1], 0.4f);
    EXPECT_FLOAT_EQ(e.Y[1], 0.7f);
    EXPECT_FLOAT_EQ(e.X[2], 1.0f);
    EXPECT_FLOAT_EQ(e.Y[2], 0.2f);
    // The new point goes on being dragged.
    input->move(kLeft + 60, kBottom - 10, kLButton);
    EXPECT_FLOAT_EQ(e.X[1], 0.6f);
    EXPECT_FLOAT_EQ(e.Y[1], 0.1f);
    input->release(kLeft + 60, kBottom - 10);

    // Exactly on the left edge: X = 0, placed just after the first point.
    input->click(kLeft, kBottom - 30);
    // The click is 20 pixels below the first point, so it adds a point instead of catching that
    // one. Both now have X = 0, and Y[0] shows that the older one stayed in front.
    ASSERT_EQ(e.NumPoints, 4);
    EXPECT_FLOAT_EQ(e.X[1], 0.0f);
    EXPECT_FLOAT_EQ(e.Y[1], 0.3f);
    EXPECT_FLOAT_EQ(e.Y[0], 0.5f);
}

TEST_F(EnvelopeTest, NoPointIsAddedOutsideThePlotOrBeyondSixteen)
{
    make(ENV_FILTER, {0, 1, 1, 1});
    input->click(kView.left + 5, kBottom - 50);  // the label strip
    input->click(kLeft + 50, kView.bottom - 2);  // the bottom margin
    EXPECT_EQ(data(ENV_FILTER).NumPoints, 2);

    // Clicks land at 5, 11, ... 83 pixels, far enough apart that a click adds a point rather than
    // catching its neighbour: 2 + 14 = 16.
    for (int i = 0; i < 14; ++i) {
        input->click(kLeft + 5 + 6 * i, kBottom - 50);
    }
    ASSERT_EQ(data(ENV_FILTER).NumPoints, 16);
    // Comparing the whole record also catches a refused click that shifted points but left the
    // count alone.
    const EnvelopeData before = data(ENV_FILTER);
    input->click(kLeft + 95, kBottom - 20);
    EXPECT_EQ(std::memcmp(&before, &data(ENV_FILTER), sizeof before), 0);
}

struct DeleteCase {
    EnvelopeEnum env;
    std::vector<float> points;
    float x, y;  // where the right button is pressed
    int pointsAfter;
};

TEST_F(EnvelopeTest, RightClickDeletesOnlyWhatMayGo)
{
    // In the last case both rules of the level envelope are met: three points remain, and the one
    // at 0.02 still stands at full height.
    const DeleteCase cases[] = {
        {ENV_PAN, {0, 0.5f, 0.5f, 0.8f, 1, 0.5f}, 0, 0.5f, 3},  // first point
        {ENV_PAN, {0, 0.5f, 0.5f, 0.8f, 1, 0.5f}, 1, 0.5f, 3},  // last point
        {ENV_LEVEL, {0, 0, 0.5f, 1, 1, 0}, 0.5f, 1, 3},  // the level envelope keeps three
        {ENV_PAN, {0, 0.5f, 0.5f, 0.8f, 1, 0.5f}, 0.5f, 0.8f, 2},
        {ENV_LEVEL, {0, 0, 0.02f, 1, 0.5f, 1, 1, 0}, 0.5f, 1, 3},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "env " << c.env << " at " << c.x);
        // The views share one rectangle, so the previous one has to go before the next can receive
        // the clicks.
        frame->removeAll();
        make(c.env, c.points);
        const CPoint p = At(c.x, c.y);
        input->click(p.x, p.y, kRButton);
        const EnvelopeData& e = data(c.env);
        EXPECT_EQ(e.NumPoints, c.pointsAfter);
        // Compared exactly: the ends must sit at 0 and 1 themselves, not merely close to them.
        EXPECT_EQ(e.X[0], 0.0f);
        EXPECT_EQ(e.X[e.NumPoints - 1], 1.0f);
        // A right click on a point opens no menu, even where the deletion is refused.
        EXPECT_EQ(openMenu().size(), 0u);
    }
}

TEST_F(EnvelopeTest, RightClickOnFreeAreaOffersOnlyTheSoundMenu)
{
    make(ENV_OSC_MIX, {0, 0.5f, 1, 0.5f});
    for (CPoint where : {CPoint(kLeft + 50, kBottom - 80), CPoint(kView.left + 4, kView.top + 4)}) {
        input->click(where.x, where.y, kRButton);
        EXPECT_EQ(openMenu(), std::vector<std::string>{"Sound..."});
        EXPECT_EQ(menu->HelpContext, 17 + ENV_OSC_MIX);
        EXPECT_EQ(menu->ParamIndex, -1);
        choose(-1);
    }
    EXPECT_EQ(data(ENV_OSC_MIX).NumPoints, 2);
}

TEST_F(EnvelopeTest, DraggingPastANeighbourSwapsThemAndKeepsTheSamePoint)
{
    Envelope* envelope = make(ENV_PAN, {0, 0.5f, 0.3f, 0.1f, 0.6f, 0.9f, 1, 0.5f});
    const EnvelopeData& e = data(ENV_PAN);
    const CPoint start = At(0.3f, 0.1f);
    input->press(start.x, start.y);
    // The point goes from 0.3 to 0.8, past the neighbour at 0.6. The two trade slots, and
    // DragPoint follows from 1 to 2 so that the drag stays with the same point.
    input->move(kLeft + 80, kBottom - 20, kLButton);
    EXPECT_EQ(envelope->DragPoint, 2);
    EXPECT_FLOAT_EQ(e.X[1], 0.6f);
    EXPECT_FLOAT_EQ(e.Y[1], 0.9f);
    EXPECT_FLOAT_EQ(e.X[2], 0.8f);
    EXPECT_FLOAT_EQ(e.Y[2], 0.2f);
    // And back past it, and beyond the plot: limited to the edges, still sorted.
    input->move(kLeft - 40, kBottom + 40, kLButton);
    // The pointer is at -0.4 on both axes, which is limited to 0. The dragged point then ties with
    // the first one in X but stays behind it, at index 1.
    EXPECT_EQ(envelope->DragPoint, 1);
    EXPECT_FLOAT_EQ(e.X[1], 0.0f);
    EXPECT_FLOAT_EQ(e.Y[1], 0.0f);
    EXPECT_FLOAT_EQ(e.X[2], 0.6f);
    input->release(kLeft - 40, kBottom + 40);
}

TEST_F(EnvelopeTest, EndPointsMoveOnlyVerticallyAndThoseOfTheLevelNotAtAll)
{
    for (EnvelopeEnum env : {ENV_LEVEL, ENV_PAN, ENV_PITCH, ENV_FILTER, ENV_OSC_MIX}) {
        SCOPED_TRACE(testing::Message() << "env " << env);
        frame->removeAll();
        make(env, {0, 0.5f, 0.5f, 0.9f, 1, 0.5f});
        // Both drags also aim sideways, so an unchanged X shows that the horizontal part is
        // dropped while Y follows the pointer.
        drag(At(0, 0.5f), At(0.3f, 0.2f));
        drag(At(1, 0.5f), At(0.7f, 0.8f));
        const EnvelopeData& e = data(env);
        EXPECT_EQ(e.X[0], 0.0f);
        EXPECT_EQ(e.X[2], 1.0f);
        EXPECT_FLOAT_EQ(e.Y[0], env == ENV_LEVEL ? 0.5f : 0.2f);
        EXPECT_FLOAT_EQ(e.Y[2], env == ENV_LEVEL ? 0.5f : 0.8f);
    }
}

TEST_F(EnvelopeTest, TheLevelKeepsOnePointAtEightyPercent)
{
    make(ENV_LEVEL, {0, 0, 0.02f, 1, 0.5f, 1, 1, 0});
    const EnvelopeData& e = data(ENV_LEVEL);
    // Allowed all the way down, because the point at 0.02 still stands at 1.
    drag(At(0.5f, 1), At(0.5f, 0.1f));
    EXPECT_FLOAT_EQ(e.Y[2], 0.1f);
    // This is now the last point at or above 0.8, so it stops there although the pointer goes on
    // to 0.3.
    drag(At(0.02f, 1), At(0.02f, 0.3f));
    EXPECT_FLOAT_EQ(e.Y[1], 0.8f);
    // The other may rise above the floor again, and then this one is free.
    drag(At(0.5f, 0.1f), At(0.5f, 0.9f));
    // The press has to aim at 0.8, where the point was stopped, to catch it again.
    drag(At(0.02f, 0.8f), At(0.02f, 0.3f));
    EXPECT_FLOAT_EQ(e.Y[1], 0.3f);
}

TEST_F(EnvelopeTest, ValueChangedRetargetsTheSelectedSound)
{
    Envelope* envelope = make(ENV_PAN, {0, 0.5f, 1, 0.5f}, 0);
    state->SelectedSound = 2;
    state->Sounds[2].Envelopes[ENV_PAN].Set({0, 0.1f, 1, 0.1f});
    input->click(kLeft + 50, kBottom - 50);
    EXPECT_EQ(data(ENV_PAN, 0).NumPoints, 3);  // not targeted yet
    envelope->ValueChanged();
    input->click(kLeft + 50, kBottom - 50);
    // Sound 0 already has a point at this spot, so a click sent there would only have caught it.
    // The count of sound 2 is what proves the new target.
    EXPECT_EQ(data(ENV_PAN, 2).NumPoints, 3);
    EXPECT_EQ(data(ENV_PAN, 0).NumPoints, 3);
    // Lets the frame redraw before the pixel is read.
    frame->idle();
    EXPECT_EQ(pixel(kLeft + 50, kBottom - 80), DarkSoundCol[2]);  // the plot in sound 2's colours
}

TEST_F(EnvelopeTest, DrawsPointsAxesAndLabelsInTheSoundsColours)
{
    state->Sounds[1].Level = 73;
    make(ENV_LEVEL, {0, 0, 0.5f, 1, 1, 0}, 1);
    EXPECT_EQ(pixel(kView.left + 2, kView.top + 2), SaturatedSoundCol[1]);
    EXPECT_EQ(pixel(kLeft + 20, kBottom - 80), DarkSoundCol[1]);
    EXPECT_EQ(pixel(kLeft + 50, kBottom - 100), LightSoundCol[1]);  // the middle point's disc
    EXPECT_EQ(pixel(kLeft, kBottom - 50), SoundCol[1]);  // the upward axis
    // Counts the pixels in the label strip, beside the top of the plot, that differ from its
    // background. This shows that text was drawn, not what it says.
    int label = 0;
    for (int y = 18; y < 28; ++y) {
        for (int x = kView.left; x < kLeft; ++x) {
            label += pixel(x, y) != SaturatedSoundCol[1];
        }
    }
    EXPECT_GT(label, 10);  // "73%"
}

// Pixels of an arrow drawn alone on a transparent image, as set or not.
std::vector<bool> ArrowPixels(int dx, int dy, int side)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    {
        // The inner scope ends the drawing context before the surface is flushed and its bytes are
        // read.
        CDrawContext context(cr, CRect(0, 0, side, side));
        DrawArrow(&context, CPoint(side / 2, side / 2), dx, dy, kWhiteCColor, 3);
    }
    cairo_surface_flush(surface);
    std::vector<bool> set(side * side);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Byte 3 of an ARGB32 pixel is the alpha on a little-endian machine. A new image
            // surface starts out cleared, so a nonzero alpha marks a pixel the arrow touched,
            // however faintly.
            set[y * side + x] = data[y * stride + 4 * x + 3] != 0;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return set;
}

TEST(DrawArrow, DrawsItsHeadOnBothSidesOfTheShaft)
{
    // An odd side gives a true centre: c = 20, with 20 pixels on either side. The upward tip is
    // then at row 20 - 15 = 5.
    constexpr int side = 41;
    constexpr int c = side / 2;
    const std::vector<bool> up = ArrowPixels(0, -15, side);  // dx = 0: no division by zero
    const std::vector<bool> right = ArrowPixels(15, 0, side);
    int left = 0, rightOfUp = 0, above = 0, below = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            left += up[y * side + x] && x < c;
            rightOfUp += up[y * side + x] && x > c;
            above += right[y * side + x] && y < c;
            below += right[y * side + x] && y > c;
        }
    }
    EXPECT_GE(left, 2);
    // One pixel of difference is allowed for how the two strokes cover the pixel grid.
    EXPECT_NEAR(left, rightOfUp, 1);
    EXPECT_GE(above, 2);
    EXPECT_NEAR(above, below, 1);
    // The strokes reach three pixels back from the tip and no further.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Column c is left out because the shaft fills it from the centre to the tip. Off the
            // shaft, pixels may lie in columns 17 to 23 and no lower than row 8.
            if (up[y * side + x] && x != c) {
                EXPECT_LE(std::abs(x - c), 3);
                EXPECT_LE(y, c - 15 + 3);
            }
        }
    }
}

// The audio thread reads the count first and then the points it covers. Slots beyond the count
// hold a value no point can have before each round; while points are added and deleted the
// reader must never see one of them.
TEST_F(EnvelopeTest, TheCountNeverCoversAPointNotYetWritten)
{
    make(ENV_PITCH, {0, 0.5f, 1, 0.5f});
    EnvelopeData& e = data(ENV_PITCH);
    // The reader waits while the test itself writes the markers.
    std::atomic<bool> hold{false};
    // Answers hold: the reader sets it once it has stopped looking at the points.
    std::atomic<bool> held{false};
    auto unwritten = [&] {
        for (int i = Relaxed(e.NumPoints); i < kMaxEnvelopePoints; ++i) {
            SetRelaxed(e.X[i], -1.0f);
            SetRelaxed(e.Y[i], -1.0f);
        }
    };
    unwritten();
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread audio([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            if (hold.load()) {
                held = true;
                while (hold.load()) {
                }
                held = false;
                continue;
            }
            // Read once per pass, so the limit check and the loop use the same count even if the
            // other thread changes it meanwhile.
            const int n = Acquired(e.NumPoints);
            bool ok = n >= 2 && n <= kMaxEnvelopePoints;
            for (int i = 0; ok && i < n; ++i) {
                ok = Relaxed(e.X[i]) >= 0.0f && Relaxed(e.Y[i]) >= 0.0f;
            }
            bad.fetch_add(ok ? 0 : 1, std::memory_order_relaxed);
        }
    });
    auto* envelope = static_cast<Envelope*>(frame->getView(0));
    // A round goes from 2 points to 8 and back to 2. Deleting index 1 six times removes the added
    // points and leaves the ends.
    for (int round = 0; round < 600; ++round) {
        for (int i = 0; i < 6; ++i) {
            input->click(kLeft + 10 + 12 * i, kBottom - 40);
        }
        for (int i = 0; i < 6; ++i) {
            CPoint p;
            envelope->GetControlPointPos(p, 1);
            input->click(p.x, p.y, kRButton);
        }
        // The markers may be written only while the reader is parked. Otherwise a pass begun with
        // a larger count could meet a marker in a slot that was valid when it started, and report
        // a false error.
        hold = true;
        while (!held.load()) {
        }
        unwritten();
        hold = false;
        // Waits until the reader has left, so that a leftover true cannot answer the next round's
        // request.
        while (held.load()) {
        }
    }
    // Has to come before the join, since the reader loops until it sees this flag.
    stop = true;
    audio.join();
    EXPECT_EQ(e.NumPoints, 2);
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
