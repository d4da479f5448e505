// What each of the editor's controls does, the gesture brackets, and the engine's and host's
// changes reaching the controls at the next idle.
#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/labels.h"
#include "controls/menus.h"
#include "controls/sliders.h"
#include "editor/about_frame.h"
#include "editor_fixture.h"
#include "presets/presets.h"

#include <cstring>

namespace {
// Matches only lines that start with "automate", so begin, end and size entries do not count.
// Passing heard() straight in also empties the journal, so those lines cannot be examined again
// afterwards.
bool HeardAutomation(const Lines& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("automate", 0) == 0; });
}
}  // namespace

TEST_F(EditorTest, ParameterControlsSetTheirParameterThroughTheHost)
{
    open();
    // Empties the journal of anything logged while opening, so that the first case is compared
    // with its own line only.
    heard();
    Editor& e = editor();
    struct Case {
        CControl* control;
        float value;  // set on the control, or the menu entry
        // The host hears the normalised value, not the control's: a level of 2.0 is heard as 1.000
        // and 0.5 as 0.250, while pattern entry 31 is heard as 1.000.
        const char* heard;
    } cases[] = {
        {e.MixControl, 0.3f, "automate 1 0.300"},
        {e.InLevelSlider, 2.0f, "automate 0 1.000"},
        {e.OutLevelSlider, 0.5f, "automate 2 0.250"},
        {e.ShuffleControl, 0.75f, "automate 4 0.750"},
        {e.ShuffleMenu, 1, "automate 3 1.000"},
        {e.ShuffleMenu, 0, "automate 3 0.000"},
        {e.PatternMenu, 31, "automate 5 1.000"},
    };
    // Each comparison is with the whole journal, so a second notification or a stray gesture line
    // would fail the case. The shuffle menu goes to 1 before 0, which makes both of its cases
    // differ from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        c.control->setValue(c.value);
        e.valueChanged(c.control);
        EXPECT_EQ(heard(), (Lines{c.heard}));
    }
    // The state holds the level in the control's own range again: the 1.000 sent to the host has
    // come back as 2.0.
    EXPECT_FLOAT_EQ(state().InLevel, 2.0f);
    EXPECT_FLOAT_EQ(state().OutLevel, 0.5f);
    EXPECT_EQ(state().CurrentPattern, 31);
    // The controls follow at the next idle, through the one refresh path.
    idle();
    EXPECT_FLOAT_EQ(e.InLevelSlider->getValue(), 2.0f);
    EXPECT_EQ(e.PatternMenu->getCurrentIndex(true), 31);
    EXPECT_TRUE(e.PrevPatternButton->Enabled);
    EXPECT_FALSE(e.NextPatternButton->Enabled);
}

TEST_F(EditorTest, TempoBeatsSubstepsAndHostSyncGoIntoTheStateWithoutTellingTheHost)
{
    open();
    heard();
    Editor& e = editor();
    e.BPMAdjuster->setValue(140);
    e.valueChanged(e.BPMAdjuster);
    e.BeatsAdjuster->setValue(7);
    e.valueChanged(e.BeatsAdjuster);
    e.StepsAdjuster->setValue(3);
    e.valueChanged(e.StepsAdjuster);
    // Read before the click, so the check below is that the box toggles, whatever the initial
    // setting is.
    const bool sync = state().Sequencer.HostSync;
    clickOn(e.HostSyncBox);
    EXPECT_FLOAT_EQ(state().Sequencer.BPM, 140.0f);
    EXPECT_EQ(state().getPattern().Beats, 7);
    EXPECT_EQ(state().getPattern().StepsPerBeat, 3);
    EXPECT_EQ(state().Sequencer.HostSync, !sync);
    // Only automation is ruled out here; gesture lines left by the click on the box would still
    // pass.
    EXPECT_FALSE(HeardAutomation(heard()));
}

