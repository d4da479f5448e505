// The editor window through the plug-in instance: its two sizes, its layout table, opening and
// closing.
#include <cairo.h>

#include <cstdio>

#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/labels.h"
#include "controls/menus.h"
#include "controls/sliders.h"
#include "editor/about_frame.h"
#include "editor/layout.h"
#include "editor/message_dialog.h"
#include "editor_fixture.h"
#include "gui/menu_popup.h"
#include "gui/text_button.h"
#include "presets/presets.h"

namespace {
// Titles are taken in menu order, separators ("-") and the " <-" mark of the current choice
// included, so one comparison covers wording, order and marking.
std::vector<std::string> EntriesOf(const COptionMenu* menu)
{
    std::vector<std::string> titles;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        titles.push_back(menu->getEntry(i)->getTitle());
    }
    return titles;
}

// Every laid-out control with its rectangle in a layout.
std::vector<std::pair<const CView*, CRect>> Placements(const Editor& e, const WindowLayout& l)
{
    // The control pointers are read at the moment of the call and are null once the window has
    // closed, so this needs an open window. The pattern name edit shares the pattern menu's
    // rectangle, because it appears in the menu's place.
    return {{e.MixControl, l.MixControl},           {e.BeatsAdjuster, l.BeatsAdjuster},
            {e.StepsAdjuster, l.StepsAdjuster},     {e.BPMAdjuster, l.BPMAdjuster},
            {e.HostSyncBox, l.HostSyncBox},         {e.InLevelSlider, l.InLevelSlider},
            {e.OutLevelSlider, l.OutLevelSlider},   {e.ShuffleMenu, l.ShuffleMenu},   {e.PatternView, l.PatternView},
            {e.ShuffleControl, l.ShuffleControl},   {e.PatternMenu, l.PatternMenu},
            {e.PatternNameEdit, l.PatternMenu},     {e.PrevPatternButton, l.PrevPatternButton},
            {e.NextPatternButton, l.NextPatternButton}, {e.LogoButton, l.LogoButton}};
}

// Checks the open window against the table for windowSize. The top menus are compared with
// kTopMenus, which has no size in it, so they must sit at the same place in both windows.
void ExpectLaidOut(const Editor& e, int windowSize)
{
    const WindowLayout& layout = LayoutFor(windowSize);
    for (const auto& [view, rect] : Placements(e, layout)) {
        EXPECT_EQ(view->getViewSize(), rect);
    }
    // The clickable area is kept apart from the view's rectangle; a resize that moved only the
    // latter would leave the button answering at its old place.
    EXPECT_EQ(e.LogoButton->getMouseableArea(), layout.LogoButton);
    // Paired with kTopMenus by index, so the order here must follow that table.
    const MyOptionMenu* top[] = {e.PresetsMenu, e.SoundMenu, e.MidiMenu, e.WindowSizeMenu, e.HelpMenu};
    for (int i = 0; i < kNumTopMenus; ++i) {
        EXPECT_EQ(top[i]->getViewSize(), kTopMenus[i].Rect) << kTopMenus[i].Title;
        EXPECT_STREQ(top[i]->Title, kTopMenus[i].Title);
    }
    // Both overlays and the frame span the whole window and have to grow and shrink with it.
    EXPECT_EQ(e.AboutBox->getViewSize(), layout.Window);
    EXPECT_EQ(e.MessageDialog->getViewSize(), layout.Window);
    EXPECT_EQ(e.getFrame()->getSize(), layout.Window);
}
}  // namespace

// The host may ask for the window's size before opening it: the answer must come without a frame
// being created, and with neither bitmap decoded.
TEST_F(EditorTest, TheInstanceOffersItsEditorWithTheSmallWindowBeforeItOpens)
{
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(call(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, 620);
    EXPECT_EQ(rect->bottom, 468);
    EXPECT_EQ(editor().getFrame(), nullptr);
    EXPECT_EQ(editor().Background, editor().SmallBackground);
    EXPECT_EQ(editor().SmallBackground->getWidth(), 620);
    EXPECT_EQ(editor().LargeBackground->getWidth(), 780);
    // A render that never opens the window holds no background pixels.
    EXPECT_FALSE(editor().SmallBackground->isDecoded());
    EXPECT_FALSE(editor().LargeBackground->isDecoded());
}

TEST_F(EditorTest, EachSizeShowsItsOwnBackgroundWhereNoControlCoversIt)
{
    // The share of the window's pixels that are the background bitmap's own.
    const auto shown = [this](int windowSize) {
        // The id is padded to five digits, so an id of 7 would name /bmp00007.png.
        char name[32];
        std::snprintf(name, sizeof name, "/bmp%05d.png", LayoutFor(windowSize).BackgroundId);
        cairo_surface_t* image =
            cairo_image_surface_create_from_png((std::string(TOLVANE_BUNDLE_DIR) + "/resources" + name).c_str());
        // Cairo asks for a flush before a surface's pixels are read directly.
        cairo_surface_flush(image);
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        int same = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto* p = data + y * stride + 4 * x;  // B, G, R, A in memory
                // Adds 1 for an exact match in all four channels, alpha included, and 0 otherwise.
                same += input->pixel(x, y) == CColor{p[2], p[1], p[0], p[3]};
            }
        }
        cairo_surface_destroy(image);
        // For a 620 by 468 image this divides by 290160, so the 0.15 asked for below means more
        // than 43524 matching pixels.
        return static_cast<double>(same) / (width * height);
    };
    open();
    EXPECT_TRUE(editor().SmallBackground->isDecoded());
    EXPECT_FALSE(editor().LargeBackground->isDecoded());
    EXPECT_GT(shown(0), 0.15);
    // ResizeWindow takes no argument: the wanted size has to be in the state before the call.
    SetRelaxed(state().WindowSize, 1);
    editor().ResizeWindow();
    idle();
    EXPECT_GT(shown(1), 0.15);
}

