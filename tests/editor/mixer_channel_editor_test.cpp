#include "editor/mixer_channel_editor.h"

#include "controls/buttons.h"
#include "controls/knob.h"
#include "controls/menus.h"
#include "controls/palette.h"
#include "editor/layout.h"
#include "state/parameter_layout.h"
#include "tests/editor/pane_fixture.h"

namespace {

using Tag = MixerChannelEditor::Tag;

// Strips where the small window puts sound indexes 1 and 0.
const CRect kStrip1(130, 10, 190, 280);
const CRect kStrip0(192, 10, 252, 280);

class MixerTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // Must come before the strips are made: addStrip() compares it with the strip's sound to
        // decide which one starts highlighted.
        state->SelectedSound = 0;
        strip1 = addStrip(kStrip1, 1);
        strip0 = addStrip(kStrip0, 0);
    }
    MixerChannelEditor* strip1 = nullptr;
    MixerChannelEditor* strip0 = nullptr;
};

// Expected rectangles, relative to the strip's top left corner.
struct StripGeometry {
    CCoord width, height;
    CRect len, comp, pitch, level, solo, mute, name;
};

TEST(MixerStripLayout, PlacesTheControlsInBothWindowSizes)
{
    // The knobs form two columns of sixth-height rows inside a 3-pixel margin: (60 - 6) / 2 = 27
    // wide and (270 - 6) / 6 = 44 high. The level slider starts one pixel above the end of the
    // fourth row, at 3 + 176 - 1 = 178. Solo, mute and name keep fixed distances from the bottom
    // edge, 33 pixels for the two boxes and 18 for the name.
    const StripGeometry sizes[] = {
        {60, 270, {3, 3, 30, 47}, {30, 47, 57, 91}, {30, 135, 57, 179}, {2, 178, 57, 237}, {3, 237, 29, 251},
         {30, 237, 56, 251}, {3, 252, 56, 266}},
        {74, 350, {3, 3, 37, 3 + 344.0 / 6}, {37, 3 + 344.0 / 6, 71, 3 + 344.0 / 3}, {37, 175, 71, 3 + 4 * 344.0 / 6},
         {2, 3 + 2 * 344.0 / 3 - 1, 71, 317}, {3, 317, 36, 331}, {37, 317, 70, 331}, {3, 332, 70, 346}},
    };
    for (const StripGeometry& g : sizes) {
        SCOPED_TRACE(g.width);
        EXPECT_EQ(MixerStripControlRect(Tag::kLen, g.width, g.height), g.len);
        EXPECT_EQ(MixerStripControlRect(Tag::kComp, g.width, g.height), g.comp);
        EXPECT_EQ(MixerStripControlRect(Tag::kPitch, g.width, g.height), g.pitch);
        EXPECT_EQ(MixerStripControlRect(Tag::kLevel, g.width, g.height), g.level);
        EXPECT_EQ(MixerStripControlRect(Tag::kSolo, g.width, g.height), g.solo);
        EXPECT_EQ(MixerStripControlRect(Tag::kMute, g.width, g.height), g.mute);
        EXPECT_EQ(MixerStripControlRect(Tag::kName, g.width, g.height), g.name);
    }
    EXPECT_EQ(MixerStripControlRect(Tag::kFeed, 60, 270).getWidth(), 27);
    EXPECT_EQ(MixerStripControlRect(Tag::kFeed, 60, 270).getHeight(), 44);
    EXPECT_EQ(MixerStripControlRect(Tag::kFeed, 74, 350).getWidth(), 34);
}

TEST_F(MixerTest, AResizeMovesEveryControlAndTheMouseArea)
{
    // 74 by 350, the large strip. The control rectangles are relative to the strip, so its new
    // position does not enter into them.
    const CRect large(240, 10, 314, 360);
    strip0->setViewSize(large);
    for (int tag = 0; tag < Tag::kNumControls; ++tag) {
        EXPECT_EQ(strip0->Controls[tag]->getViewSize(), MixerStripControlRect(tag, 74, 350)) << tag;
        // The mouse area is stored apart from the view size; left behind, it would take clicks at
        // the old places.
        EXPECT_EQ(strip0->Controls[tag]->getMouseableArea(), MixerStripControlRect(tag, 74, 350)) << tag;
    }
    EXPECT_EQ(strip0->getMouseableArea(), large);
}

