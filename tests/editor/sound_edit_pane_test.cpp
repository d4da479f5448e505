/*
 * Checks the sound edit pane on its own, with a recording owner in place of the editor window. The
 * fixture opens the pane on sound 0 with sound 1 given different values, so switching sounds has a
 * visible effect. Clicks and adjuster changes go out through the pane and are checked in the
 * sound's state and in the owner's lists of events and automation; host values come in through
 * setParameter and are checked on the controls. Pixels are read where the result exists only as a
 * drawing.
 */
#include "editor/sound_edit_pane.h"

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "editor/envelope.h"
#include "editor/layout.h"
#include "state/parameter_layout.h"
#include "tests/editor/pane_fixture.h"

namespace {

using Tag = SoundEditPane::Tag;

// The pane sits 10 pixels in from the frame's corner, so mixing up pane and frame coordinates
// would shift a click or a pixel. It is 348 by 268, the small window's size.
const CRect kPane(10, 10, 358, 278);

class SoundPaneTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        state->SelectedSound = 0;
        // Sound 1 gets its values before the pane is added, while sound 0 is the selected one, so
        // they can appear only after a later selection.
        state->Sounds[1].Level = 42;
        state->Sounds[1].OscType[0] = OSC_NOISE;
        state->Sounds[1].InvertOsc2 = true;
        pane = addPane(kPane);
    }
    IntAdjuster* adjuster(int tag) const { return pane->Adjusters[tag - Tag::kLevel]; }
    // The user sets an adjuster to a value.
    void adjust(int tag, int value)
    {
        adjuster(tag)->setValue(static_cast<float>(value));
        pane->valueChanged(adjuster(tag));
    }
    CPoint centre(int tag) const
    {
        // Layout 0 is the small window's. A test that switches the pane to the large size cannot
        // use this to aim clicks.
        const CRect& r = SoundPaneLayoutFor(0).Controls[tag];
        return CPoint(kPane.left + (r.left + r.right) / 2, kPane.top + (r.top + r.bottom) / 2);
    }
    SoundEditPane* pane = nullptr;
};

TEST_F(SoundPaneTest, LaysItsControlsOutForEitherWindow)
{
    pane->setViewSize(CRect(0, 0, 444, 345));
    pane->SetLargeSize();
    EXPECT_EQ(pane->EnvelopeViews[ENV_OSC_MIX]->getViewSize(), CRect(301, 112, 436, 258));
    EXPECT_EQ(pane->NameTabs[3]->getViewSize(), CRect(1, 0, 66, 15));
    EXPECT_EQ(adjuster(Tag::kPitchEnvRange)->getViewSize(), CRect(153, 325, 292, 337));
    EXPECT_EQ(pane->InvertBox->getMouseableArea(), CRect(349, 258, 436, 271));
    // The pane's own rectangle is still 444 by 345 here, so the small positions have to come from
    // the layout table and not from the pane's current size.
    pane->SetSmallSize();
    EXPECT_EQ(pane->EnvelopeViews[ENV_PITCH]->getViewSize(), CRect(121, 166, 228, 248));
    EXPECT_EQ(pane->OscMenus[1]->getViewSize(), CRect(237, 201, 285, 214));
    EXPECT_EQ(adjuster(Tag::kLength)->getViewSize(), CRect(237, 8, 340, 21));
}

