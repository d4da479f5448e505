// The pattern menu, the rename field, the previous and next buttons and the shuffle menu in the
// editor window, driven by clicks and keys; selection goes through the host and comes back as the
// engine's notification at the next idle.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/labels.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "controls/sliders.h"
#include "editor/message_dialog.h"
#include "editor_fixture.h"
#include "gui/menu_popup.h"
#include "gui/text_button.h"

namespace {

// Fixture that opens the whole editor on patterns with distinct names, "pattern 0" upward, so a
// title or menu entry tells which pattern it came from. Its helpers act by clicks and then run an
// idle, since the controls catch up with the engine only there.
class PatternMenus : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        for (int i = 0; i < kNumPatterns; ++i) {
            PatternData_v2& pattern = state().Patterns[i];
            CopyText(pattern.Name, sizeof pattern.Name, ("pattern " + std::to_string(i)).c_str());
        }
        // Row 0 is drawn in the light colours of a selected row and the others in plain ones; the
        // block colour checks below depend on this. The names and the selection are set before
        // open(), so the window starts from them.
        state().SelectedSound = 0;
        open();
    }

    Editor& e() const { return editor(); }
    int Current() const { return Relaxed(state().CurrentPattern); }
    // Opens the pattern menu with a click on its face and chooses an entry with a click.
    void Choose(int index)
    {
        clickOn(e().PatternMenu);
        auto* list = dynamic_cast<MenuPopup*>(e().getFrame()->getOverlay());
        ASSERT_NE(list, nullptr) << "the pattern menu opened";
        const CRect entry = list->entryRect(index);
        input->click(entry.left + 3, entry.top + 3);
        ASSERT_EQ(e().getFrame()->getOverlay(), nullptr);
        // The engine announces a new selection and the editor takes it up at this idle; without it
        // the title and the grid would still show the old pattern.
        idle();
    }
    void Spin(SpinButton* button)
    {
        clickOn(button);
        idle();
    }
    // What the host heard since the last call, automation only.
    Lines Automated()
    {
        Lines automated;
        for (const std::string& line : heard()) {
            if (line.rfind("automate", 0) == 0) {
                automated.push_back(line);
            }
        }
        return automated;
    }
    static Lines Entries(const COptionMenu* menu)
    {
        Lines titles;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            titles.push_back(menu->getEntry(i)->getTitle());
        }
        return titles;
    }
    // getCell answers in frame coordinates, so the rectangle can be used for pixels without an
    // offset. The point 2 right and 4 down lies inside the block, clear of the line at the cell's
    // left edge.
    CColor BlockColour(int step, int row) const
    {
        CRect cell;
        e().PatternView->getCell(step, row, cell);
        return input->pixel(int(cell.left) + 2, int(cell.top) + 4);
    }
};

}  // namespace

TEST_F(PatternMenus, ThePatternMenuListsEveryPatternMarksTheCurrentAndShowsItsName)
{
    Choose(2);
    const Lines entries = Entries(e().PatternMenu);
    // 32 patterns, one separator and four commands make 37.
    ASSERT_EQ(entries.size(), 37u);
    for (int i = 0; i < kNumPatterns; ++i) {
        EXPECT_EQ(entries[i], "pattern " + std::to_string(i) + (i == 2 ? " <-" : "")) << i;
    }
    EXPECT_TRUE(e().PatternMenu->getEntry(32)->isSeparator());
    EXPECT_EQ(Lines(entries.begin() + 33, entries.end()), (Lines{"Rename", "Clear", "Copy", "Paste"}));
    EXPECT_STREQ(e().PatternMenu->Title, "pattern 2");
}

