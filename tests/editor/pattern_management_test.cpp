// Pattern management with the window's pattern controls in an offscreen frame, over an in-process
// plug-in instance: selection goes through the host interface and comes back as the engine's
// parameter notification, as in the editor.
#include <cstring>
#include <memory>
#include <string>

#include "controls/palette.h"
#include "editor/pattern_management.h"
#include "grid_fixture.h"
#include "state/relaxed.h"
#include "vst/base_dll.h"

namespace {


// The editor's part: reports of the controls to pattern management, the engine's notifications
// back to it at idle, and the message box.
class EditorStandIn : public IControlListener, public EditorNotifications, public PatternManagementOwner {
public:
    explicit EditorStandIn(Engine& engine) : engine(engine) {}
    void valueChanged(CControl* control) override { patterns->valueChanged(control); }
    void AllExternalDataChanged() override {}
    void setParameter(int index, float) override { patterns->ParameterChanged(index); }
    void NotifyMIDIAutomate(int) override {}
    void BPMChanged() override {}
    void HostSyncChanged() override {}
    void ShowError(const char* text) override { errors.emplace_back(text); }
    void PostError(const char*) override {}
    void Idle() { engine.Mailbox().Deliver(*this); }

    Engine& engine;
    PatternManagement* patterns = nullptr;
    std::vector<std::string> errors;
};

class PatternMenus : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        for (int i = 0; i < kNumPatterns; ++i) {
            PatternData_v2& pattern = State().Patterns[i];
            CopyText(pattern.Name, sizeof pattern.Name, ("pattern " + std::to_string(i)).c_str());
        }
        engine().Mailbox().Discard();
        stand.patterns = &patterns;
        CRect small = kSmallGrid;
        controls.PatternView = Open(&State(), engine().GetInternalState(), small);
        controls.BeatsAdjuster = add(new IntAdjuster(CRect(442, 5, 495, 21), &stand, 2, 1, 16, "", "", " Beats",
                                                     " Beat", 50, IA_PLAIN, menu, HELP_TEMPO, -1, false));
        controls.StepsAdjuster = add(new IntAdjuster(CRect(496, 5, 565, 21), &stand, 1, 1, 8, "", "", " Substeps",
                                                     " Substep", 65, IA_PLAIN, menu, HELP_TEMPO, -1, false));
        CRect shuffleMenu(58, 140, 100, 150);
        controls.ShuffleMenu = add(new MyOptionMenu(shuffleMenu, &stand, 15, "Shuffle", true, 0, menu, HELP_SHUFFLE,
                                                    SHUFFLE_TYPE, false));
        CRect shuffle(100, 138, 250, 152);
        controls.ShuffleControl = add(new ShuffleSlider(shuffle, &stand, 16, *frame, menu));
        CRect name(390, 139, 542, 152);
        controls.PatternMenu = add(new MyOptionMenu(name, &stand, kPatternMenuTag, "<pattern>", true, 0, menu,
                                                    HELP_PATTERN, PATTERN, false));
        controls.PatternNameEdit = add(new PopupNameEdit(name, &stand, kPatternNameTag, menu));
        controls.PatternNameEdit->setVisible(false);
        controls.PrevPatternButton =
            add(new SpinButton(CRect(368, 139, 389, 152), &stand, kPrevPatternTag, true, menu, HELP_PATTERN, PATTERN));
        controls.NextPatternButton = add(
            new SpinButton(CRect(543, 139, 564, 152), &stand, kNextPatternTag, false, menu, HELP_PATTERN, PATTERN));
        patterns.Attach(controls);
        patterns.PopulateShuffleMenu();
        patterns.PopulatePatternMenu();
        patterns.SetPatternSpinEnables();
        frame->idle();
    }

    Engine& engine() { return plugin->GetEngine(); }
    ExternalStateData_v2& State() { return *plugin->GetEngine().GetExternalState(); }
    int Current() { return Relaxed(State().CurrentPattern); }
    // The editor's idle: notifications, then the frame.
    void Idle()
    {
        stand.Idle();
        frame->idle();
    }
    // Opens the pattern menu with a click on its face and chooses an entry with a click.
    void Choose(int index)
    {
        input->click(400, 145);
        auto* list = dynamic_cast<MenuPopup*>(frame->getOverlay());
        ASSERT_NE(list, nullptr) << "the pattern menu opened";
        const CRect entry = list->entryRect(index);
        input->click(entry.left + 3, entry.top + 3);
        ASSERT_EQ(frame->getOverlay(), nullptr);
        Idle();
    }
    void Select(int index)
    {
        patterns.PatternMenuChosen(index);
        Idle();
    }
    std::vector<std::string> Entries(COptionMenu* menu) const
    {
        std::vector<std::string> titles;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            titles.push_back(menu->getEntry(i)->getTitle());
        }
        return titles;
    }
    void ClickSpin(SpinButton* button)
    {
        const CRect& r = button->getViewSize();
        input->click(r.left + 5, r.top + 5);
        Idle();
    }

    std::unique_ptr<BaseDLL> plugin = std::make_unique<BaseDLL>(&QuietHost);
    EditorStandIn stand{plugin->GetEngine()};
    PatternManagement patterns{plugin->GetEngine(), *plugin, stand};
    PatternControls controls;
};

}  // namespace