TEST_F(SoundPaneTest, SelectingASoundThroughItsTabRecoloursAndReloadsThePane)
{
    input->click(centre(Tag::kFirstNameTab + 1).x, centre(Tag::kFirstNameTab + 1).y);
    EXPECT_EQ(owner.events, std::vector<std::string>{"select 1"});
    EXPECT_EQ(state->SelectedSound, 1);
    EXPECT_FALSE(pane->NameTabs[1]->isEditing());  // a tab of another sound only selects
    // The adjusters' tags run without a gap from kLevel to kPitchEnvRange, so the loop reaches the
    // whole array through its index.
    for (int tag = Tag::kLevel; tag <= Tag::kPitchEnvRange; ++tag) {
        EXPECT_EQ(adjuster(tag)->BackColour, SaturatedSoundCol[1]) << tag;
        EXPECT_EQ(adjuster(tag)->ValueBackColour, DarkSoundCol[1]) << tag;
        EXPECT_EQ(adjuster(tag)->ForeColour, LightSoundCol[1]) << tag;
    }
    for (MyOptionMenu* menu : pane->OscMenus) {
        EXPECT_EQ(menu->BackColour, SaturatedSoundCol[1]);
        EXPECT_EQ(menu->ForeColour, LightSoundCol[1]);
    }
    EXPECT_EQ(pane->InvertBox->BoxColour, DarkSoundCol[1]);
    EXPECT_EQ(adjuster(Tag::kLevel)->getValue(), 42);
    EXPECT_STREQ(pane->OscMenus[0]->Title, "NOISE");
    EXPECT_TRUE(pane->InvertBox->MyGetValue());
    for (int i = 0; i < kNumSounds; ++i) {
        EXPECT_EQ(pane->NameTabs[i]->Highlighted, i == 1) << i;
    }
    // The sample is taken 20 pixels above the envelope's centre, on the plot's ground, to show
    // that the envelopes are redrawn in the new sound's colour as well.
    EXPECT_EQ(pixel(centre(Tag::kFirstEnvelope + int(ENV_FILTER)).x, centre(Tag::kFirstEnvelope + int(ENV_FILTER)).y - 20),
              DarkSoundCol[1]);

    // The selected tab takes its own clicks, to edit the name.
    input->click(centre(Tag::kFirstNameTab + 1).x, centre(Tag::kFirstNameTab + 1).y);
    // The count is still 1: clicking the selected tab must not announce the selection again.
    EXPECT_EQ(owner.events.size(), 1u);
    EXPECT_TRUE(pane->NameTabs[1]->isEditing());
}

// Each case tests one adjuster in both directions. userValue is set by the user and must reach the
// host as parameterValue; then hostValue arrives from the host and must appear as shown. The
// second value differs from the first, so a control that ignored the host would fail.
struct ScalingCase {
    Tag tag;
    SoundField field;
    int userValue;
    float parameterValue;
    float hostValue;
    int shown;
};

TEST_F(SoundPaneTest, AdjustersScaleToTheirParametersBothWays)
{
    // Pan maps -100..100 to 0..1, so 0.75 shows 50. The others start at 0 and divide by their
    // range: length 1000 / 4000 = 0.25, pitch envelope 12 / 48 = 0.25, pan envelope 30 / 100 =
    // 0.3.
    const ScalingCase cases[] = {
        {Tag::kPan, PAN, -100, 0.0f, 0.75f, 50},
        {Tag::kPan, PAN, 100, 1.0f, 0.5f, 0},
        {Tag::kPitch, PITCH, 119, 1.0f, 60.0f / 119.0f, 60},
        {Tag::kPitch, PITCH, 0, 0.0f, 1.0f, 119},
        {Tag::kLength, LENGTH, 1000, 0.25f, 0.5f, 2000},
        {Tag::kPitchEnvRange, PITCH_ENV, 12, 0.25f, 1.0f, 48},
        {Tag::kCompression, COMPRESS, 99, 1.0f, 1.0f / 99.0f, 1},
        {Tag::kPanEnvRange, PAN_ENV, 30, 0.3f, 0.07f, 7},
    };
    for (int s : {0, 2}) {
        state->SelectedSound = s;
        // The selection was written straight into the state, so the pane has to be told to reload
        // before it works on the new sound.
        pane->AllValuesChanged();
        for (const ScalingCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "sound " << s << " tag " << c.tag << " value " << c.userValue);
            owner.automated.clear();
            adjust(c.tag, c.userValue);
            ASSERT_EQ(owner.automated.size(), 1u);
            // Each sound takes 11 consecutive parameters and the records run backwards: sound 0
            // starts at 39, sound 2 at 39 - 22 = 17.
            EXPECT_EQ(owner.automated[0].index, 39 - 11 * s + c.field);
            EXPECT_FLOAT_EQ(owner.automated[0].value, c.parameterValue);

            pane->setParameter(SoundRecordParam(s, c.field), c.hostValue);
            // The cast cuts off the fraction, so a value that came out as 0.9999 would show as 0.
            // Cases such as 1 / 99 check that the pane arrives at the whole number.
            EXPECT_EQ(static_cast<int>(adjuster(c.tag)->getValue()), c.shown);
        }
    }
}