TEST_F(PatternMenus, EveryPatternChosenFromTheMenuIsTheOneTheEngineSelects)
{
    for (int i = 0; i < kNumPatterns; ++i) {
        Choose(i);
        EXPECT_EQ(Current(), i);
        char sent[32];
        // The pattern number is spread over 0 to 1 in 31 steps: pattern 1 is sent as 0.032 and
        // pattern 31 as 1.000. The host must give the number back by rounding, or neighbouring
        // patterns would be confused.
        std::snprintf(sent, sizeof sent, "automate 5 %.3f", i / 31.0);
        // The first pass also takes in what was recorded while the window opened, so opening it
        // may not automate anything.
        EXPECT_EQ(Automated(), (Lines{sent}));
        EXPECT_STREQ(e().PatternMenu->Title, ("pattern " + std::to_string(i)).c_str());
    }
}

TEST_F(PatternMenus, TheShuffleMenuMarksTheCurrentPatternsType)
{
    // Type 0 comes round twice so that the mark is seen moving in both directions. The menu's face
    // keeps its fixed title, unlike the pattern menu's.
    for (int type : {0, 1, 0}) {
        effect->setParameter(effect, SHUFFLE_TYPE, static_cast<float>(type));
        idle();
        EXPECT_EQ(Entries(e().ShuffleMenu), (type == 0 ? Lines{"Beat <-", "Step"} : Lines{"Beat", "Step <-"}));
        EXPECT_STREQ(e().ShuffleMenu->Title, "Shuffle");
    }
}

TEST_F(PatternMenus, TheSpinButtonsStopAtTheEndsAndWaitWhileRenaming)
{
    Choose(0);
    EXPECT_FALSE(e().PrevPatternButton->Enabled);
    EXPECT_TRUE(e().NextPatternButton->Enabled);
    // At pattern 0 the button is disabled and the click must do nothing: no wrap to pattern 31 and
    // no change of selection.
    Spin(e().PrevPatternButton);
    EXPECT_EQ(Current(), 0);
    Spin(e().NextPatternButton);
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(e().PrevPatternButton->Enabled);
    Spin(e().PrevPatternButton);
    EXPECT_EQ(Current(), 0);

    Choose(31);
    EXPECT_TRUE(e().PrevPatternButton->Enabled);
    EXPECT_FALSE(e().NextPatternButton->Enabled);
    Spin(e().NextPatternButton);
    EXPECT_EQ(Current(), 31);

    Choose(PatternManagement::kRename);
    ASSERT_TRUE(e().RenamingPattern());
    // The record is emptied after the rename has opened, so the check below sees only what the
    // button call would send.
    heard();
    // The call goes straight to the editor because a click might not reach the button. At pattern
    // 31 the previous button would otherwise lead to 30, so staying at 31 shows that the rename
    // blocks it.
    e().valueChanged(e().PrevPatternButton);  // the button lies under the open field's row, still reachable
    idle();
    EXPECT_EQ(Current(), 31);
    EXPECT_TRUE(heard().empty());
}

TEST_F(PatternMenus, ARenameOpensTheFieldAndCommitsTheFirst23Characters)
{
    Choose(4);
    Choose(PatternManagement::kRename);
    PopupNameEdit* field = e().PatternNameEdit;
    EXPECT_TRUE(e().RenamingPattern());
    EXPECT_FALSE(e().PatternMenu->isVisible());
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(e().getFrame()->getFocusView(), field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->getEditText(), "pattern 4");

    // "pattern 4" has 9 characters, so nine backspaces empty the field exactly.
    for (int i = 0; i < 9; ++i) {
        input->key(0, VKEY_BACK);
    }
    // 30 characters are typed, the alphabet and four digits. The 23rd is "w", where the name ends
    // both in the state and on the menu.
    input->type("abcdefghijklmnopqrstuvwxyz0123");
    input->key(0, VKEY_RETURN);
    idle();
    EXPECT_STREQ(state().Patterns[4].Name, "abcdefghijklmnopqrstuvw");
    EXPECT_FALSE(e().RenamingPattern());
    EXPECT_TRUE(e().PatternMenu->isVisible());
    EXPECT_FALSE(field->isVisible());
    EXPECT_STREQ(e().PatternMenu->Title, "abcdefghijklmnopqrstuvw");
    EXPECT_EQ(Entries(e().PatternMenu)[4], "abcdefghijklmnopqrstuvw <-");

    // Escape ends the rename too, with the name as it was; so does closing the window.
    Choose(PatternManagement::kRename);
    input->type("zz");
    // Escape must restore the menu as Return does, but drop the typed "zz".
    input->key(0, VKEY_ESCAPE);
    idle();
    EXPECT_FALSE(e().RenamingPattern());
    EXPECT_TRUE(e().PatternMenu->isVisible());
    EXPECT_STREQ(state().Patterns[4].Name, "abcdefghijklmnopqrstuvw");
    Choose(PatternManagement::kRename);
    // The window closes with the field still open, and the editor object is asked again
    // afterwards. A rename left pending would carry over into the next opening and keep the spin
    // buttons blocked.
    close();
    EXPECT_FALSE(e().RenamingPattern());
}

