/*
 * Tests the light-up box, the check box and the spin button through simulated mouse input, the
 * events their listener records and the pixels they draw. A test adds a control at a fixed
 * rectangle, clicks or moves the mouse in frame coordinates, and compares colours at chosen
 * points. After a change made directly through the control, frame->idle() has to run before pixels
 * are read, so that the new state has been drawn.
 */
#include "controls/buttons.h"
#include "controls/palette.h"
#include "controls_fixture.h"

class ButtonsTest : public ControlTest {};

TEST_F(ButtonsTest, TogglesFlipOncePerLeftPressAndMySetValueIsSilent)
{
    auto* solo = add(new LightUpBox(CRect(10, 10, 40, 24), &listener, 9, "Solo", 0, false, menu, true));
    auto* sync = add(new CheckBox(CRect(10, 40, 100, 60), &listener, 4, "Host Sync", menu, HELP_TEMPO, false));
    input->click(20, 15);
    input->click(20, 50);
    EXPECT_TRUE(solo->MyGetValue());
    EXPECT_TRUE(sync->MyGetValue());
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 9", "changed 9", "end 9", "begin 4", "changed 4", "end 4"}));
    input->click(20, 15);
    EXPECT_FALSE(solo->MyGetValue());
    // Emptied so that the checks below see only what follows the clicks.
    listener.events.clear();
    solo->MySetValue(true);
    sync->MySetValue(false);
    EXPECT_TRUE(solo->MyGetValue());
    EXPECT_FALSE(sync->MyGetValue());
    EXPECT_TRUE(listener.events.empty());
    // A right click on the check box opens the menu and leaves the tick alone.
    input->click(20, 50, kRButton);
    // The tick was cleared above, so a right click that toggled it would show up as true.
    EXPECT_FALSE(sync->MyGetValue());
    EXPECT_TRUE(listener.count("changed 4") == 0);
}

TEST_F(ButtonsTest, LitBoxAndTickAreDrawn)
{
    auto* mute = add(new LightUpBox(CRect(10, 10, 40, 24), &listener, 10, "Mute", 0, false, menu, false));
    EXPECT_EQ(pixel(12, 12), ControlBk);
    EXPECT_EQ(pixel(10, 10), (CColor{64, 64, 64, 255}));
    mute->MySetValue(true);
    frame->idle();
    EXPECT_EQ(pixel(12, 12), (CColor{148, 148, 148, 255}));

    auto* box = add(new CheckBox(CRect(10, 40, 100, 60), &listener, 4, "Host Sync", menu, HELP_TEMPO, false));
    // The box is a square as high as the control, set at its right end: 100 - 20 = 80. The label
    // gets the rest.
    EXPECT_EQ(box->BoxRect, CRect(80, 40, 100, 60));
    EXPECT_EQ(box->LabelRect, CRect(10, 40, 80, 60));
    // One pixel smaller on each side than the box, which keeps the outline out of the count.
    const CRect tickArea(81, 41, 99, 59);
    EXPECT_EQ(count(tickArea, kWhiteCColor), 0);
    box->MySetValue(true);
    // The test marks the box for redrawing itself, so it makes no claim that MySetValue does so.
    box->setDirty(true);
    frame->idle();
    EXPECT_GT(count(tickArea, kWhiteCColor), 8);
    // The tick's corner: (left + w/2, bottom - h/4).
    EXPECT_EQ(pixel(90, 54), kWhiteCColor);
}

TEST_F(ButtonsTest, CheckBoxShowsItsHoverFrame)
{
    auto* box = add(new CheckBox(CRect(10, 40, 100, 60), &listener, 4, "Host Sync", menu, HELP_TEMPO, false));
    // The box is grey on the black face; its outline shows only under the mouse.
    EXPECT_EQ(pixel(85, 45), kGreyCColor);
    EXPECT_EQ(pixel(80, 40), kBlackCColor);
    // This point is on the label, not on the box, so the whole control reacts to the mouse
    // although only the box gets the outline.
    input->move(30, 50);
    EXPECT_TRUE(box->MouseOver);
    EXPECT_EQ(pixel(80, 40), kWhiteCColor);
    // Right and bottom edges are exclusive, so (99, 59) is the last pixel of a box that ends at
    // (100, 60).
    EXPECT_EQ(pixel(99, 59), kWhiteCColor);
    input->move(200, 150);
    EXPECT_EQ(pixel(80, 40), kBlackCColor);
}

TEST_F(ButtonsTest, DisabledSpinButtonIgnoresPressesAndDrawsGrey)
{
    // The button is disabled until Enable(true) is called; nothing is switched off here.
    auto* up = add(new SpinButton(CRect(10, 10, 31, 23), &listener, 19, true, menu, HELP_PATTERN, 5));
    const CColor grey{142, 142, 142, 255};
    const CRect face(10, 10, 31, 23);
    EXPECT_GT(count(face, grey), 10);
    EXPECT_EQ(count(face, kWhiteCColor), 0);
    input->move(20, 15);
    input->click(20, 15);
    input->click(20, 15, kRButton);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(openMenu().empty());
    EXPECT_FALSE(up->WasClicked);
    // The mouse is still over the button, yet the corner keeps the background colour: no hover
    // frame while disabled.
    EXPECT_EQ(pixel(10, 10), ControlBk);

    up->Enable(true);
    frame->idle();
    EXPECT_EQ(count(face, grey), 0);
    // The tip of the upper chevron sits at the top, two pixels down.
    EXPECT_EQ(pixel(19, 13), kWhiteCColor);
    // Enabling it a second time changes nothing and must not ask for a redraw. The idle() above
    // has already dealt with the first request.
    up->Enable(true);
    EXPECT_FALSE(up->isDirty());
}

TEST_F(ButtonsTest, EnabledSpinButtonReportsClicksAndKeepsItsClickedFill)
{
    auto* down = add(new SpinButton(CRect(10, 10, 31, 23), &listener, 20, false, menu, HELP_PATTERN, 5));
    down->Enable(true);
    input->click(13, 20);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 20", "changed 20", "end 20"}));
    // The value is back at 0 after the click, so a press is told by its events and not by the
    // value.
    EXPECT_EQ(down->getValue(), 0.f);
    // With the mouse away the hover frame is gone, and the fill and border left by the click can
    // be read.
    input->move(200, 150);
    EXPECT_EQ(pixel(12, 12), (CColor{128, 128, 128, 255}));
    EXPECT_EQ(pixel(10, 10), (CColor{95, 95, 95, 255}));
    input->move(13, 20);
    EXPECT_EQ(pixel(10, 10), kWhiteCColor);
    // Pointing down: the tip at the bottom, two pixels up.
    EXPECT_EQ(pixel(19, 20), kWhiteCColor);
}
