// The MIDI map editor in the open window: its menus, its layout in both sizes, what "OK",
// "Cancel" and "Clear all" write, and the parameter menus it opens for other controls.
#include "controls/menus.h"
#include "controls/sliders.h"
#include "editor/layout.h"
#include "editor/midi_mapping_frame.h"
#include "editor_fixture.h"
#include "gui/menu_popup.h"
#include "gui/option_menu.h"
#include "gui/text_button.h"
#include "gui/text_label.h"

namespace {
// The middle of a rectangle in that rectangle's own coordinates. A view's size is relative to its
// parent, so pick() and press() still convert the point with localToFrame() before clicking.
CPoint Centre(const CRect& r)
{
    return CPoint(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
}
}  // namespace

// Works the panel mostly by mouse, as a user would, and reads the results from the menus or the
// plug-in's map. The tests call open() before they touch panel().
class MidiMapEditorTest : public EditorTest {
protected:
    MidiMappingFrame& panel() const { return *editor().MidiMapFrame; }
    // Chooses entry 0 of the editor's MIDI menu by calling its listener directly, without a click.
    // A failed ASSERT here leaves just this helper, so the test itself runs on.
    void show()
    {
        editor().MidiMenu->setCurrent(0);
        editor().valueChanged(editor().MidiMenu);
        idle();
        ASSERT_TRUE(panel().isVisible());
    }
    // Null when no overlay is up or when the overlay is some other kind of view; the tests use
    // that to check that a list has closed.
    MenuPopup* openList() const { return dynamic_cast<MenuPopup*>(editor().getFrame()->getOverlay()); }
    // Opens a menu with a click and clicks the entry in its list.
    void pick(COptionMenu* menu, int entry)
    {
        CPoint centre = Centre(menu->getViewSize());
        menu->getParentView()->localToFrame(centre);
        input->click(centre.x, centre.y);
        MenuPopup* list = openList();
        ASSERT_NE(list, nullptr);
        clickEntry(list, entry);
        // The choice must also have closed the list, or the next openList() would find this stale
        // one.
        EXPECT_EQ(openList(), nullptr);
    }
    // Entry rectangles are used as frame coordinates directly, so nothing is converted here,
    // unlike in pick().
    void clickEntry(MenuPopup* list, int entry)
    {
        const CRect r = list->entryRect(entry);
        input->click(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    }
    void press(CTextButton* button)
    {
        CPoint centre = Centre(button->getViewSize());
        button->getParentView()->localToFrame(centre);
        input->click(centre.x, centre.y);
    }
    ExternalMIDIMap_v2& map() const { return state().MIDIMap; }
    // Map values run one below the menu entries: 0 is pitch bend and controller n is stored as n +
    // 1. So 75 is controller 74, 128 is controller 127, the last one, and Channel 9 is MIDI
    // channel 10.
    ExternalMIDIMap_v2 sampleMap() const
    {
        ExternalMIDIMap_v2 sample;
        sample.Channel = 9;
        sample.GlobalControl[2] = 0;
        sample.SoundControl[1][4] = 75;
        sample.SoundControl[3][10] = 128;
        return sample;
    }
    // Compares raw bytes from Channel to the end of the struct, so members laid out before Channel
    // take no part. A new member placed after Channel joins the comparison by itself.
    static bool SameEntries(const ExternalMIDIMap_v2& a, const ExternalMIDIMap_v2& b)
    {
        return std::memcmp(&a.Channel, &b.Channel, sizeof a - offsetof(ExternalMIDIMap_v2, Channel)) == 0;
    }
};

TEST_F(MidiMapEditorTest, MenusListTheChannelsAndTheControllers)
{
    open();
    COptionMenu* channel = panel().ChannelMenu;
    // "<off>" and the 16 channels.
    ASSERT_EQ(channel->getNbEntries(), 17);
    EXPECT_EQ(channel->getEntry(0)->getTitle(), "<off>");
    EXPECT_EQ(channel->getEntry(16)->getTitle(), "16");
    COptionMenu* volume = panel().SoundFrames[0]->Menus[0];
    // "---", "P-BEND" and 128 controllers, which puts controller n at entry 2 + n. A controller
    // without a name keeps its number and the trailing space.
    ASSERT_EQ(volume->getNbEntries(), 130);
    EXPECT_EQ(volume->getEntry(0)->getTitle(), "---");
    EXPECT_EQ(volume->getEntry(1)->getTitle(), "P-BEND");
    EXPECT_EQ(volume->getEntry(2 + 7)->getTitle(), "7 Vol");
    EXPECT_EQ(volume->getEntry(2 + 3)->getTitle(), "3 ");
    EXPECT_EQ(volume->getEntry(2 + 74)->getTitle(), "74 Bright");
    EXPECT_EQ(volume->getEntry(2 + 127)->getTitle(), "127 ");
    EXPECT_STREQ(panel().SoundFrames[2]->Title->getText(), "SOUND 3");
    EXPECT_STREQ(panel().SoundFrames[0]->Labels[10]->getText(), "compression");
    EXPECT_STREQ(panel().GlobalLabels[5]->getText(), "pattern change");
}

TEST_F(MidiMapEditorTest, RowsAreLaidOutFromTheWindowInBothSizes)
{
    open();
    // A column is a quarter of the width (620 / 4 = 155). A row is a twelfth of the height left
    // between the 30 pixels above the sound frames and the 90 below: (468 - 120) / 12 = 29.
    const struct {
        int windowSize;
        CCoord width, height, column, row;
    } sizes[] = {{0, 620, 468, 155, 29}, {1, 780, 588, 195, 39}};
    for (const auto& s : sizes) {
        SetRelaxed(state().WindowSize, s.windowSize);
        editor().ResizeWindow();
        EXPECT_EQ(panel().getViewSize(), CRect(0, 0, s.width, s.height));
        for (int k = 0; k < 4; ++k) {
            const MidiMappingSoundFrame* sound = panel().SoundFrames[k];
            EXPECT_EQ(sound->getViewSize(), CRect(k * s.column, 30, (k + 1) * s.column, s.height - 90));
            // Twelve equal bands: the title and eleven menu rows, so the title is as high as a
            // row.
            const CCoord title = (s.height - 120) / 12;
            EXPECT_EQ(sound->Title->getViewSize(), CRect(0, 0, s.column, title));
            // The last row, inset by 3 pixels. In the small window it spans y = 322 to 345 of a
            // sound frame 348 high.
            EXPECT_EQ(sound->Menus[10]->getViewSize(),
                      CRect(s.column / 2 + 3, title + 10 * s.row + 3, s.column - 3, title + 11 * s.row - 3));
            EXPECT_EQ(sound->Labels[3]->getViewSize(), CRect(0, title + 3 * s.row, s.column / 2, title + 4 * s.row));
        }
        const CCoord third = s.width / 3;
        // The global menus sit three to a row, so index 4 is the middle of the second row. Its
        // label fills the left half of the third and the menu the right half.
        EXPECT_EQ(panel().GlobalMenus[4]->getViewSize(),
                  CRect(third + s.width / 6 + 3, s.height - 57, 2 * third - 3, s.height - 33));
        EXPECT_EQ(panel().GlobalLabels[0]->getViewSize(), CRect(0, s.height - 90, s.width / 6, s.height - 60));
        EXPECT_EQ(panel().ChannelMenu->getViewSize(), CRect(153, 3, 207, 27));
        EXPECT_EQ(panel().ClearButton->getViewSize(), CRect(3, s.height - 27, 63, s.height - 3));
        EXPECT_EQ(panel().CancelButton->getViewSize(), CRect(s.width - 126, s.height - 27, s.width - 66, s.height - 3));
        EXPECT_EQ(panel().OkButton->getViewSize(), CRect(s.width - 63, s.height - 27, s.width - 3, s.height - 3));
    }
}

TEST_F(MidiMapEditorTest, OkWithoutChangesKeepsTheMapAndMarksItChanged)
{
    plugin->GetEngine().SetMidiMap(sampleMap());
    open();
    show();
    // Cleared after the panel is shown, so that the last check passes only if OK raises the flag
    // again, even with no entry changed.
    std::atomic_ref<bool>(map().Changed).store(false);
    EXPECT_EQ(panel().ChannelMenu->getCurrentIndex(true), 10);
    press(panel().OkButton);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(SameEntries(map(), sampleMap()));
    EXPECT_TRUE(map().IsChanged());
}

TEST_F(MidiMapEditorTest, ClearAllWritesOnlyWithOk)
{
    plugin->GetEngine().SetMidiMap(sampleMap());
    open();
    show();
    press(panel().ClearButton);
    EXPECT_TRUE(panel().isVisible());
    // "Clear all" has reset the menus to "---", while the map still holds the sample until OK.
    EXPECT_EQ(panel().SoundFrames[1]->Menus[4]->getCurrentIndex(true), 0);
    EXPECT_TRUE(SameEntries(map(), sampleMap()));
    press(panel().CancelButton);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_TRUE(SameEntries(map(), sampleMap()));

    // Shown again, it reads the map: Cancel left the menus cleared, the map did not.
    show();
    // Entry 76 is the stored 75 plus one.
    EXPECT_EQ(panel().SoundFrames[1]->Menus[4]->getCurrentIndex(true), 76);
    press(panel().ClearButton);
    press(panel().OkButton);
    EXPECT_TRUE(SameEntries(map(), ExternalMIDIMap_v2()));
    EXPECT_EQ(map().Channel, -1);
}

TEST_F(MidiMapEditorTest, ControllerSevenOnSoundOnesVolumeDrivesItsLevel)
{
    open();
    show();
    // Entry 3 is stored as the zero-based channel 2, the same number that the low four bits of a
    // MIDI status byte carry.
    pick(panel().ChannelMenu, 3);               // channel 3
    pick(panel().SoundFrames[0]->Menus[0], 2 + 7);  // "7 Vol"
    pick(panel().GlobalMenus[1], 2 + 7);       // and dry/wet, then cancelled below
    press(panel().OkButton);
    EXPECT_EQ(map().Channel, 2);
    EXPECT_EQ(map().SoundControl[0][0], 8);
    EXPECT_EQ(map().GlobalControl[1], 8);

    // A choice then Cancel: the map keeps its value.
    show();
    pick(panel().GlobalMenus[1], 0);
    press(panel().CancelButton);
    EXPECT_EQ(map().GlobalControl[1], 8);

    // From the next block on, control change 7 on channel 3 moves sound 1 (record 3) only.
    Engine& engine = plugin->GetEngine();
    // Taken before any block runs, to show later that the neighbouring record was left alone.
    const int32_t otherLevel = state().Sounds[2].Level;
    std::vector<float> left(64), right(64);
    float* io[] = {left.data(), right.data()};
    engine.BeginEvents();
    engine.processReplacing(io, io, 64);  // compiles the map
    engine.BeginEvents();
    // 0xB2 is a control change on channel 3, and its value 0 must bring the level to 0.
    engine.QueueEvent(MidiEvent{10, {0xB2, 7, 0}});
    // Sent on channel 2, later in the block and with the opposite value: if the channel were
    // ignored, this event would have the last word and the level would not end at 0.
    engine.QueueEvent(MidiEvent{20, {0xB1, 7, 127}});  // another channel
    engine.processReplacing(io, io, 64);
    EXPECT_EQ(state().Sounds[3].Level, 0);
    EXPECT_EQ(state().Sounds[2].Level, otherLevel);
}

TEST_F(MidiMapEditorTest, EachParameterOpensItsOwnMenu)
{
    open();
    show();
    // Parameters 0 to 5 are global, then come eleven for each row: 17 = 6 + 11 × 1 + 0 and 49 = 6
    // + 11 × 3 + 10.
    const struct {
        int param;
        int row, field;  // row -1: a global parameter
    } targets[] = {{17, 1, 0}, {5, -1, 5}, {0, -1, 0}, {49, 3, 10}};
    for (const auto& t : targets) {
        COptionMenu* menu = t.row < 0 ? panel().GlobalMenus[t.field] : panel().SoundFrames[t.row]->Menus[t.field];
        panel().PopUpParamMenu(t.param);
        MenuPopup* list = openList();
        ASSERT_NE(list, nullptr) << t.param;
        clickEntry(list, 1);  // "P-BEND"
        EXPECT_EQ(menu->getCurrentIndex(true), 1) << t.param;
    }
    // The numbers just outside the range: 49 is the last parameter that has a menu.
    for (int nothing : {-1, 50}) {
        panel().PopUpParamMenu(nothing);
        EXPECT_EQ(openList(), nullptr) << nothing;
    }
    press(panel().CancelButton);

    // "Map MIDI control" on the output level slider shows the panel at its parameter's menu.
    CPoint centre = Centre(editor().OutLevelSlider->getViewSize());
    input->click(centre.x, centre.y, kRButton);
    MenuPopup* context = openList();
    ASSERT_NE(context, nullptr);
    clickEntry(context, editor().ControlContextMenu->MapItemIndex);
    EXPECT_TRUE(panel().isVisible());
    // The overlay is now the parameter's own list, which the panel opened in place of the context
    // menu.
    MenuPopup* list = openList();
    ASSERT_NE(list, nullptr);
    // Controller 11 is entry 13 and is stored as 12.
    clickEntry(list, 2 + 11);
    press(panel().OkButton);
    EXPECT_EQ(map().GlobalControl[2], 12);
}
