/*
 * Checks editing in place by sending clicks and keys to two text fields in one frame and reading
 * back text, caret, selection and listener events. During an edit a field holds two strings: the
 * edit text follows each key, while getText() keeps the old text until the edit is committed.
 * Return or loss of focus commits, and Escape drops what was typed. The second field gives the
 * focus somewhere to go.
 */
#include "gui/text_edit.h"
#include "gui_fixture.h"

class TextEditTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        edit = add(new CTextEdit(CRect(10, 10, 150, 26), &listener, 18, "Pattern"));
        other = add(new CTextEdit(CRect(10, 40, 150, 56), &listener, 19, "Other"));
    }
    RecordingListener listener;
    CTextEdit* edit = nullptr;
    CTextEdit* other = nullptr;
};

TEST_F(TextEditTest, ReturnCommitsTheTypedText)
{
    input->click(20, 15);
    ASSERT_TRUE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), edit);
    // Opening selects the whole text, so without End the Backspace would empty the field. Here it
    // only turns Pattern into Patter, and the typed "ns 1" makes Patterns 1.
    input->key(0, VKEY_END);
    input->key(0, VKEY_BACK);
    input->type("ns 1");
    EXPECT_EQ(edit->getEditText(), "Patterns 1");
    EXPECT_STREQ(edit->getText(), "Pattern");
    input->key(0, VKEY_RETURN);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_STREQ(edit->getText(), "Patterns 1");
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin 18", "changed 18", "end 18"}));
}

TEST_F(TextEditTest, EscapeRestoresTheOldTextAndStillEndsTheEdit)
{
    input->click(20, 15);
    input->type("xyz");
    input->key(0, VKEY_ESCAPE);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_STREQ(edit->getText(), "Pattern");
    // The listener hears a change even though the text is back to the old one.
    EXPECT_EQ(listener.count("changed 18"), 1);
}

TEST_F(TextEditTest, FocusLeavingCommitsAndMovesToTheClickedField)
{
    input->click(20, 15);
    input->key(0, VKEY_END);
    input->type("!");
    // This point lies in the second field, so one click commits the first edit and opens the next.
    input->click(20, 45);
    EXPECT_STREQ(edit->getText(), "Pattern!");
    EXPECT_TRUE(other->isEditing());
    input->click(190, 190);
    EXPECT_FALSE(other->isEditing());
    EXPECT_EQ(listener.count("changed 18"), 1);
    EXPECT_EQ(listener.count("changed 19"), 1);
}

TEST_F(TextEditTest, CaretMovesAndDeleteRemovesAtIt)
{
    frame->setFocusView(edit);
    input->key(0, VKEY_HOME);
    // Delete drops the P, Right steps over the a, and the typed A gives aAttern.
    input->key(0, VKEY_DELETE);
    input->key(0, VKEY_RIGHT);
    input->type("A");
    input->key(0, VKEY_END);
    input->key(0, VKEY_SPACE);
    // The key carries a code point, which is stored as two UTF-8 bytes; the Backspace below must
    // remove both.
    input->key(0xe9);
    EXPECT_EQ(edit->getEditText(), "aAttern \xc3\xa9");
    input->key(0, VKEY_BACK);
    EXPECT_EQ(edit->getEditText(), "aAttern ");
}

TEST_F(TextEditTest, OpenFieldShowsFrameAndCaret)
{
    edit->setFontColor(kWhiteCColor);
    edit->setBackColor(kBlackCColor);
    frame->setFocusView(edit);
    input->key(0, VKEY_END);
    EXPECT_EQ(pixel(10, 10), kWhiteCColor);
    EXPECT_EQ(pixel(149, 25), kWhiteCColor);
    bool caret = false;
    // The caret's column depends on the font, so the scan looks for one that is white near both
    // top and bottom. It stops before 149, the frame's own column, which would match as well.
    for (int x = 40; x < 149 && !caret; ++x) {
        caret = pixel(x, 13) == kWhiteCColor && pixel(x, 22) == kWhiteCColor;
    }
    EXPECT_TRUE(caret);
}

TEST_F(TextEditTest, KeysWithoutAFocusedFieldAreNotTaken)
{
    EXPECT_FALSE(frame->platformKeyDown(VstKeyCode{'a', 0, 0}));
    frame->setFocusView(edit);
    EXPECT_TRUE(frame->platformKeyDown(VstKeyCode{'a', 0, 0}));
}

TEST_F(TextEditTest, OpeningSelectsTheTextSoThatTypingReplacesIt)
{
    input->click(20, 15);
    EXPECT_EQ(edit->getSelectionStart(), 0u);
    EXPECT_EQ(edit->getSelectionEnd(), 7u);
    input->type("Fill");
    EXPECT_EQ(edit->getEditText(), "Fill");

    // Backspace on a whole selection empties the field; Left ends a selection at its start.
    frame->setFocusView(other);
    input->key(0, VKEY_BACK);
    EXPECT_EQ(other->getEditText(), "");
    // Escape brings back Other, which the Backspace had emptied, for the next step.
    input->key(0, VKEY_ESCAPE);
    frame->setFocusView(other);
    input->key(0, VKEY_LEFT);
    input->type(">");
    EXPECT_EQ(other->getEditText(), ">Other");
}

TEST_F(TextEditTest, AClickInTheOpenFieldPlacesTheCaret)
{
    input->click(20, 15);
    // The text starts 3 pixels inside the field's left edge at 10, hence 13. One pixel past the
    // width of Pat is still closest to the gap after the t, so the caret goes to 3.
    const CCoord afterPat = 13 + CDrawContext::measureString(edit->getFont(), "Pat");
    input->click(afterPat + 1, 15);
    EXPECT_EQ(edit->getCaret(), 3u);
    EXPECT_EQ(edit->getSelectionStart(), edit->getSelectionEnd());
    input->type("-");
    EXPECT_EQ(edit->getEditText(), "Pat-tern");
    // Clicks to the left of the text or beyond its end go to the nearest end of it.
    input->click(12, 15);
    EXPECT_EQ(edit->getCaret(), 0u);
    input->click(148, 15);
    EXPECT_EQ(edit->getCaret(), edit->getEditText().size());
}

TEST_F(TextEditTest, ALongTextScrollsToKeepTheCaretInView)
{
    input->click(20, 15);
    input->type("A rather long pattern name that overflows");
    EXPECT_GT(edit->getScroll(), 0);
    // The caret is drawn inside the field, near its right edge.
    bool caretNearRight = false;
    for (int x = 120; x < 149 && !caretNearRight; ++x) {
        caretNearRight = pixel(x, 13) == edit->getFontColor() && pixel(x, 22) == edit->getFontColor();
    }
    EXPECT_TRUE(caretNearRight);
    input->key(0, VKEY_HOME);
    EXPECT_EQ(edit->getScroll(), 0);
}
