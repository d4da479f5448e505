/*
 * Drives a four-entry option menu with simulated mouse and key input, then checks the popup list
 * it opens, the index it ends with and the edit events it sends. The fixture puts the menu, tag 4,
 * into the base fixture's frame, and a click on it makes a popup the frame's overlay. The tests
 * fetch that popup afresh through the frame, so entry points must be worked out while the list is
 * open. Entry 1 is a separator, which matters for both the index counting and the key steps.
 */
#include "gui/menu_popup.h"
#include "gui/option_menu.h"
#include "gui_fixture.h"

class OptionMenuTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        menu = add(new COptionMenu(CRect(10, 10, 90, 24), &listener, 4));
        // The dash becomes a separator that still takes index 1, so Beta is entry 2 and Gamma
        // entry 3.
        for (const char* title : {"Alpha", "-", "Beta", "Gamma"}) {
            menu->addEntry(title);
        }
    }
    // Null when the frame has no overlay or the overlay is of another type, which is how the tests
    // see that the list has closed.
    MenuPopup* list() const { return dynamic_cast<MenuPopup*>(frame->getOverlay()); }
    CPoint centreOf(int32_t entry) const
    {
        const CRect r = list()->entryRect(entry);
        return CPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    }

    RecordingListener listener;
    COptionMenu* menu = nullptr;
};

TEST_F(OptionMenuTest, SeparatorsAreEntriesButNotCountedUnlessAsked)
{
    EXPECT_EQ(menu->getNbEntries(), 4);
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    menu->setCurrent(3);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    // Without the separator only Alpha and Beta come before Gamma, so 3 becomes 2.
    EXPECT_EQ(menu->getCurrentIndex(false), 2);
    menu->removeAllEntry();
    EXPECT_EQ(menu->getNbEntries(), 0);
    EXPECT_EQ(menu->getCurrentIndex(), -1);
}

TEST_F(OptionMenuTest, ClickOpensListOverEverythingAndAClickChooses)
{
    input->click(20, 15);
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(list()->getViewSize().top, 24);
    const CPoint beta = centreOf(2);
    input->move(beta.x, beta.y);
    EXPECT_EQ(pixel(int(beta.x), int(beta.y) + 5), (CColor{40, 80, 160, 255}));
    input->click(beta.x, beta.y);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(menu->getCurrentIndex(true), 2);
    // The value is the chosen index with the separator counted; without it Beta would give 1.
    EXPECT_EQ(menu->getValue(), 2.f);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 4", "changed 4", "end 4"}));
    // The editor hears only the two ends of the edit; the change itself goes to the listener.
    EXPECT_EQ(editor.events, (std::vector<std::string>{"begin 4", "end 4"}));
}

TEST_F(OptionMenuTest, SeparatorClicksDoNothingAndOutsideClicksDismiss)
{
    input->click(20, 15);
    const CPoint separator = centreOf(1);
    input->click(separator.x, separator.y);
    ASSERT_NE(list(), nullptr);
    input->click(190, 190);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(menu->getLastResult(), -1);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(OptionMenuTest, KeysMoveOverSeparatorsAndChooseOrCancel)
{
    menu->setCurrent(0);
    input->click(20, 15);
    EXPECT_EQ(list()->getHighlighted(), 0);
    input->key(0, VKEY_DOWN);
    EXPECT_EQ(list()->getHighlighted(), 2);
    input->key(0, VKEY_UP);
    EXPECT_EQ(list()->getHighlighted(), 0);
    input->key(0, VKEY_UP);
    // Up from the first entry wraps round to the last.
    EXPECT_EQ(list()->getHighlighted(), 3);
    input->key(0, VKEY_RETURN);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);

    input->click(20, 15);
    input->key(0, VKEY_DOWN);
    input->key(0, VKEY_ESCAPE);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_EQ(listener.count("changed 4"), 1);
}

