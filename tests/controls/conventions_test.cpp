// What every control shares: its geometry follows setViewSize, the right-click menu it opens, and
// newCopy.
#include "controls/buttons.h"
#include "controls/int_adjuster.h"
#include "controls/knob.h"
#include "controls/menus.h"
#include "controls/sliders.h"
#include "controls_fixture.h"

#include <functional>

namespace {
// One row per control: how to build it and what its right-click menu must then contain. The tests
// below loop over these rows, so a new control is covered by them once it has a row.
struct ControlCase {
    const char* name;
    // Returns a new control that the caller owns and must either add to the frame or release with
    // forget(). The rectangle is a non-const reference, so callers pass a named variable. The
    // frame is there for the sliders that need it in their constructor.
    std::function<CControl*(CRect&, ContextMenu*, IControlListener*, CFrame&)> make;
    int helpContext;
    // -1 means that the control stands for no parameter; the rows with -1 expect a menu without
    // the MIDI entry.
    int paramIndex;
    std::vector<std::string> entries;
    CPoint rightClick;  // from the control's top-left corner
};

const std::vector<std::string> kMapOnly{"Map MIDI control"};
const std::vector<std::string> kSoundOnly{"Sound..."};
// The "-" is the separator and takes an index of its own, which puts "Sound..." at 2 here but at 0
// in kSoundOnly.
const std::vector<std::string> kBoth{"Map MIDI control", "-", "Sound..."};

std::vector<ControlCase> controlCases()
{
    return {
        {"Knob",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             // The last argument is the parameter index and must come back from the menu as 17.
             return new Knob(r, l, 3, 1, "Pan", "%", false, m, HELP_MIXER_PAN, 17);
         },
         HELP_MIXER_PAN, 17, kBoth, {5, 5}},
        {"IntAdjuster",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             return new IntAdjuster(r, l, 2, 1, 16, "Beats", nullptr, " Beats", " Beat", 20, IA_PLAIN, m, HELP_TEMPO,
                                    -1, true);
         },
         HELP_TEMPO, -1, kSoundOnly, {2, 2}},
        {"IOSlider out",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) { return new IOSlider(r, l, 6, true, m); },
         HELP_LEVELS, 2, kMapOnly, {5, 5}},
        {"IOSlider in",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) { return new IOSlider(r, l, 5, false, m); },
         HELP_LEVELS, 0, kMapOnly, {5, 5}},
        {"LevelSlider",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) { return new LevelSlider(r, l, 8, 2, true, m); },
         HELP_MIXER_LEVEL, 17, kBoth, {5, 5}},  // the level of sound record 2
        {"MixSlider",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame& f) { return new MixSlider(r, l, 0, f, m); },
         HELP_LEVELS, 1, kMapOnly, {5, 5}},
        {"ShuffleSlider",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame& f) { return new ShuffleSlider(r, l, 16, f, m); },
         HELP_SHUFFLE, 4, kMapOnly, {5, 5}},
        {"LightUpBox",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             return new LightUpBox(r, l, 9, "Solo", 0, false, m, true);
         },
         HELP_MUTE_SOLO, -1, kSoundOnly, {5, 5}},
        {"CheckBox",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             return new CheckBox(r, l, 23, "invert ", m, HELP_SOUND_OSC, true);
         },
         HELP_SOUND_OSC, -1, kSoundOnly, {2, 2}},
        {"SpinButton",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             auto* button = new SpinButton(r, l, 19, true, m, HELP_PATTERN, 5);
             // A disabled spin button ignores right clicks too, so without this the menu would not
             // open.
             button->Enable(true);
             return button;
         },
         HELP_PATTERN, 5, kMapOnly, {5, 5}},
        {"MyOptionMenu",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             return new MyOptionMenu(r, l, 15, "Shuffle", true, 0, m, HELP_SHUFFLE, 3, false);
         },
         HELP_SHUFFLE, 3, kMapOnly, {5, 5}},
        {"PopupNameEdit",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) { return new PopupNameEdit(r, l, 18, m); },
         HELP_PATTERN, 5, kMapOnly, {5, 5}},
        {"SoundNameEdit",
         [](CRect& r, ContextMenu* m, IControlListener* l, CFrame&) {
             return new SoundNameEdit(r, l, 1, 1, true, false, m);
         },
         HELP_SOUND_NAME, -1, kSoundOnly, {5, 5}},
    };
}
}

class ConventionsTest : public ControlTest {};