TEST_F(EditorTest, AStateWithTheLargeSizeOpensLargeAndAsksTheHostForIt)
{
    // Set before open(), so the window has to come up large at once instead of being resized
    // afterwards.
    SetRelaxed(state().WindowSize, 1);
    open();
    EXPECT_EQ(EntriesOf(editor().WindowSizeMenu), (Lines{"Small", "Large <-"}));
    EXPECT_EQ(editor().Background, editor().LargeBackground);
    ERect* rect = nullptr;
    call(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(rect->right, 780);
    EXPECT_EQ(rect->bottom, 588);
    // Kept in a local so that both iterators given to std::find belong to the same list. The size
    // request may stand anywhere in it, since opening can make the host hear other things too.
    const Lines lines = heard();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "size 780x588"), lines.end());
    ExpectLaidOut(editor(), 1);
    EXPECT_EQ(input->window().width(), 780);
}

TEST_F(EditorTest, TheWindowSizeMenuMovesEveryControlAndKeepsTheTopMenus)
{
    open();
    ExpectLaidOut(editor(), 0);
    EXPECT_EQ(EntriesOf(editor().WindowSizeMenu), (Lines{"Small <-", "Large"}));
    // Chosen as a user does: open the menu, click "Large".
    clickOn(editor().WindowSizeMenu);
    // The cast gives null when the overlay is something other than a menu list, and the assertion
    // then stops the test before the list is used.
    auto* list = dynamic_cast<MenuPopup*>(editor().getFrame()->getOverlay());
    ASSERT_NE(list, nullptr);
    // Entries count from 0, so 1 is "Large"; the click lands five pixels inside its top left
    // corner.
    const CRect large = list->entryRect(1);
    input->click(large.left + 5, large.top + 5);
    EXPECT_EQ(state().WindowSize, 1);
    ExpectLaidOut(editor(), 1);
    EXPECT_EQ(heard().back(), "size 780x588");

    // The way back skips the mouse: the menu's value is set and the editor told of it directly.
    // The mark must return to "Small" along with the layout.
    editor().WindowSizeMenu->setCurrent(0);
    editor().valueChanged(editor().WindowSizeMenu);
    EXPECT_EQ(state().WindowSize, 0);
    ExpectLaidOut(editor(), 0);
    EXPECT_EQ(EntriesOf(editor().WindowSizeMenu), (Lines{"Small <-", "Large"}));
}

// Strips run from right to left as the sound number rises. In the small window they are 60 wide
// and 62 apart, so sound 1 spans 130 to 190; in the large one they are 74 wide and 78 apart.
TEST_F(EditorTest, TheLayoutTablesPutTheStripOfSoundZeroRightmost)
{
    const CCoord smallLefts[4] = {192, 130, 68, 6};
    const CCoord largeLefts[4] = {240, 162, 84, 6};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(LayoutFor(0).Mixer(s), CRect(smallLefts[s], 167, smallLefts[s] + 60, 437));
        EXPECT_EQ(LayoutFor(1).Mixer(s), CRect(largeLefts[s], 207, largeLefts[s] + 74, 557));
    }
    // The rectangle worked out from the window's width and height has to agree with the table's
    // entry for that size.
    EXPECT_EQ(PatternMenuCreationRect(620, 468), LayoutFor(0).PatternMenu);
    EXPECT_EQ(PatternMenuCreationRect(780, 588), LayoutFor(1).PatternMenu);
}