TEST_F(SoundPaneTest, FineTuneIsWrittenStraightIntoTheSound)
{
    // Fine tune has no host parameter, which the index -1 says, so a change goes into the state
    // with no automation and no event.
    EXPECT_EQ(SoundEditPane::getParameterIndex(Tag::kFineTune, 0), -1);
    adjust(Tag::kFineTune, -37);
    EXPECT_EQ(state->Sounds[0].FineTune, -37);
    EXPECT_TRUE(owner.automated.empty());
    EXPECT_TRUE(owner.events.empty());
}

TEST_F(SoundPaneTest, ParametersOfOtherSoundsAndGlobalOnesLeaveThePaneAlone)
{
    std::vector<float> before;
    for (IntAdjuster* a : pane->Adjusters) {
        before.push_back(a->getValue());
    }
    // Indices 0, 3 and 5 are global, since the lowest sound record, sound 3's, starts at 39 - 33 =
    // 6. The last two lie outside the range on either side and must be ignored too.
    for (int index : {0, 3, 5, SoundRecordParam(1, LEVEL), SoundRecordParam(3, PAN), SoundRecordParam(2, COMPRESS),
                      -7, kNumParams}) {
        pane->setParameter(index, 0.61f);
    }
    std::vector<float> after;
    for (IntAdjuster* a : pane->Adjusters) {
        after.push_back(a->getValue());
    }
    EXPECT_EQ(after, before);
    // The counter-check: the selected sound's own parameter does move the pane, so the silence
    // above is not a pane that never listens.
    pane->setParameter(SoundRecordParam(0, LEVEL), 0.61f);
    EXPECT_EQ(static_cast<int>(adjuster(Tag::kLevel)->getValue()), 61);
}

TEST_F(SoundPaneTest, OscillatorMenusSetTheTypeAndLoadWavHandsOver)
{
    const CPoint osc2 = centre(Tag::kFirstOscMenu + 1);
    input->click(osc2.x, osc2.y);
    // The menu's entries stand in the order of the oscillator types, so a type's value is also the
    // index to choose.
    choose(OSC_SQUARE);
    EXPECT_EQ(state->Sounds[0].OscType[1], OSC_SQUARE);
    EXPECT_STREQ(pane->OscMenus[1]->Title, "SQUARE");

    // "LOAD .WAV" asks for a file and changes nothing until one has loaded.
    input->click(osc2.x, osc2.y);
    choose(OSC_WAV);
    // The event names sound 0 and oscillator 1, the same pair handed back once the file has
    // loaded. Until then the type and the title stay as they were.
    EXPECT_EQ(owner.events.back(), "browse 0 1");
    EXPECT_EQ(state->Sounds[0].OscType[1], OSC_SQUARE);
    EXPECT_STREQ(pane->OscMenus[1]->Title, "SQUARE");

    pane->OscillatorWavLoaded(0, 1, "/home/user/samples/clap-tight.wav");
    EXPECT_EQ(state->Sounds[0].OscType[1], OSC_WAV);
    EXPECT_STREQ(state->Sounds[0].WavFile[1], "/home/user/samples/clap-tight.wav");
    // The state keeps the full path, while the menu shows the file name without its extension, cut
    // from "clap-tight" to 8 characters.
    EXPECT_STREQ(pane->OscMenus[1]->Title, "clap-tig");

    const CPoint invert = centre(Tag::kInvert);
    const bool was = state->Sounds[0].InvertOsc2;
    input->click(invert.x, invert.y);
    EXPECT_EQ(state->Sounds[0].InvertOsc2, !was);
    EXPECT_TRUE(owner.automated.empty());
}