TEST_F(PatternMenus, ThePatternMenuListsEveryPatternMarksTheCurrentAndShowsItsName)
{
    Select(2);
    const std::vector<std::string> entries = Entries(controls.PatternMenu);
    ASSERT_EQ(entries.size(), 37u);
    for (int i = 0; i < kNumPatterns; ++i) {
        EXPECT_EQ(entries[i], "pattern " + std::to_string(i) + (i == 2 ? " <-" : "")) << i;
    }
    EXPECT_TRUE(controls.PatternMenu->getEntry(32)->isSeparator());
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 33, entries.end()),
              (std::vector<std::string>{"Rename", "Clear", "Copy", "Paste"}));
    EXPECT_STREQ(controls.PatternMenu->Title, "pattern 2");
}

TEST_F(PatternMenus, EveryPatternChosenFromTheMenuIsTheOneTheEngineSelects)
{
    for (int i : {31, 0, 1, 17}) {
        Choose(i);
        EXPECT_EQ(Current(), i);
    }
    for (int i = 0; i < kNumPatterns; ++i) {
        Select(i);
        EXPECT_EQ(Current(), i);
        EXPECT_STREQ(controls.PatternMenu->Title, ("pattern " + std::to_string(i)).c_str());
    }
}

TEST_F(PatternMenus, TheShuffleMenuMarksTheCurrentPatternsType)
{
    for (int type : {0, 1, 0}) {
        plugin->setParameter(SHUFFLE_TYPE, static_cast<float>(type));
        Idle();
        EXPECT_EQ(Entries(controls.ShuffleMenu),
                  (type == 0 ? std::vector<std::string>{"Beat <-", "Step"} : std::vector<std::string>{"Beat", "Step <-"}));
        EXPECT_STREQ(controls.ShuffleMenu->Title, "Shuffle");
    }
}

TEST_F(PatternMenus, TheSpinButtonsStopAtTheEndsAndWaitWhileRenaming)
{
    EXPECT_EQ(Current(), 0);
    EXPECT_FALSE(controls.PrevPatternButton->Enabled);
    EXPECT_TRUE(controls.NextPatternButton->Enabled);
    ClickSpin(controls.PrevPatternButton);
    EXPECT_EQ(Current(), 0);
    ClickSpin(controls.NextPatternButton);
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(controls.PrevPatternButton->Enabled);
    ClickSpin(controls.PrevPatternButton);
    EXPECT_EQ(Current(), 0);

    Select(31);
    EXPECT_TRUE(controls.PrevPatternButton->Enabled);
    EXPECT_FALSE(controls.NextPatternButton->Enabled);
    ClickSpin(controls.NextPatternButton);
    EXPECT_EQ(Current(), 31);
    patterns.NextPattern();
    EXPECT_EQ(Current(), 31);

    Select(PatternManagement::kRename);
    ASSERT_TRUE(patterns.RenamingPattern);
    patterns.PreviousPattern();
    Idle();
    EXPECT_EQ(Current(), 31);
}

