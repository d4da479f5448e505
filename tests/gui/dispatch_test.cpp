/*
 * Injects pointer and key input into an offscreen frame and checks which views hear of it, in what
 * order and with which coordinates. Probes and panels write what happens to them into one shared
 * journal, and the fixture hands that out in portions, so an expectation covers just what came
 * since the last take(). Views added later lie above earlier ones, which the expected lines rely
 * on throughout. Further tests use the same fixture to check redraws on idle, edit gestures, value
 * ranges, reference counts and coordinate conversion.
 */
#include "gui/text_edit.h"
#include "gui/view_container.h"
#include "gui_fixture.h"

namespace {
// Shared by the views and the fixture, because destructors write to it too, at times when no test
// holds a pointer to the view any more.
std::vector<std::string> journal;

// A view that writes every event it gets, with the point, into the journal.
class Probe : public CControl {
public:
    // The answer applies to presses alone; moves and releases are always reported as handled. The
    // tag matters only to tests that read what a listener or the editor recorded.
    Probe(const char* name, const CRect& size, CMouseEventResult answer = kMouseEventHandled, int32_t tag = 0)
        : CControl(size, nullptr, tag), name(name), answer(answer)
    {
    }
    // Logging here lets a test see the exact moment at which the last reference goes.
    ~Probe() override { journal.push_back(name + " deleted"); }
    void draw(CDrawContext* context) override
    {
        // Red is the colour that pixel checks look for. Clearing the dirty flag at the end marks
        // the view as painted, so an idle without a new change does not raise the count.
        context->setFillColor(kRedCColor);
        context->drawRect(size, kDrawFilled);
        ++draws;
        setDirty(false);
    }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override { return log("down", where, answer); }
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        return log("moved", where, kMouseEventHandled);
    }
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState&) override { return log("up", where, kMouseEventHandled); }
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
    {
        journal.push_back(name + " entered");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
    {
        journal.push_back(name + " exited");
        return kMouseEventHandled;
    }

    int draws = 0;

private:
    // Logs the point as received, without converting it, so the lines show which coordinate system
    // the caller used. The int casts drop any fraction and keep the text short, as in "child moved
    // -45,-45".
    CMouseEventResult log(const char* event, const CPoint& where, CMouseEventResult result)
    {
        journal.push_back(name + " " + event + " " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
        return result;
    }
    std::string name;
    CMouseEventResult answer;
};

// A container that handles the presses none of its children took.
class Panel : public CViewContainer {
public:
    using CViewContainer::CViewContainer;
    ~Panel() override { journal.push_back("panel deleted"); }
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override
    {
        // The base class offers the press to the children first. A line is written only if none
        // took it, so "panel down" also proves that the children were passed over. Releases are
        // not logged by a panel, which is why no "panel up" appears in the expectations.
        const CMouseEventResult result = CViewContainer::onMouseDown(where, buttons);
        if (result == kMouseEventNotHandled) {
            journal.push_back("panel down");
            return kMouseEventHandled;
        }
        return result;
    }
    CMouseEventResult onMouseEntered(CPoint&, const CButtonState&) override
    {
        journal.push_back("panel entered");
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseExited(CPoint&, const CButtonState&) override
    {
        journal.push_back("panel exited");
        return kMouseEventHandled;
    }
};
}

class DispatchTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Deleting the views of the preceding test wrote lines during its teardown, so these must
        // go before the new test starts.
        journal.clear();
    }
    // Journal entries since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // The swap leaves the journal empty and moves the lines out without copying them.
        taken.swap(journal);
        return taken;
    }
    // Only the presses and releases since the last call.
    std::vector<std::string> takePresses()
    {
        std::vector<std::string> taken;
        for (const std::string& line : take()) {
            // "panel down" ends without a point, so the first pattern has no trailing space. Lines
            // that match neither pattern are lost, since take() has already emptied the journal.
            if (line.find(" down") != std::string::npos || line.find(" up ") != std::string::npos) {
                taken.push_back(line);
            }
        }
        return taken;
    }
};

using Lines = std::vector<std::string>;

