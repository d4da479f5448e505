// The mixer strips and the sound edit pane inside the editor window, through the plug-in instance:
// where they sit, what the host hears of them, and how the host's, MIDI's and whole-state changes,
// selections and renames reach them.
#include "controls/int_adjuster.h"
#include "controls/knob.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "editor/envelope.h"
#include "editor/layout.h"
#include "editor/mixer_channel_editor.h"
#include "editor/sound_edit_pane.h"
#include "editor/midi_mapping_frame.h"
#include "editor_fixture.h"
#include "gui/menu_popup.h"
#include "state/parameter_layout.h"

namespace {

using Strip = MixerChannelEditor::Tag;
using Pane = SoundEditPane::Tag;

// The frame point at the centre of a control inside a pane.
CPoint CentreIn(const CView* pane, const CView* control)
{
    // A control's rectangle counts from its pane's corner and the pane's from the frame's, so the
    // pane's left and top are added once: a control spanning 20 to 40 in a pane at 100 has its
    // centre at 130.
    const CRect& p = pane->getViewSize();
    const CRect& c = control->getViewSize();
    return CPoint(p.left + (c.left + c.right) / 2, p.top + (c.top + c.bottom) / 2);
}

}  // namespace

TEST_F(EditorTest, ThePanesTakeTheirPlacesInBothWindowSizes)
{
    SetRelaxed(state().SelectedSound, 2);
    open();
    Editor& e = editor();
    // The last pass goes back to the small window. It catches a pane that moves out but not back,
    // and it leaves the editor in the size whose layout the pixel checks below use.
    for (int windowSize : {0, 1, 0}) {
        SCOPED_TRACE(windowSize);
        SetRelaxed(state().WindowSize, windowSize);
        e.ResizeWindow();
        const WindowLayout& layout = LayoutFor(windowSize);
        for (int s = 0; s < kNumSounds; ++s) {
            EXPECT_EQ(e.Mixers[s]->getViewSize(), layout.Mixer(s));
            EXPECT_EQ(e.Mixers[s]->Highlighted, s == 2);
            const CRect& r = layout.Mixer(s);
            EXPECT_EQ(e.Mixers[s]->Controls[Strip::kLen]->getViewSize(),
                      MixerStripControlRect(Strip::kLen, r.getWidth(), r.getHeight()));
        }
        EXPECT_EQ(e.SoundPane->getViewSize(), layout.SoundPane);
        EXPECT_EQ(e.SoundPane->getMouseableArea(), layout.SoundPane);
        // Children keep pane-relative rectangles, so the envelope is compared with the pane's own
        // layout table with no offset added, while the pane itself is compared in frame
        // coordinates.
        EXPECT_EQ(e.SoundPane->EnvelopeViews[ENV_OSC_MIX]->getViewSize(),
                  SoundPaneLayoutFor(windowSize).Controls[Pane::kFirstEnvelope + int(ENV_OSC_MIX)]);
    }
    // Drawn: the selected strip's outline is lit, the others are dark.
    idle();
    const CRect selected = LayoutFor(0).Mixer(2);
    const CRect other = LayoutFor(0).Mixer(0);
    EXPECT_EQ(input->pixel(selected.left, selected.top + 100), SoundCol[2]);
    EXPECT_EQ(input->pixel(other.left, other.top + 100), DarkSoundCol[0]);
}