TEST_F(MixerTest, ControlsDriveTheirSoundsParameters)
{
    // Offsets into a sound's eleven parameters. 2 and 4, the pan and pitch envelopes, are absent
    // because the strip has no control for them.
    const std::pair<Tag, int> offsets[] = {{Tag::kLevel, 0}, {Tag::kPan, 1},  {Tag::kPitch, 3},
                                           {Tag::kFilter, 5}, {Tag::kLen, 6},  {Tag::kOsc, 7},
                                           {Tag::kFeed, 8},   {Tag::kComb, 9}, {Tag::kComp, 10}};
    // The parameters run against the sound indexes: sound 0 starts at 39, sound 1 at 28 and sound
    // 3 at 6, right after the six global ones.
    for (int s = 0; s < kNumSounds; ++s) {
        auto* strip = new MixerChannelEditor(CRect(0, 0, 60, 270), s, false, menu, &owner, state.get());
        for (auto [tag, offset] : offsets) {
            EXPECT_EQ(strip->GetMixerParamIndex(tag), 39 - 11 * s + offset) << s << " " << tag;
            // The level control is not cast to Knob, so its side of the comparison is just the
            // expected number.
            EXPECT_EQ(tag == Tag::kLevel ? 39 - 11 * s : static_cast<Knob*>(strip->Controls[tag])->ParamIndex,
                      39 - 11 * s + offset);
        }
        for (int tag : {Tag::kSolo, Tag::kMute, Tag::kName}) {
            EXPECT_EQ(strip->GetMixerParamIndex(tag), -1);
        }
        // This strip was never added to a frame, so the loop gives up its own reference.
        strip->forget();
    }

    // The "Comb" knob of sound 0 turned to its end: parameter 48 at 1.0, inside one gesture.
    const CPoint comb = centreOf(strip0->Controls[Tag::kComb], kStrip0);
    input->press(comb.x, comb.y);
    // Far more travel than the knob needs, so the value has to stop at 1.0.
    input->move(comb.x, comb.y - 200, kLButton);
    input->release(comb.x, comb.y - 200);
    ASSERT_FALSE(owner.automated.empty());
    EXPECT_EQ(owner.automated.back().index, 48);
    EXPECT_EQ(owner.automated.back().value, 1.0f);
    // However many values the drag sent, there is exactly one begin and one end.
    EXPECT_EQ(owner.events, (std::vector<std::string>{"begin 48", "end 48"}));

    // Its right-click menu maps MIDI to the same parameter.
    input->click(comb.x, comb.y, kRButton);
    EXPECT_EQ(openMenu().front(), "Map MIDI control");
    EXPECT_EQ(menu->ParamIndex, 48);
}

TEST_F(MixerTest, SoloAndMuteExcludeEachOtherInStateAndOnScreen)
{
    // Points of the boxes' faces beside their labels.
    auto face = [](const CView* box) {
        // Two pixels in from the box's corner. The box is placed relative to its strip, hence the
        // added strip origin.
        return CPoint(kStrip0.left + box->getViewSize().left + 2, kStrip0.top + box->getViewSize().top + 2);
    };
    const CPoint solo = face(strip0->Controls[Tag::kSolo]);
    const CPoint mute = face(strip0->Controls[Tag::kMute]);
    // The colours of both boxes while off, read before the first click and compared with later.
    const CColor soloOff = pixel(solo.x, solo.y);
    const CColor muteOff = pixel(mute.x, mute.y);
    SoundData_v2& sound = state->Sounds[0];

    input->click(mute.x, mute.y);
    EXPECT_TRUE(sound.Mute);
    EXPECT_NE(pixel(mute.x, mute.y), muteOff);

    input->click(solo.x, solo.y);
    EXPECT_TRUE(sound.Solo);
    EXPECT_FALSE(sound.Mute);
    EXPECT_EQ(pixel(mute.x, mute.y), muteOff);

    input->click(mute.x, mute.y);
    EXPECT_TRUE(sound.Mute);
    EXPECT_FALSE(sound.Solo);
    EXPECT_EQ(pixel(solo.x, solo.y), soloOff);
    // Solo and mute have no parameter number, so the host is told of no automation.
    EXPECT_TRUE(owner.automated.empty());
}

TEST_F(MixerTest, SetParameterTakesOnlyThisSoundsStripParameters)
{
    auto values = [](const MixerChannelEditor* strip) {
        std::vector<float> v;
        for (const CControl* control : strip->Controls) {
            v.push_back(control->getValue());
        }
        return v;
    };
    const std::vector<float> before = values(strip0);
    // Two global parameters, another sound's pan, this sound's two envelopes without a control,
    // sound 3's comb, and one number past each end of the range.
    for (int index : {0, 5, SoundRecordParam(1, PAN), SoundRecordParam(0, PAN_ENV), SoundRecordParam(0, PITCH_ENV),
                      SoundRecordParam(3, COMB), -1, kNumParams}) {
        strip0->setParameter(index, 0.9f);
    }
    EXPECT_EQ(values(strip0), before);
    EXPECT_EQ(SoundRecordParam(0, PAN_ENV), 41);
    EXPECT_EQ(SoundRecordParam(0, PITCH_ENV), 43);

    strip0->setParameter(SoundRecordParam(0, PAN), 0.25f);
    strip0->setParameter(SoundRecordParam(0, COMPRESS), 0.5f);
    EXPECT_EQ(strip0->Controls[Tag::kPan]->getValue(), 0.25f);
    EXPECT_EQ(strip0->Controls[Tag::kComp]->getValue(), 0.5f);
    // Pan runs from -100 to 100, so a pan of 0 would show as 0.5. The neighbour still shows its
    // own record after strip 0 was moved.
    EXPECT_EQ(strip1->Controls[Tag::kPan]->getValue(), (state->Sounds[1].Pan + 100) / 200.0f);
}