TEST_F(PatternMenus, PasteBeforeAnyCopyShowsTheMessageAndChangesNothing)
{
    // One flipped step makes the pattern differ from its initial contents, so a paste that wrote
    // an initial or blank pattern would show up in the comparison of the whole record.
    state().getPattern().Steps[1][3] = !state().getPattern().Steps[1][3];
    const PatternData_v2 before = state().getPattern();
    Choose(PatternManagement::kPaste);
    ASSERT_TRUE(e().MessageDialog->isVisible());
    EXPECT_STREQ(e().MessageDialog->Message->getText(), "You must copy a pattern before you can paste it!");
    EXPECT_TRUE(e().MessageDialog->OkButton->isVisible());
    // There is only OK to press, since this is a notice and not a question.
    EXPECT_FALSE(e().MessageDialog->YesButton->isVisible());
    EXPECT_EQ(std::memcmp(&state().getPattern(), &before, sizeof before), 0);
}

TEST_F(PatternMenus, APasteShowsTheCopiedPatternInEveryControlAtOnce)
{
    Choose(3);
    PatternData_v2& source = state().Patterns[3];
    source.Beats = 3;
    source.StepsPerBeat = 2;
    source.ShuffleType = 0;
    source.ShuffleAmount = 0.5f;
    std::memset(source.Steps, 0, sizeof source.Steps);
    source.Steps[2][1] = true;
    Choose(PatternManagement::kCopy);
    // The source is changed after the copy in both its steps and its beats. A paste that went back
    // to pattern 3 would bring 7 beats and no step, instead of 3 beats and the step.
    source.Steps[2][1] = false;  // the copy is a snapshot
    source.Beats = 7;

    // Two targets from one copy: a paste must not use the copy up, and the second title must be
    // "copy of pattern 3" again, not a copy of a copy.
    for (int target : {7, 9}) {
        SCOPED_TRACE(target);
        Choose(target);
        Choose(PatternManagement::kPaste);
        const PatternData_v2& pasted = state().Patterns[target];
        EXPECT_EQ(pasted.Beats, 3);
        EXPECT_TRUE(pasted.Steps[2][1]);
        EXPECT_EQ(e().BeatsAdjuster->getValue(), 3.0f);
        EXPECT_EQ(e().StepsAdjuster->getValue(), 2.0f);
        EXPECT_EQ(e().ShuffleControl->getValue(), 0.5f);
        EXPECT_EQ(Entries(e().ShuffleMenu)[0], "Beat <-");
        EXPECT_STREQ(e().PatternMenu->Title, "copy of pattern 3");
        EXPECT_EQ(BlockColour(1, 2), SoundCol[2]);
        CRect last;
        // 3 beats of 2 steps make six columns, so step 5 is the last. Its right edge meets the
        // view's only if the grid has taken over the pasted shape.
        e().PatternView->getCell(5, 0, last);
        EXPECT_EQ(last.right, e().PatternView->getViewSize().right) << "six columns";
    }
    EXPECT_FALSE(e().MessageDialog->isVisible());
}