TEST_F(ConventionsTest, SetContextBuildsTheEntriesAndTheirIndices)
{
    struct Case {
        int param;
        bool sound;
        std::vector<std::string> entries;
        int mapIndex;
        int soundIndex;
    };
    // All cases go through the same menu object, so three entries followed by one also shows that
    // the old entries are removed. Parameter 0 in the last case is a real parameter and must get
    // its MIDI entry; only -1 stands for none.
    for (const Case& c : {Case{-1, false, {}, -1, -1}, Case{7, true, kBoth, 0, 2}, Case{-1, true, kSoundOnly, -1, 0},
                          Case{0, false, kMapOnly, 0, -1}}) {
        menu->SetContext(HELP_SOUND_LEVEL, c.param, c.sound);
        std::vector<std::string> titles;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            titles.push_back(menu->getEntry(i)->getTitle());
        }
        EXPECT_EQ(titles, c.entries);
        EXPECT_EQ(menu->MapItemIndex, c.mapIndex);
        EXPECT_EQ(menu->SoundItemIndex, c.soundIndex);
        EXPECT_EQ(menu->HelpContext, HELP_SOUND_LEVEL);
        EXPECT_EQ(menu->ParamIndex, c.param);
    }
    // The menu itself stays invisible and takes no mouse input, because it is opened by the other
    // controls and not by a click on itself.
    EXPECT_EQ(menu->getStyle(), kNoTextStyle);
    EXPECT_TRUE(menu->getTransparency());
    EXPECT_FALSE(menu->getMouseEnabled());
}

TEST_F(ConventionsTest, AResizedControlTakesClicksInItsNewRectangleOnly)
{
    for (const ControlCase& c : controlCases()) {
        SCOPED_TRACE(c.name);
        CRect small(10, 10, 60, 40);
        CControl* control = add(c.make(small, menu, &listener, *frame));
        // Does not overlap the first rectangle, so a control that still answered at its old place
        // would be found at (20, 20) below.
        const CRect large(100, 50, 180, 110);
        control->setViewSize(large, true);
        frame->idle();
        // Left and top edges belong to the control, right and bottom do not: x = 179 is the last
        // column inside 100..180, and x = 180 in the next list is already outside.
        for (const CPoint& inside : {CPoint(100, 50), CPoint(179, 109), CPoint(140, 80)}) {
            EXPECT_EQ(frame->getViewAt(inside), control);
        }
        for (const CPoint& outside : {CPoint(99, 60), CPoint(180, 60), CPoint(120, 49), CPoint(120, 110), CPoint(20, 20)}) {
            EXPECT_NE(frame->getViewAt(outside), control);
        }
        // Removed before the next row, so that controls do not pile up in the same place and hide
        // each other from getViewAt.
        frame->removeView(control);
    }
}

TEST_F(ConventionsTest, RightClickOpensTheSharedMenuWithTheControlsContext)
{
    for (const ControlCase& c : controlCases()) {
        SCOPED_TRACE(c.name);
        CRect rect(20, 20, 140, 120);
        CControl* control = add(c.make(rect, menu, &listener, *frame));
        // Kept to show that opening the menu does not also move a slider or flip a switch, as a
        // left click at this point could.
        const float before = control->getValue();
        // The offset is counted from the corner at (20, 20), so {5, 5} is a click at (25, 25).
        input->click(rect.left + c.rightClick.x, rect.top + c.rightClick.y, kRButton);
        EXPECT_EQ(openMenu(), c.entries);
        EXPECT_EQ(menu->HelpContext, c.helpContext);
        EXPECT_EQ(menu->ParamIndex, c.paramIndex);
        EXPECT_EQ(control->getValue(), before);
        // The list opens at the click.
        if (auto* list = dynamic_cast<MenuPopup*>(frame->getOverlay())) {
            // If no list were open this block would be skipped, but the comparison with openMenu()
            // above would already have failed, as no row expects an empty menu.
            EXPECT_EQ(list->getViewSize().left, rect.left + c.rightClick.x);
            EXPECT_EQ(list->getViewSize().top, rect.top + c.rightClick.y);
        }
        closeMenu();
        // closeMenu() ends the list with -1, which chooses no entry, so the editor must not have
        // been told anything.
        EXPECT_TRUE(editor.events.empty());
        frame->removeView(control);
    }
}

TEST_F(ConventionsTest, CopiesKeepStateAndShareTheMenu)
{
    for (const ControlCase& c : controlCases()) {
        SCOPED_TRACE(c.name);
        CRect rect(20, 20, 140, 120);
        // Not added to the frame: the test holds the control itself and releases it further down.
        CControl* control = c.make(rect, menu, &listener, *frame);
        // A copy that merely started afresh would be noticed wherever the maximum differs from the
        // starting value.
        control->setValue(control->getMax());
        auto* copy = dynamic_cast<CControl*>(control->newCopy());
        // A fatal check, since the lines below dereference the copy.
        ASSERT_NE(copy, nullptr);
        // Compares the types of the objects themselves, so a control that inherited newCopy from
        // its base class and returned a plain base object would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*control));
        EXPECT_EQ(copy->getValue(), control->getValue());
        EXPECT_EQ(copy->getTag(), control->getTag());
        EXPECT_EQ(copy->getViewSize(), control->getViewSize());
        // Released before the copy is used, so the copy cannot lean on anything that only the
        // original kept alive.
        control->forget();
        // The copy still opens the shared menu once its original is gone.
        add(copy);
        input->click(rect.left + c.rightClick.x, rect.top + c.rightClick.y, kRButton);
        EXPECT_EQ(openMenu(), c.entries);
        closeMenu();
        frame->removeView(copy);
    }
    // SetUp creates the menu with one reference. If it is back at one, the originals and copies
    // have given up all they took, and the forget() in TearDown releases the last.
    EXPECT_EQ(menu->getNbReference(), 1);
}