TEST_F(EditorTest, TheMenusCarryTheirEntries)
{
    open();
    const Lines presets = EntriesOf(editor().PresetsMenu);
    // Sixteen presets at 0 to 15, then the separator and the import entry.
    ASSERT_EQ(presets.size(), 18u);
    EXPECT_EQ(presets[0], plugin->GetEngine().GetPresets()->getPresetName(0));
    EXPECT_EQ(presets[16], "-");
    EXPECT_EQ(presets[17], "Import patch from old version...");
    const Lines sound{"Preset Sounds...", "-", "Load sound parameters", "Save sound parameters"};
    // One expected list serves the menu and the pop-up, so an entry added to one must be added to
    // the other.
    EXPECT_EQ(EntriesOf(editor().SoundMenu), sound);
    EXPECT_EQ(EntriesOf(editor().SoundPopup), sound);
    EXPECT_EQ(editor().PresetSoundPopup->getNbEntries(), 14);
    EXPECT_EQ(EntriesOf(editor().MidiMenu),
              (Lines{"Edit Midi Automation Map", "-", "Load Midi Automation Map", "Save Midi Automation Map"}));
    EXPECT_EQ(EntriesOf(editor().HelpMenu), (Lines{"Help", "-", "About...", "-", "tolvane button"}));
    // The mark follows the current pattern: type 1 marks "Step", any other value "Beat".
    EXPECT_EQ(EntriesOf(editor().ShuffleMenu), state().getPattern().ShuffleType == 1 ? (Lines{"Beat", "Step <-"})
                                                                                     : (Lines{"Beat <-", "Step"}));
    EXPECT_EQ(editor().PatternMenu->getNbEntries(), kNumPatterns + 5);
    // The pop-ups are never in the frame.
    for (const CView* popup : {static_cast<CView*>(editor().SoundPopup), static_cast<CView*>(editor().PresetSoundPopup),
                               static_cast<CView*>(editor().ControlContextMenu)}) {
        EXPECT_FALSE(popup->isAttached());
    }
}

TEST_F(EditorTest, ReopeningShowsTheCurrentStateAndClosedCallsChangeNothing)
{
    open();
    close();
    // Closing clears the control pointers, so whatever reaches the editor from here until the next
    // open must cope with null controls.
    EXPECT_EQ(editor().MixControl, nullptr);
    // While closed: the host changes parameters, the engine replaces the state; nothing reaches
    // the missing controls.
    effect->setParameter(effect, 1, 0.25f);
    effect->setParameter(effect, 0, 0.75f);
    // Written straight into the state with no notification, so the reopened window can show these
    // only by reading the state.
    SetRelaxed(state().Sequencer.BPM, 133.0f);
    SetRelaxed(state().Sequencer.HostSync, false);
    // The editor's own entry points are called directly as well, in case the calls above do not
    // reach it while it is closed.
    editor().setParameter(1, 0.25f);
    editor().AllExternalDataChanged();
    editor().ResizeWindow();
    editor().SetLargeSize();
    idle();
    EXPECT_EQ(editor().getFrame(), nullptr);

    open();
    EXPECT_FLOAT_EQ(editor().MixControl->getValue(), 0.25f);
    // The slider covers twice the parameter's range: 0.75 set through the host reads 1.5 here.
    EXPECT_FLOAT_EQ(editor().InLevelSlider->getValue(), 1.5f);
    EXPECT_FLOAT_EQ(editor().BPMAdjuster->getValue(), 133.0f);
    EXPECT_FALSE(editor().HostSyncBox->MyGetValue());
    EXPECT_EQ(editor().BeatsAdjuster->getValue(), static_cast<float>(state().getPattern().Beats));
    EXPECT_EQ(editor().PatternMenu->getCurrentIndex(true), state().CurrentPattern);
    ExpectLaidOut(editor(), 0);
}

// Covers two routes for an error raised without a window: given to the editor itself, and left in
// the engine's mailbox.
TEST_F(EditorTest, AnErrorWhileClosedIsShownWhenTheWindowOpens)
{
    editor().ShowError("The file cannot be read.");
    open();
    ASSERT_TRUE(editor().MessageDialog->isVisible());
    EXPECT_STREQ(editor().MessageDialog->Message->getText(), "The file cannot be read.");
    EXPECT_TRUE(editor().MessageDialog->OkButton->isVisible());
    // The first message is dismissed before closing, so the dialog seen after the second open can
    // only come from the second error.
    clickOn(editor().MessageDialog->OkButton);
    EXPECT_FALSE(editor().MessageDialog->isVisible());

    // One the engine raised while the window was closed waits in its mailbox until the next idle.
    close();
    plugin->GetEngine().Mailbox().ErrorShown("The sound file is damaged.");
    open();
    ASSERT_TRUE(editor().MessageDialog->isVisible());
    EXPECT_STREQ(editor().MessageDialog->Message->getText(), "The sound file is damaged.");
}

// Even rounds open small and odd rounds large, so each open has to build a layout different from
// the one just closed.
TEST_F(EditorTest, ManyOpenAndCloseCyclesLeaveTheEditorWhole)
{
    for (int i = 0; i < 50; ++i) {
        // Must precede open(), which takes its size from the state.
        SetRelaxed(state().WindowSize, i % 2);
        open();
        ExpectLaidOut(editor(), i % 2);
        close();
    }
}
