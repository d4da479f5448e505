/*
 * Exercises option menus and two kinds of name field: where they react to clicks, how choosing
 * from a list reports back, and which colours they take. An open list is the frame's overlay, so
 * the tests look there for it and click the rectangles it gives for its entries. Setters and
 * redraws are separate steps for some of these views, which is why idle calls stand between
 * changes and pixel checks.
 */
#include "controls/menus.h"
#include "controls/palette.h"
#include "controls_fixture.h"

class MenusTest : public ControlTest {};

TEST_F(MenusTest, TitleBoxKeepsItsWidthAcrossResizes)
{
    CRect top(0, 0, 49, 12);
    // A title width of 0 takes the width of the rectangle at construction, here 49. Later resizes
    // move the title and set its height but leave that width, just as with the explicit 30, where
    // 58 + 30 = 88.
    auto* fitted = add(new MyOptionMenu(top, &listener, 8, "Presets", true, 0, nullptr, HELP_GENERAL, 0, false));
    CRect row(58, 140, 100, 150);
    auto* fixed = add(new MyOptionMenu(row, &listener, 15, "Shuffle", true, 30, menu, HELP_SHUFFLE, 3, false));
    fitted->setViewSize(CRect(0, 20, 100, 32));
    fixed->setViewSize(CRect(58, 180, 200, 190));
    EXPECT_EQ(fitted->TitleRect, CRect(0, 20, 49, 32));
    EXPECT_EQ(fixed->TitleRect, CRect(58, 180, 88, 190));
}

TEST_F(MenusTest, LeftClickOnTheTitleChoosesWithoutChangingTheTitle)
{
    CRect rect(10, 10, 110, 24);
    auto* shuffle = add(new MyOptionMenu(rect, &listener, 15, "Shuffle", true, 50, menu, HELP_SHUFFLE, 3, false));
    shuffle->addEntry("By beat");
    shuffle->addEntry("By step");
    // The title box is 50 wide and ends at x 60, so this click lies in the view but beside the
    // title and opens nothing.
    input->click(80, 15);
    EXPECT_EQ(frame->getOverlay(), nullptr);
    input->click(20, 15);
    auto* list = dynamic_cast<MenuPopup*>(frame->getOverlay());
    ASSERT_NE(list, nullptr);
    // The rectangle is copied before the click, because choosing an entry closes the list.
    const CRect second = list->entryRect(1);
    input->click(second.left + 5, second.top + 5);
    EXPECT_EQ(shuffle->getCurrentIndex(), 1);
    EXPECT_EQ(listener.count("changed 15"), 1);
    EXPECT_STREQ(shuffle->Title, "Shuffle");
}

TEST_F(MenusTest, TopMenusWithoutRightClickMenuLetRightClicksPass)
{
    CRect rect(10, 10, 110, 24);
    auto* help = add(new MyOptionMenu(rect, &listener, 13, "Help", true, 0, nullptr, HELP_GENERAL, 0, false));
    CPoint where(20, 15);
    // Calling the handler directly shows its return value: the press is reported as not handled,
    // and so stays free for other views.
    EXPECT_EQ(help->onMouseDown(where, CButtonState(kRButton)), kMouseEventNotHandled);
    input->click(20, 15, kRButton);
    EXPECT_EQ(frame->getOverlay(), nullptr);
}

TEST_F(MenusTest, SetTextAndSetColorShowOnTheNextRedraw)
{
    CRect rect(10, 10, 110, 24);
    auto* presets = add(new MyOptionMenu(rect, &listener, 8, "Presets", false, 0, nullptr, HELP_GENERAL, 0, false));
    EXPECT_EQ(pixel(12, 12), ControlBk);
    presets->SetColor(kBlackCColor, kRedCColor, kWhiteCColor);
    // Neither setter marks the view dirty. The idle pass below therefore still shows the old face,
    // and a caller has to call setDirty before the new colours and text appear.
    presets->SetText("Other");
    frame->idle();
    EXPECT_EQ(pixel(12, 12), ControlBk);
    presets->setDirty(true);
    frame->idle();
    EXPECT_EQ(pixel(12, 12), kRedCColor);
    EXPECT_STREQ(presets->Title, "Other");
    // Hovering redraws by itself, and the frame takes the third colour given.
    input->move(20, 15);
    EXPECT_EQ(pixel(10, 10), kWhiteCColor);
}