TEST_F(EditorTest, AStripKnobIsOneGestureOnItsOwnParameter)
{
    open();
    // heard() hands over the lines recorded so far and starts afresh, so this call drops what
    // opening the window sent and the list below holds the drag alone.
    heard();
    MixerChannelEditor* strip = editor().Mixers[0];
    const CPoint comb = CentreIn(strip, strip->Controls[Strip::kComb]);
    input->press(comb.x, comb.y);
    // 200 pixels upward must be enough travel to run the knob to its top, so the final value can
    // be stated exactly, 1.000 for the host and 99 in the sound.
    input->move(comb.x, comb.y - 200, kLButton);
    input->release(comb.x, comb.y - 200);
    const Lines lines = heard();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "begin 48");
    EXPECT_EQ(lines.back(), "end 48");
    // The bounds leave out the first and last lines, already checked. rfind searching from
    // position 0 can match only at the start, so it is a prefix test.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("automate 48 ", 0), 0u) << lines[i];
    }
    EXPECT_EQ(lines[lines.size() - 2], "automate 48 1.000");
    EXPECT_EQ(state().Sounds[0].Comb, 99);

    // The sound pane's adjusters likewise: its feedback (tag 16) is not the shuffle amount.
    SetRelaxed(state().SelectedSound, 0);
    // Adjusters starts at the kLevel tag, so subtracting kLevel turns a tag into an index.
    // Parameter 47 belongs to sound 0, which is why that sound has to be the selected one here.
    IntAdjuster* feedback = editor().SoundPane->Adjusters[Pane::kFeedBack - Pane::kLevel];
    const CRect box = CRect(feedback->ValueRect).offset(editor().SoundPane->getViewSize().getTopLeft());
    const int before = state().Sounds[0].FeedBack;
    input->click(box.left + 3, box.top + 3, kRButton);
    char automated[32];
    // The right click raises the value by one and the host hears it divided by 99: from 49 it
    // would be 50 / 99, sent as 0.505. The starting value must be below 99 for this to hold.
    std::snprintf(automated, sizeof automated, "automate 47 %.3f", (before + 1) / 99.0);
    EXPECT_EQ(heard(), (Lines{"begin 47", automated, "end 47"}));
    EXPECT_EQ(state().Sounds[0].FeedBack, before + 1);
}

TEST_F(EditorTest, HostAndMIDIChangesOfASoundMoveItsStripAndThePane)
{
    SetRelaxed(state().SelectedSound, 1);
    open();
    Editor& e = editor();
    const int pan = SoundRecordParam(1, PAN);
    // The same value is held on two scales: the strip's knob keeps 0.75, and the pane's adjuster
    // shows -100 + 0.75 × 200 = 50. Sound 0's knob must stay where its own pan puts it, so a pan
    // of 0 reads 0.5.
    effect->setParameter(effect, pan, 0.75f);
    idle();
    EXPECT_EQ(e.Mixers[1]->Controls[Strip::kPan]->getValue(), 0.75f);
    EXPECT_EQ(static_cast<int>(e.SoundPane->Adjusters[Pane::kPan - Pane::kLevel]->getValue()), 50);
    EXPECT_EQ(e.Mixers[0]->Controls[Strip::kPan]->getValue(), (state().Sounds[0].Pan + 100) / 200.0f);

    // MIDI writes the state and tells the editor which parameter moved.
    SetRelaxed(state().Sounds[3].Compress, 99);
    // The notice carries the parameter's index and no value, so the state has to be written first.
    // The strip then shows the stored 99 as 99 / 99 = 1.0.
    plugin->GetEngine().Mailbox().MIDIAutomated(SoundRecordParam(3, COMPRESS));
    idle();
    EXPECT_EQ(e.Mixers[3]->Controls[Strip::kComp]->getValue(), 1.0f);
}