TEST_F(MixerTest, RefreshShowsTheSoundRecordOnTheParameterScale)
{
    // The record is written behind the controls' backs, so they show nothing new until
    // AllValuesChanged().
    SoundData_v2& sound = state->Sounds[0];
    sound.Compress = 99;
    sound.Length = 1000;
    sound.Pan = -100;
    sound.Pitch = 119;
    sound.Solo = true;
    sound.SetSoundName("Kick");
    strip0->AllValuesChanged();
    EXPECT_EQ(strip0->Controls[Tag::kComp]->getValue(), 1.0f);
    // A length of 1000 is a quarter of the way along a scale from 0 to 4000.
    EXPECT_EQ(strip0->Controls[Tag::kLen]->getValue(), 0.25f);  // linear, as the parameter
    EXPECT_EQ(strip0->Controls[Tag::kPan]->getValue(), 0.0f);
    EXPECT_EQ(strip0->Controls[Tag::kPitch]->getValue(), 1.0f);
    EXPECT_TRUE(static_cast<LightUpBox*>(strip0->Controls[Tag::kSolo])->MyGetValue());
    EXPECT_STREQ(static_cast<SoundNameEdit*>(strip0->Controls[Tag::kName])->getText(), "Kick");

    // A parameter change of length lands on the same scale.
    strip0->setParameter(SoundRecordParam(0, LENGTH), 0.25f);
    EXPECT_EQ(strip0->Controls[Tag::kLen]->getValue(), 0.25f);
}

TEST_F(MixerTest, ABackgroundClickSelectsTheStripsSound)
{
    // The outline: three pixels of the sound's colour, bright on the selected strip.
    EXPECT_EQ(pixel(kStrip0.left, kStrip0.top + 100), SoundCol[0]);
    // The inner pixel of the outline is one shade brighter than the outer one, and an unselected
    // strip is one shade darker throughout.
    EXPECT_EQ(pixel(kStrip0.left + 2, kStrip0.top + 100), LightSoundCol[0]);
    EXPECT_EQ(pixel(kStrip1.left, kStrip1.top + 100), DarkSoundCol[1]);
    EXPECT_EQ(pixel(kStrip1.left + 2, kStrip1.top + 100), SoundCol[1]);

    // One pixel in from the left is still the outline, clear of the controls, which start at 2 or
    // further.
    input->click(kStrip1.left + 1, kStrip1.top + 100);
    EXPECT_EQ(owner.events, std::vector<std::string>{"select 1"});
    EXPECT_EQ(state->SelectedSound, 1);
    EXPECT_TRUE(strip1->Highlighted);
    EXPECT_FALSE(strip0->Highlighted);
    EXPECT_EQ(pixel(kStrip1.left, kStrip1.top + 100), SoundCol[1]);
    EXPECT_EQ(pixel(kStrip0.left, kStrip0.top + 100), DarkSoundCol[0]);

    // A click on the selected strip selects nothing.
    input->click(kStrip1.left + 1, kStrip1.top + 100);
    // The count stays at the one "select 1" from before.
    EXPECT_EQ(owner.events.size(), 1u);
}

TEST_F(MixerTest, TheNameFieldOfAnotherStripSelectsBeforeItEdits)
{
    auto* name = static_cast<SoundNameEdit*>(strip1->Controls[Tag::kName]);
    const CPoint where = centreOf(name, kStrip1);
    // The first click on an unselected strip's name is spent on selecting it; the second one
    // starts the edit.
    input->click(where.x, where.y);
    EXPECT_EQ(state->SelectedSound, 1);
    EXPECT_FALSE(name->isEditing());
    input->click(where.x, where.y);
    EXPECT_TRUE(name->isEditing());
    // More than the eleven characters a name can hold, so whatever name was there is gone before
    // typing.
    for (int i = 0; i < 12; ++i) {
        input->key(0, VKEY_BACK);
    }
    input->type("Snare drum 808");
    input->key(0, VKEY_RETURN);
    // Fourteen characters were typed and the first eleven kept, the last of them the space after
    // "drum".
    EXPECT_STREQ(state->Sounds[1].Name, "Snare drum ");
    EXPECT_EQ(owner.events.back(), "renamed 1");
    EXPECT_STREQ(name->getText(), "Snare drum ");
}

}  // namespace