TEST_F(DispatchTest, PressGoesToTopMostVisibleViewThatTakesIt)
{
    add(new Probe("below", CRect(0, 0, 100, 100)));
    Probe* declines = add(new Probe("declines", CRect(0, 0, 100, 100), kMouseEventNotHandled));
    Probe* hidden = add(new Probe("hidden", CRect(0, 0, 100, 100)));
    hidden->setVisible(false);
    take();
    // An opaque view that declines the press hides the views beneath it; a transparent one does not.
    input->click(10, 20);
    // No release is expected, because a press that nobody took leaves no view to receive it.
    EXPECT_EQ(takePresses(), (Lines{"declines down 10,20"}));
    declines->setTransparency(true);
    input->click(10, 20);
    // The declining view is asked first and gets no release; that goes to the view that took the
    // press. The probe on top is still invisible and is not asked at all.
    EXPECT_EQ(takePresses(), (Lines{"declines down 10,20", "below down 10,20", "below up 10,20"}));

    hidden->setVisible(true);
    input->click(10, 20);
    EXPECT_EQ(takePresses(), (Lines{"hidden down 10,20", "hidden up 10,20"}));
}

TEST_F(DispatchTest, MouseableAreaDecidesAndDisabledViewsArePassedOver)
{
    Probe* narrow = add(new Probe("narrow", CRect(0, 0, 100, 100)));
    narrow->setMouseableArea(CRect(0, 0, 50, 50));
    Probe* off = add(new Probe("off", CRect(0, 0, 100, 100)));
    off->setMouseEnabled(false);
    take();
    // The point lies inside both rectangles, but outside the mouseable area of one view and over
    // the disabled other. Checking the whole journal shows that not even a hover line was written.
    input->click(60, 60);
    EXPECT_TRUE(take().empty());
    input->click(49, 49);
    EXPECT_EQ(takePresses(), (Lines{"narrow down 49,49", "narrow up 49,49"}));
}

TEST_F(DispatchTest, ChildrenGetPointsInTheirParentsCoordinatesAndContainerHandlesTheRest)
{
    auto* panel = new Panel(CRect(50, 50, 150, 150));
    // The rectangle is relative to the panel, so in the frame this child covers 60 to 80 both
    // ways.
    panel->addView(new Probe("child", CRect(10, 10, 30, 30)));
    add(panel);
    take();
    input->click(65, 70);
    // The panel starts at 50,50, so 65,70 arrives as 15,20. The child's own origin is not
    // subtracted, or the line would read 5,10. Entering is reported from the outside in.
    EXPECT_EQ(take(), (Lines{"panel entered", "child entered", "child moved 15,20", "child down 15,20", "child up 15,20"}));
    // This is 70,70 inside the panel, beyond the child. The pointer never left the panel, so only
    // the child reports an exit and the panel is not entered again.
    input->click(120, 120);
    EXPECT_EQ(take(), (Lines{"child exited", "panel down"}));
}

TEST_F(DispatchTest, DragStaysWithTheViewThatTookThePress)
{
    auto* panel = new Panel(CRect(50, 50, 150, 150));
    panel->addView(new Probe("child", CRect(10, 10, 30, 30)));
    add(panel);
    add(new Probe("other", CRect(0, 0, 40, 40)));
    // The child takes this press at 15,15 and so captures the rest of the gesture.
    input->press(65, 65);
    take();
    input->move(5, 5, kLButton);
    // Captured points are still converted and may leave the container or turn negative: 300 - 50
    // is 250 and -20 - 50 is -70.
    input->move(300, -20, kLButton);
    input->release(5, 5);
    // Outside its rectangle and over another view, the captured view still gets the gesture; the
    // hover moves to the view under the pointer once the button is up.
    EXPECT_EQ(take(), (Lines{"child moved -45,-45", "child moved 250,-70", "child up -45,-45", "child exited",
                             "panel exited", "other entered"}));
}

TEST_F(DispatchTest, HoverMovesReachTheViewUnderThePointer)
{
    add(new Probe("a", CRect(0, 0, 40, 40)));
    add(new Probe("b", CRect(50, 0, 90, 40)));
    take();
    input->move(10, 10);
    input->move(60, 10);
    // Leaving the window has to end the hover although no further move arrives to show that the
    // pointer has gone.
    input->leave();
    EXPECT_EQ(take(), (Lines{"a entered", "a moved 10,10", "a exited", "b entered", "b moved 60,10", "b exited"}));
}