TEST_F(EditorTest, GesturesReachTheHostTwiceForTheEditorsControlsAndOnceForOthers)
{
    open();
    Editor& e = editor();
    // A drag on the dry/wet slider brackets parameter 1.
    const CRect mix = e.MixControl->getViewSize();
    input->press(mix.left + 100, mix.top + 10);
    input->move(mix.left + 200, mix.top + 10, kLButton);
    input->release(mix.left + 200, mix.top + 10);
    Lines lines = heard();
    // Counted rather than compared as a list, because the automation lines of the drag lie between
    // the brackets.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "begin 1"), 2);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "end 1"), 2);
    EXPECT_TRUE(HeardAutomation(lines));

    // The beats adjuster brackets the shuffle type; the tempo adjuster nothing.
    const CRect beats = e.BeatsAdjuster->ValueRect;
    input->click(beats.left + 5, beats.top + 5);
    // Being the whole journal, this also shows that a click on the beats sends no automation, and
    // that both begins come before both ends.
    EXPECT_EQ(heard(), (Lines{"begin 3", "begin 3", "end 3", "end 3"}));
    const CRect bpm = e.BPMAdjuster->ValueRect;
    input->click(bpm.left + 5, bpm.top + 5);
    EXPECT_EQ(heard(), Lines{});

    // A pane's control with a tag of its own, heard through the frame only.
    auto* paneControl = new CControl(CRect(300, 300, 310, 310), nullptr, 16);
    e.getFrame()->addView(paneControl);
    // Tag 16 maps to parameter 4 in the gesture table, hence the index heard below.
    paneControl->beginEdit();
    paneControl->endEdit();
    EXPECT_EQ(heard(), (Lines{"begin 4", "end 4"}));
}