TEST_F(OptionMenuTest, PopupAtAFramePointRunsTheCallbackAfterAChoice)
{
    COptionMenu loose(CRect(), &listener, 21);
    loose.remember();
    loose.addEntry("Map MIDI control");
    int called = 0;
    ASSERT_TRUE(loose.popup(frame, CPoint(150, 150), [&called](COptionMenu*) { ++called; }));
    // Placed inside the window even when the point is near its edge.
    EXPECT_LE(list()->getViewSize().right, 200);
    EXPECT_LE(list()->getViewSize().bottom, 200);
    const CPoint entry = centreOf(0);
    input->click(entry.x, entry.y);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(loose.getCurrentIndex(), 0);
    EXPECT_EQ(listener.count("changed 21"), 1);
    // A menu without entries has nothing to show, and popup reports that with false.
    EXPECT_FALSE(COptionMenu(CRect()).popup(frame, CPoint()));
}

TEST_F(OptionMenuTest, LongListsWrapIntoColumnsThatAreAllReachable)
{
    // One column cannot hold these: 200 pixels over 130 entries leaves about 1.5 pixels each.
    COptionMenu* controllers = add(new COptionMenu(CRect(100, 10, 190, 24), &listener, 9));
    for (int i = 0; i < 130; ++i) {
        controllers->addEntry(("CC " + std::to_string(i)).c_str());
    }
    input->click(110, 15);
    ASSERT_NE(list(), nullptr);
    EXPECT_GT(list()->getColumns(), 1);
    const CRect bounds = list()->getViewSize();
    EXPECT_GE(bounds.top, 0);
    EXPECT_LE(bounds.bottom, 200);
    EXPECT_GE(bounds.left, 0);
    EXPECT_LE(bounds.right, 200);
    const CPoint last = centreOf(129);
    input->click(last.x, last.y);
    EXPECT_EQ(controllers->getCurrentIndex(), 129);

    input->click(110, 15);
    input->key(0, VKEY_END);
    input->key(0, VKEY_RETURN);
    EXPECT_EQ(controllers->getCurrentIndex(), 129);
}

TEST_F(OptionMenuTest, ALetterJumpsToTheNextEntryStartingWithIt)
{
    menu->setCurrent(0);
    input->click(20, 15);
    // The title has a capital G, so the match ignores case. The search for A then wraps past the
    // end, and a letter that starts no title leaves the highlight where it was.
    input->key('g');
    EXPECT_EQ(list()->getHighlighted(), 3);
    input->key('A');
    EXPECT_EQ(list()->getHighlighted(), 0);
    input->key('z');
    EXPECT_EQ(list()->getHighlighted(), 0);
}

TEST_F(OptionMenuTest, ReleaseOfTheOpeningPressDoesNotChoose)
{
    input->press(20, 15);
    ASSERT_NE(list(), nullptr);
    const CPoint alpha = centreOf(0);
    // No move comes between press and release, so this still counts as the end of the opening
    // press although it lands on an entry.
    input->release(alpha.x, alpha.y);
    EXPECT_NE(list(), nullptr);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(OptionMenuTest, PressDragAndReleaseChoosesTheEntryUnderThePointer)
{
    input->press(20, 15);
    ASSERT_NE(list(), nullptr);
    const CPoint gamma = centreOf(3);
    // The move with the button held is what turns the press into a drag, so the release may
    // choose.
    input->move(gamma.x, gamma.y, kLButton);
    input->release(gamma.x, gamma.y);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);

    // A release where the press began leaves the list open for a second click; a drag released
    // outside the list closes it without a choice.
    input->click(20, 15);
    ASSERT_NE(list(), nullptr);
    input->key(0, VKEY_ESCAPE);
    input->press(20, 15);
    input->move(190, 190, kLButton);
    input->release(190, 190);
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(menu->getCurrentIndex(true), 3);
    EXPECT_EQ(listener.count("changed 4"), 1);
}