TEST_F(DispatchTest, RedrawsHappenOnIdleAndOnlyForDirtyViews)
{
    Probe* a = add(new Probe("a", CRect(0, 0, 40, 40)));
    Probe* b = add(new Probe("b", CRect(50, 0, 90, 40)));
    // add() idles once, which draws the new view. Adding the second probe must not draw this one
    // again, as their rectangles do not meet.
    ASSERT_EQ(a->draws, 1);
    a->setValue(0.5f);
    a->setDirty(true);
    // Marking a view dirty draws nothing by itself; the count rises at the next idle.
    EXPECT_EQ(a->draws, 1);
    frame->idle();
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 1);
    // Nothing has changed since the last idle, so this one must leave the count at 2.
    frame->idle();
    EXPECT_EQ(a->draws, 2);
}

TEST_F(DispatchTest, HiddenViewsDrawNothingAndUncoverWhatIsBelow)
{
    Probe* probe = add(new Probe("p", CRect(10, 10, 30, 30)));
    EXPECT_EQ(pixel(20, 20), kRedCColor);
    probe->setVisible(false);
    frame->idle();
    // Black is what the frame shows where no view paints, so hiding the probe must also repaint
    // the area it covered.
    EXPECT_EQ(pixel(20, 20), kBlackCColor);
    const int draws = probe->draws;
    probe->setDirty(true);
    frame->idle();
    EXPECT_EQ(probe->draws, draws);
}

TEST_F(DispatchTest, GesturesReachListenerAndEditorOnceWithTheTag)
{
    auto* panel = new Panel(CRect(0, 0, 100, 100));
    auto* control = new Probe("c", CRect(0, 0, 10, 10), kMouseEventHandled, 7);
    RecordingListener listener;
    control->setListener(&listener);
    panel->addView(control);
    add(panel);
    // An end without a begin must produce no line. The same holds for the repeated begin and the
    // surplus ends below, so one matched pair remains.
    control->endEdit();
    control->beginEdit();
    control->beginEdit();
    control->valueChanged();
    control->endEdit();
    control->endEdit();
    control->endEdit();
    EXPECT_EQ(listener.events, (Lines{"begin 7", "changed 7", "end 7"}));
    // The editor interface recorded here has only begin and end, so the value change shows up at
    // the listener alone.
    EXPECT_EQ(editor.events, (Lines{"begin 7", "end 7"}));
}

TEST_F(DispatchTest, ControlValuesAreClampedToTheirRange)
{
    CControl control(CRect(0, 0, 10, 10));
    control.setMin(-1);
    control.setMax(2);
    // Input and expected value: -5 is raised to the minimum -1, 0.5 lies in the range and stays, 9
    // is lowered to the maximum 2.
    for (auto [in, out] : {std::pair{-5.f, -1.f}, {0.5f, 0.5f}, {9.f, 2.f}}) {
        control.setValue(in);
        EXPECT_EQ(control.getValue(), out);
    }
}

TEST_F(DispatchTest, ContainersOwnTheirViewsAndReleaseThemWithThemselves)
{
    auto* panel = new Panel(CRect(0, 0, 100, 100));
    auto* kept = new Probe("kept", CRect(0, 0, 10, 10));
    panel->addView(new Probe("owned", CRect(0, 0, 10, 10)));
    panel->addView(kept);
    add(panel);
    // Puts the hover on the view about to be removed, so the count below would also reveal a
    // reference kept for hover tracking.
    input->move(5, 5);
    // With false the container does not release the view: its reference passes to the test, which
    // must call forget() itself.
    EXPECT_TRUE(panel->removeView(kept, false));
    EXPECT_EQ(kept->getNbReference(), 1);
    take();
    frame->removeView(panel);
    // The panel comes first because the body of a derived destructor runs before the base class
    // destructor, which lets go of the children.
    EXPECT_EQ(take(), (Lines{"panel deleted", "owned deleted"}));
    kept->forget();
    EXPECT_EQ(take(), (Lines{"kept deleted"}));
}

TEST_F(DispatchTest, BitmapsAreSharedByReference)
{
    auto* bitmap = new CBitmap(4, 4);
    {
        auto* view = new CView(CRect(0, 0, 4, 4));
        view->setBackground(bitmap);
        EXPECT_EQ(bitmap->getNbReference(), 2);
        auto* copy = new CView(*view);
        // The copied view must take a reference of its own. Otherwise releasing both views would
        // drop the bitmap's count once too often, and the test's own reference would be lost.
        EXPECT_EQ(bitmap->getNbReference(), 3);
        view->forget();
        copy->forget();
    }
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->forget();
}