TEST_F(EditorTest, HostChangesAndMIDIAutomationMoveTheControlsAtTheNextIdle)
{
    open();
    Editor& e = editor();
    // Sent through the effect's own function as a host would. The level is doubled on its way to
    // the slider, so 0.25 must show as 0.5.
    effect->setParameter(effect, 0, 0.25f);
    effect->setParameter(effect, 4, 0.6f);
    // Nothing moves until the editor's idle.
    EXPECT_NE(e.InLevelSlider->getValue(), 0.5f);
    idle();
    EXPECT_FLOAT_EQ(e.InLevelSlider->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(e.ShuffleControl->getValue(), 0.6f);

    // MIDI writes the fields itself and raises the notification from the audio thread.
    SetRelaxed(state().DryWet, 0.125f);
    SetRelaxed(state().CurrentPattern, 0);
    SetRelaxed(state().Patterns[0].Beats, 9);
    // The notification carries only a parameter index, 1 for dry/wet and 5 for the pattern. The
    // values are read from the state, so they must be stored there before the idle that handles
    // it.
    plugin->GetEngine().Mailbox().MIDIAutomated(1);
    plugin->GetEngine().Mailbox().MIDIAutomated(5);
    idle();
    EXPECT_FLOAT_EQ(e.MixControl->getValue(), 0.125f);
    // No notification was raised for the beats themselves: the pattern's notification has to
    // refresh the controls that show the pattern's contents too.
    EXPECT_EQ(e.BeatsAdjuster->getValue(), 9);
    EXPECT_FALSE(e.PrevPatternButton->Enabled);
    EXPECT_TRUE(e.NextPatternButton->Enabled);

    // The engine's tempo and host sync changes.
    SetRelaxed(state().Sequencer.BPM, 97.0f);
    SetRelaxed(state().Sequencer.HostSync, false);
    plugin->GetEngine().Mailbox().TempoChanged();
    plugin->GetEngine().Mailbox().HostSyncChanged();
    idle();
    EXPECT_FLOAT_EQ(e.BPMAdjuster->getValue(), 97.0f);
    EXPECT_FALSE(e.HostSyncBox->MyGetValue());
}

TEST_F(EditorTest, AFactoryPatternFromThePresetsMenuRefreshesTheWholeWindow)
{
    open();
    Editor& e = editor();
    SetRelaxed(state().Sequencer.BPM, 200.0f);
    SetRelaxed(state().WindowSize, 1);
    e.PresetsMenu->setCurrent(3);
    e.valueChanged(e.PresetsMenu);
    // Menu entries and presets share their numbering, so entry 3 loads preset 3.
    EXPECT_STREQ(state().Name, plugin->GetEngine().GetPresets()->getPresetName(3));
    idle();
    EXPECT_FLOAT_EQ(e.BPMAdjuster->getValue(), state().Sequencer.BPM);
    EXPECT_EQ(e.PatternMenu->getCurrentIndex(true), state().CurrentPattern);
    // The loaded state's window size is applied.
    EXPECT_EQ(e.getFrame()->getSize().getWidth(), state().WindowSize == 1 ? 780 : 620);

    // The import entry and the separator before it load nothing.
    const std::string name = state().Name;
    for (int entry : {16, 17}) {
        e.PresetsMenu->setCurrent(entry);
        e.valueChanged(e.PresetsMenu);
    }
    EXPECT_EQ(name, state().Name);
}

TEST_F(EditorTest, TheLogoAndTheHelpMenuShowTheAboutBoxAndTheLastHelpEntryRandomizes)
{
    open();
    Editor& e = editor();
    clickOn(e.LogoButton);
    EXPECT_TRUE(e.AboutBox->isVisible());
    // Hidden again so that the next check can only pass if the menu entry shows the box itself.
    e.AboutBox->setVisible(false);
    e.HelpMenu->setCurrent(2);
    e.valueChanged(e.HelpMenu);
    EXPECT_TRUE(e.AboutBox->isVisible());
    e.AboutBox->setVisible(false);

    // A byte copy of the whole state. The comparison after randomizing asks only that something
    // differs, not which fields do.
    std::vector<char> before(reinterpret_cast<char*>(&state()), reinterpret_cast<char*>(&state()) + sizeof(state()));
    e.HelpMenu->setCurrent(4);
    e.valueChanged(e.HelpMenu);
    EXPECT_NE(std::memcmp(before.data(), &state(), sizeof(state())), 0);
    idle();
    // The adjuster shows whole beats per minute, so the state's tempo is truncated before
    // comparing: 127.6 would be shown as 127.
    EXPECT_FLOAT_EQ(e.BPMAdjuster->getValue(), static_cast<float>(static_cast<int>(state().Sequencer.BPM)));
}

TEST_F(EditorTest, PresetSoundsArePoppedUpFromTheSoundMenuAndLoadIntoTheSelectedSound)
{
    open();
    Editor& e = editor();
    SetRelaxed(state().SelectedSound, 2);
    input->move(100, 100);
    e.SoundMenu->setCurrent(0);
    e.valueChanged(e.SoundMenu);
    ASSERT_NE(e.getFrame()->getOverlay(), nullptr);
    // Escape is meant to dismiss the open list; the choices below are then made by setting the
    // popup's entry and reporting the change directly.
    input->key(0, VKEY_ESCAPE);
    e.PresetSoundPopup->setCurrent(5);
    e.valueChanged(e.PresetSoundPopup);
    // Copied before the second load replaces it. Comparing two loads avoids naming any preset, but
    // relies on presets 5 and 0 having different names.
    std::string name = state().Sounds[2].Name;
    e.PresetSoundPopup->setCurrent(0);
    e.valueChanged(e.PresetSoundPopup);
    EXPECT_NE(name, std::string(state().Sounds[2].Name));
}

TEST_F(EditorTest, ChoosingTheSelectedSoundAgainChangesNothing)
{
    open();
    SetRelaxed(state().SelectedSound, 1);
    editor().ChangeSelectedSound(1);
    EXPECT_EQ(state().SelectedSound, 1);
    // Unlike the call above, this one names a different sound, so the state must follow.
    editor().HandleSelectedSoundChanged(3);
    EXPECT_EQ(state().SelectedSound, 3);
    EXPECT_FALSE(HeardAutomation(heard()));
}

TEST_F(EditorTest, TheGestureTableMapsEveryTag)
{
    // Indexed by control tag, with -1 for a tag that brackets no parameter. Several tags may share
    // one: 1, 2 and 15 all give parameter 3, and 17, 19 and 20 give 5.
    const int expected[23] = {1, 3, 3, -1, -1, 0, 2, -1, -1, -1, -1, -1, -1, -1, -1, 3, 4, 5, -1, 5, 5, -1, -1};
    for (int tag = 0; tag < 23; ++tag) {
        EXPECT_EQ(Editor::GetParameterIndexForControl(tag), expected[tag]) << tag;
    }
    // A tag beyond the table must also give -1.
    EXPECT_EQ(Editor::GetParameterIndexForControl(99), -1);
}