TEST(SetMenuFromFileName, ShowsTheFileNameWithoutItsExtensionCutToEight)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ping.wav", "ping"},
        {"C:\\Samples\\Drums\\Acoustic\\abcdefghijkl.wav", "abcdefgh"},
        {"/usr/share/sounds/kick.wav", "kick"},
        {"D:\\a.wav", "a"},
        {"abc", "abc"},
        {"", ""},
    };
    CRect r(0, 0, 50, 12);
    for (auto [path, shown] : cases) {
        // A new menu for each path starts with an empty title, so no case can pass on the title of
        // the one before. It is reference-counted and gets no parent here, so forget() releases
        // it.
        auto* menu = new MyOptionMenu(r, nullptr, 0, "", true, 0, nullptr, HELP_SOUND_OSC, -1, true);
        SetMenuFromFileName(menu, path);
        EXPECT_STREQ(menu->Title, shown) << path;
        menu->forget();
    }
}

TEST_F(SoundPaneTest, ALongNameTypedIntoTheSelectedTabIsCutAndShownOnTheStrip)
{
    MixerChannelEditor* strip = addStrip(CRect(370, 10, 430, 280), 0);
    const CPoint tab = centre(Tag::kFirstNameTab + 0);
    input->click(tab.x, tab.y);
    ASSERT_TRUE(pane->NameTabs[0]->isEditing());
    for (int i = 0; i < 12; ++i) {
        // Twelve backspaces clear any name of up to 11 characters. "FifteenCharName" has 15, so
        // the last four are cut.
        input->key(0, VKEY_BACK);
    }
    input->type("FifteenCharName");
    input->key(0, VKEY_RETURN);
    EXPECT_STREQ(state->Sounds[0].Name, "FifteenChar");
    // Exactly one event: the click on a tab already selected adds none, and the rename is reported
    // once for the whole entry, not for each key.
    EXPECT_EQ(owner.events, std::vector<std::string>{"renamed 0"});
    EXPECT_STREQ(static_cast<SoundNameEdit*>(strip->Controls[MixerChannelEditor::kName])->getText(), "FifteenChar");
    EXPECT_STREQ(pane->NameTabs[0]->getText(), "FifteenChar");
}

TEST_F(SoundPaneTest, ParameterChangesRedrawTheEnvelopesThatLabelThem)
{
    const CRect& level = SoundPaneLayoutFor(0).Controls[Tag::kFirstEnvelope + int(ENV_LEVEL)];
    // The area is 26 by 10 pixels near the envelope's upper left corner, where its label stands.
    // Comparing it before and after needs no knowledge of the text drawn there.
    const CRect label(kPane.left + level.left, kPane.top + level.top + 8, kPane.left + level.left + 26,
                      kPane.top + level.top + 18);
    auto picture = [&] {
        std::vector<uint32_t> p;
        for (int y = label.top; y < label.bottom; ++y) {
            for (int x = label.left; x < label.right; ++x) {
                const CColor c = pixel(x, y);
                // The three colour bytes are packed into one number, so two pictures compare as
                // plain vectors; alpha is left out.
                p.push_back(c.red << 16 | c.green << 8 | c.blue);
            }
        }
        return p;
    };
    const auto before = picture();
    // The state is written before the pane is told, the order in which a parameter change reaches
    // it, so the label finds the new level of 7 at the repaint.
    state->Sounds[0].Level = 7;
    pane->setParameter(SoundRecordParam(0, LEVEL), 0.07f);
    frame->idle();
    EXPECT_NE(picture(), before);
}

}  // namespace