TEST_F(DispatchTest, LocalToFrameAddsEveryContainersOrigin)
{
    auto* outer = new CViewContainer(CRect(20, 30, 180, 180));
    auto* inner = new CViewContainer(CRect(5, 6, 100, 100));
    auto* probe = new Probe("p", CRect(1, 2, 10, 10));
    inner->addView(probe);
    outer->addView(inner);
    add(outer);
    CPoint point(3, 4);
    probe->localToFrame(point);
    // The sums are 3 + 5 + 20 = 28 and 4 + 6 + 30 = 40. The probe's origin 1,2 is left out,
    // because a view's local points are already in its parent's coordinates.
    EXPECT_EQ(point, CPoint(28, 40));
    probe->frameToLocal(point);
    EXPECT_EQ(point, CPoint(3, 4));
}

TEST_F(DispatchTest, AControlRemovedMidGestureEndsTheHostsGesture)
{
    auto* control = add(new Probe("c", CRect(0, 0, 10, 10), kMouseEventHandled, 4));
    control->beginEdit();
    // The control never calls endEdit() here, so the end must come from the removal. The pointer
    // is not used afterwards.
    frame->removeView(control);
    EXPECT_EQ(editor.events, (Lines{"begin 4", "end 4"}));
}

namespace {
// Leaves its container when pressed and lets the press go on.
class Vanishing : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState&) override
    {
        // Removal may drop the last reference to this view, so nothing after it touches a member.
        getParentView()->removeView(this);
        return kMouseEventNotHandled;
    }
};
}

TEST_F(DispatchTest, AViewThatRemovesItselfOnAPressPassesItOnSafely)
{
    add(new Probe("below", CRect(0, 0, 50, 50)));
    add(new Vanishing(CRect(0, 0, 50, 50)));
    take();
    input->click(10, 10);
    EXPECT_EQ(takePresses(), (Lines{"below down 10,10", "below up 10,10"}));
    EXPECT_EQ(frame->getNbViews(), 1);
}

TEST_F(DispatchTest, AVisibleOverlayStopsClicksAndKeysForWhatLiesBeneath)
{
    add(new Probe("below", CRect(0, 0, 100, 100)));
    // The text holds no 'x', so finding one later would mean that the key got through.
    auto* field = add(new CTextEdit(CRect(10, 150, 150, 166), nullptr, 7, "name"));
    // A full-window container like a message box: a translucent layer and one button on it.
    auto* overlay = add(new Panel(CRect(0, 0, 200, 200)));
    overlay->setBackgroundColor(CColor{9, 5, 60, 215});
    overlay->addView(new Probe("button", CRect(80, 80, 120, 100)));
    overlay->setVisible(false);
    // The field has the focus before the overlay appears, so the key test shows that the overlay
    // blocks a field already chosen for typing.
    frame->setFocusView(field);
    overlay->setVisible(true);
    take();

    input->click(10, 20);
    input->click(90, 90);
    // The first click hits the overlay beside its button, so the panel takes it. The overlay
    // starts at 0,0, which leaves the button's point unchanged.
    EXPECT_EQ(takePresses(), (Lines{"panel down", "button down 90,90", "button up 90,90"}));
    EXPECT_FALSE(frame->platformKeyDown(VstKeyCode{'x', 0, 0}));
    EXPECT_EQ(field->getEditText().find('x'), std::string::npos);

    overlay->setVisible(false);
    input->click(10, 20);
    EXPECT_EQ(takePresses(), (Lines{"below down 10,20", "below up 10,20"}));
}

TEST_F(DispatchTest, AListOverTheWindowEndsTheHoverOfWhatIsBeneath)
{
    add(new Probe("hovered", CRect(0, 0, 100, 100)));
    input->move(10, 10);
    take();
    frame->showOverlay(new Probe("list", CRect(0, 120, 100, 180)));
    // The exit must come from opening the overlay itself, as the pointer has not moved.
    EXPECT_EQ(take(), (Lines{"hovered exited"}));
    input->move(12, 12);
    frame->closeOverlay(frame->getOverlay());
    input->move(14, 14);
    // The point 12,12 lies outside the list, yet the list gets the move while it is the overlay.
    // Once it is closed, the view beneath is entered anew and receives moves again.
    EXPECT_EQ(take(), (Lines{"list moved 12,12", "list deleted", "hovered entered", "hovered moved 14,14"}));
}