TEST_F(EditorTest, SelectingARenamingAndReloadingReachEveryPane)
{
    SetRelaxed(state().SelectedSound, 0);
    open();
    Editor& e = editor();

    // A click on the outline of sound 3's strip selects it everywhere.
    const CRect strip3 = e.Mixers[3]->getViewSize();
    input->click(strip3.left + 1, strip3.top + 120);
    EXPECT_EQ(state().SelectedSound, 3);
    EXPECT_TRUE(e.Mixers[3]->Highlighted);
    EXPECT_FALSE(e.Mixers[0]->Highlighted);
    EXPECT_EQ(e.SoundPane->Adjusters[0]->BackColour, SaturatedSoundCol[3]);
    EXPECT_TRUE(e.SoundPane->NameTabs[3]->Highlighted);

    // Its tab in the pane takes a new name, which its strip shows.
    const CPoint tab = CentreIn(e.SoundPane, e.SoundPane->NameTabs[3]);
    input->click(tab.x, tab.y);
    // The tab's sound is already selected, so the click above opened the name for editing. Twelve
    // backspaces outnumber the 11 characters a name keeps. "Tambourine 12" has 13 characters and
    // is cut after the 11th, which is the space.
    for (int i = 0; i < 12; ++i) {
        input->key(0, VKEY_BACK);
    }
    input->type("Tambourine 12");
    input->key(0, VKEY_RETURN);
    EXPECT_STREQ(state().Sounds[3].Name, "Tambourine ");
    EXPECT_STREQ(static_cast<SoundNameEdit*>(e.Mixers[3]->Controls[Strip::kName])->getText(), "Tambourine ");

    // A whole state from the host: selection, names and values come back from it.
    ExternalStateData_v2 other;
    other.SelectedSound = 1;
    other.Sounds[1].SetSoundName("Rim");
    other.Sounds[1].Level = 33;
    other.Sounds[1].Mute = true;
    // For effSetChunk an index of 0 means the whole bank rather than one program, and the value
    // argument is the size in bytes. Sound 3 was selected until now, so its highlight has to go
    // out as well.
    call(effSetChunk, 0, sizeof other, &other);
    idle();
    EXPECT_TRUE(e.Mixers[1]->Highlighted);
    EXPECT_FALSE(e.Mixers[3]->Highlighted);
    EXPECT_STREQ(static_cast<SoundNameEdit*>(e.Mixers[1]->Controls[Strip::kName])->getText(), "Rim");
    EXPECT_EQ(e.Mixers[1]->Controls[Strip::kLevel]->getValue(), 0.33f);
    EXPECT_STREQ(e.SoundPane->NameTabs[1]->getText(), "Rim");
    EXPECT_EQ(static_cast<int>(e.SoundPane->Adjusters[0]->getValue()), 33);
    EXPECT_TRUE(e.SoundPane->NameTabs[1]->Highlighted);
}

TEST_F(EditorTest, AnEnvelopeDraggedInTheWindowIsTheEnginesEnvelope)
{
    SetRelaxed(state().SelectedSound, 2);
    state().Sounds[2].Envelopes[ENV_PAN].Set({0.0f, 0.5f, 1.0f, 0.5f});
    open();
    Envelope* pan = editor().SoundPane->EnvelopeViews[ENV_PAN];
    const CPoint origin = editor().SoundPane->getViewSize().getTopLeft();
    const CRect plot = CRect(pan->PlotRect).offset(origin);
    input->press(plot.left + plot.getWidth() / 2, plot.top + 5);
    // The press puts a new point in the middle of the plot and the same gesture carries it to a
    // quarter of the width, so it ends up as point 1 of three. Y grows upward: 5 pixels below the
    // top of a plot 100 high would read 0.95.
    input->move(plot.left + plot.getWidth() / 4, plot.top + 5, kLButton);
    input->release(plot.left + plot.getWidth() / 4, plot.top + 5);
    const EnvelopeData& e = state().Sounds[2].Envelopes[ENV_PAN];
    ASSERT_EQ(e.NumPoints, 3);
    EXPECT_NEAR(e.X[1], 0.25f, 0.02f);
    EXPECT_NEAR(e.Y[1], 1.0f - 5.0f / plot.getHeight(), 0.01f);
    // Nothing has drained heard() since the window opened, so its size requests are still in the
    // list and are the one kind of line let through.
    for (const std::string& line : heard()) {
        EXPECT_EQ(line.rfind("size ", 0), 0u) << line;  // the envelope is no parameter
    }
}

TEST_F(EditorTest, MapMidiControlOnAStripKnobOpensTheMapAtItsParameter)
{
    open();
    MixerChannelEditor* strip = editor().Mixers[0];
    const CPoint comb = CentreIn(strip, strip->Controls[Strip::kComb]);
    input->click(comb.x, comb.y, kRButton);
    auto* list = dynamic_cast<MenuPopup*>(editor().getFrame()->getOverlay());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(editor().ControlContextMenu->ParamIndex, 48);
    EXPECT_EQ(editor().ControlContextMenu->MapItemIndex, 0);
    // Entry 0 is the position MapItemIndex was just checked to hold; finish() picks it without
    // aiming a click. The map is looked for after an idle.
    list->finish(0);
    idle();
    EXPECT_TRUE(editor().MidiMapFrame->isVisible());
    // The map's menu for that parameter is the list now open.
    EXPECT_NE(dynamic_cast<MenuPopup*>(editor().getFrame()->getOverlay()), nullptr);
}