TEST_F(PatternMenus, ARenameOpensTheFieldAndCommitsTheFirst23Characters)
{
    Select(4);
    Choose(PatternManagement::kRename);
    PopupNameEdit* field = controls.PatternNameEdit;
    EXPECT_TRUE(patterns.RenamingPattern);
    EXPECT_FALSE(controls.PatternMenu->isVisible());
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(frame->getFocusView(), field);
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->getEditText(), "pattern 4");

    for (int i = 0; i < 9; ++i) {
        input->key(0, VKEY_BACK);
    }
    input->type("abcdefghijklmnopqrstuvwxyz0123");
    input->key(0, VKEY_RETURN);
    Idle();
    EXPECT_STREQ(State().Patterns[4].Name, "abcdefghijklmnopqrstuvw");
    EXPECT_FALSE(patterns.RenamingPattern);
    EXPECT_TRUE(controls.PatternMenu->isVisible());
    EXPECT_FALSE(field->isVisible());
    EXPECT_STREQ(controls.PatternMenu->Title, "abcdefghijklmnopqrstuvw");
    EXPECT_EQ(Entries(controls.PatternMenu)[4], "abcdefghijklmnopqrstuvw <-");

    // Escape ends the rename too, with the name as it was.
    Choose(PatternManagement::kRename);
    input->type("zz");
    input->key(0, VKEY_ESCAPE);
    Idle();
    EXPECT_FALSE(patterns.RenamingPattern);
    EXPECT_TRUE(controls.PatternMenu->isVisible());
    EXPECT_STREQ(State().Patterns[4].Name, "abcdefghijklmnopqrstuvw");
}

TEST_F(PatternMenus, PasteBeforeAnyCopyShowsTheMessageAndChangesNothing)
{
    State().getPattern().Steps[1][3] = true;
    const PatternData_v2 before = State().getPattern();
    Choose(PatternManagement::kPaste);
    EXPECT_EQ(stand.errors, (std::vector<std::string>{"You must copy a pattern before you can paste it!"}));
    EXPECT_EQ(std::memcmp(&State().getPattern(), &before, sizeof before), 0);
}

TEST_F(PatternMenus, APasteShowsTheCopiedPatternInEveryControlAtOnce)
{
    Select(3);
    PatternData_v2& source = State().Patterns[3];
    source.Beats = 3;
    source.StepsPerBeat = 2;
    source.ShuffleType = 0;
    source.ShuffleAmount = 0.5f;
    std::memset(source.Steps, 0, sizeof source.Steps);
    source.Steps[2][1] = true;
    Choose(PatternManagement::kCopy);
    EXPECT_TRUE(stand.errors.empty());
    source.Steps[2][1] = false;  // the copy is a snapshot
    source.Beats = 7;

    for (int target : {7, 9}) {
        SCOPED_TRACE(target);
        Select(target);
        Choose(PatternManagement::kPaste);
        const PatternData_v2& pasted = State().Patterns[target];
        EXPECT_EQ(pasted.Beats, 3);
        EXPECT_TRUE(pasted.Steps[2][1]);
        EXPECT_EQ(controls.BeatsAdjuster->getValue(), 3.0f);
        EXPECT_EQ(controls.StepsAdjuster->getValue(), 2.0f);
        EXPECT_EQ(controls.ShuffleControl->getValue(), 0.5f);
        EXPECT_EQ(Entries(controls.ShuffleMenu)[0], "Beat <-");
        EXPECT_STREQ(controls.PatternMenu->Title, "copy of pattern 3");
        EXPECT_EQ(BlockColour(controls.PatternView, 1, 2), SoundCol[2]);
        EXPECT_EQ(Cell(controls.PatternView, 5, 0).right, kSmallGrid.right) << "six columns";
    }
    EXPECT_TRUE(stand.errors.empty());
}

TEST_F(PatternMenus, ClearEmptiesThePatternAndKeepsItsShape)
{
    Select(5);
    PatternData_v2& pattern = State().Patterns[5];
    pattern.Beats = 5;
    pattern.StepsPerBeat = 3;
    pattern.ShuffleType = 0;
    pattern.ShuffleAmount = 0.25f;
    pattern.Steps[0][2] = true;
    controls.PatternView->setDirty(true);
    frame->idle();
    ASSERT_EQ(BlockColour(controls.PatternView, 2, 0), SoundCol[0]);
    Choose(PatternManagement::kClear);
    EXPECT_FALSE(pattern.Steps[0][2]);
    EXPECT_EQ(pattern.Beats, 5);
    EXPECT_EQ(pattern.StepsPerBeat, 3);
    EXPECT_EQ(pattern.ShuffleType, 0);
    EXPECT_EQ(pattern.ShuffleAmount, 0.25f);
    EXPECT_STREQ(controls.PatternMenu->Title, "empty pattern");
    EXPECT_EQ(Entries(controls.PatternMenu)[5], "empty pattern <-");
    EXPECT_EQ(Entries(controls.ShuffleMenu)[0], "Beat <-");
    EXPECT_EQ(BlockColour(controls.PatternView, 2, 0), ControlBk);
}