TEST_F(PatternMenus, ClearEmptiesThePatternAndKeepsItsShape)
{
    Choose(5);
    PatternData_v2& pattern = state().Patterns[5];
    pattern.Beats = 5;
    pattern.StepsPerBeat = 3;
    pattern.ShuffleType = 0;
    pattern.ShuffleAmount = 0.25f;
    pattern.Steps[0][2] = true;
    // The pattern was written directly in the state, which tells nobody, so the grid has to be
    // marked for redrawing by hand.
    e().PatternView->setDirty(true);
    idle();
    // This confirms that the block was on screen before the clear; otherwise finding background
    // there afterwards would prove nothing.
    ASSERT_EQ(BlockColour(2, 0), LightSoundCol[0]) << "the selected row";
    Choose(PatternManagement::kClear);
    EXPECT_FALSE(pattern.Steps[0][2]);
    EXPECT_EQ(pattern.Beats, 5);
    EXPECT_EQ(pattern.StepsPerBeat, 3);
    EXPECT_EQ(pattern.ShuffleType, 0);
    EXPECT_EQ(pattern.ShuffleAmount, 0.25f);
    EXPECT_STREQ(e().PatternMenu->Title, "empty pattern");
    EXPECT_EQ(Entries(e().PatternMenu)[5], "empty pattern <-");
    EXPECT_EQ(Entries(e().ShuffleMenu)[0], "Beat <-");
    EXPECT_EQ(BlockColour(2, 0), ControlBk);
}

TEST_F(PatternMenus, AClickInTheGridSelectsItsSoundAndFlipsItsStep)
{
    CRect cell;
    e().PatternView->getCell(6, 3, cell);
    const bool before = state().getPattern().Steps[3][6];
    // Opening the window may have sent lines of its own; they are dropped so that the list at the
    // end covers this click alone.
    heard();
    input->click(cell.left + 1, cell.top + 1);
    EXPECT_EQ(state().getPattern().Steps[3][6], !before);
    EXPECT_EQ(Relaxed(state().SelectedSound), 3);
    // The grid reports the row, and the editor both stores the selection and hands it back to the
    // grid, so the two must agree.
    EXPECT_EQ(e().PatternView->SelectedSound, 3);
    EXPECT_TRUE(heard().empty()) << "steps and the selected sound are not parameters";
}

TEST_F(PatternMenus, TheGridFollowsTheHostsShuffleAndAWholeStateLoad)
{
    effect->setParameter(effect, SHUFFLE_TYPE, 0.0f);
    effect->setParameter(effect, SHUFFLE_AMOUNT, 0.0f);
    idle();
    CRect straight;
    e().PatternView->getCell(1, 0, straight);
    // With beat shuffle, raising the amount from 0 to 1 delays the second step. With four steps to
    // a beat it moves from 1 step to 2.5 steps in, so its left edge goes right.
    effect->setParameter(effect, SHUFFLE_AMOUNT, 1.0f);
    idle();
    CRect swung;
    e().PatternView->getCell(1, 0, swung);
    EXPECT_GT(swung.left, straight.left) << "the grid redrew with the new shuffle";

    // The image starts as a copy of the running state, so only the selection and the beats differ
    // from what is already loaded.
    auto image = std::make_unique<ExternalStateData_v2>(state());
    image->SelectedSound = 2;
    image->getPattern().Beats = 2;
    ASSERT_GT(plugin->setChunk(image.get(), kStateSize, false), 0);
    idle();
    EXPECT_EQ(e().PatternView->SelectedSound, 2);
    CRect last;
    // The steps per beat are read after the load. With four of them the last step of two beats is
    // 2 × 4 - 1 = 7, and it touches the right edge only if the grid now shows two beats.
    e().PatternView->getCell(2 * state().getPattern().StepsPerBeat - 1, 0, last);
    EXPECT_EQ(last.right, e().PatternView->getViewSize().right);
}