TEST_F(MenusTest, SoundNamesTakeTheirColoursAndOnlyTheSelectedOneOpens)
{
    struct Case {
        bool soundColoured;
        bool highlighted;
        CColor font;
        CColor back;
    };
    const CColor dark{64, 64, 64, 255};
    // The dark back needs both flags, a coloured sound and the highlight. The font depends on the
    // first alone.
    for (const Case& c : {Case{true, true, LightSoundCol[1], dark}, Case{true, false, LightSoundCol[1], ControlBk},
                          Case{false, true, kWhiteCColor, ControlBk}, Case{false, false, kWhiteCColor, ControlBk}}) {
        CRect rect(10, 10, 60, 25);
        SoundNameEdit name(rect, &listener, 1, 1, c.soundColoured, c.highlighted, menu);
        EXPECT_EQ(name.getFontColor(), c.font);
        EXPECT_EQ(name.getBackColor(), c.back);
        EXPECT_EQ(name.getFrameColor(), dark);
    }
    CRect rect(10, 10, 60, 25);
    auto* name = add(new SoundNameEdit(rect, &listener, 1, 1, true, false, menu));
    name->setText("Kick");
    // A click on a sound that isn't selected leaves the field closed; after SetHighlight the same
    // click opens it for editing.
    input->click(20, 15);
    EXPECT_FALSE(name->isEditing());
    name->SetHighlight(true);
    EXPECT_EQ(name->getBackColor(), dark);
    input->click(20, 15);
    EXPECT_TRUE(name->isEditing());
}

TEST_F(MenusTest, PopupOpensTheNameFieldOnce)
{
    CRect rect(10, 10, 160, 23);
    auto* field = add(new PopupNameEdit(rect, &listener, 18, menu));
    field->setText("Pattern 1");
    field->popup();
    EXPECT_EQ(frame->getFocusView(), field);
    // Typing replaces the whole old name, so opening the field must have selected it. The second
    // popup keeps the typed text instead of starting over with the stored name.
    input->type("x");
    field->popup();
    EXPECT_EQ(field->getEditText(), "x");
    // Return commits the text and is the one point where the listener hears of a change.
    input->key(0, VKEY_RETURN);
    EXPECT_STREQ(field->getText(), "x");
    EXPECT_EQ(listener.count("changed 18"), 1);
    EXPECT_EQ(field->getFont(), kNormalFontVerySmall);
}

TEST_F(MenusTest, TheTitleLosesItsHoverFrameWhenTheListOpensAndStaysPlainAfterItCloses)
{
    CRect rect(10, 10, 60, 22);
    auto* top = add(new MyOptionMenu(rect, &listener, 12, "Window Size", true, 0, nullptr, HELP_GENERAL, 0, false));
    top->addEntry("Small <-");
    top->addEntry("Large");
    input->move(20, 15);
    EXPECT_TRUE(top->MouseOver);
    input->click(20, 15);
    ASSERT_NE(frame->getOverlay(), nullptr);
    // The title drops its hover state as the list opens, although the pointer hasn't left it.
    EXPECT_FALSE(top->MouseOver);
    const CRect large = dynamic_cast<MenuPopup*>(frame->getOverlay())->entryRect(1);
    input->click(large.left + 5, large.top + 5);
    EXPECT_EQ(frame->getOverlay(), nullptr);
    EXPECT_FALSE(top->MouseOver);
    // The title's frame is drawn in the face colour again, not the hover colour.
    EXPECT_EQ(pixel(10, 10), ControlBk);
}
