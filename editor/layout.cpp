/*
 * Holds the coordinate tables for the small and the large window and the few rectangles that are
 * computed from them. LayoutFor and SoundPaneLayoutFor pick a table by window size, while the
 * mixer strips are derived from the first strip and a step, and the controls inside a strip from
 * the strip's own size. The tables are constant and the functions keep no state, so callers may
 * hold the returned references for the whole run.
 */
#include "editor/layout.h"

namespace {

// Designated initialisers must follow the order of the fields in WindowLayout. SoundPane has to
// keep the size given in kSmallPane: 612 - 264 is 348 and 436 - 168 is 268.
const WindowLayout kSmall{
    .BackgroundId = 128,
    .Window = {0, 0, 620, 468},
    .PatternView = {54, 25, 569, 137},
    .FirstMixer = {6, 167, 66, 437},
    .MixerStep = 62,
    .MixControl = {50, 444, 570, 464},
    .BeatsAdjuster = {442, 5, 495, 21},
    .StepsAdjuster = {496, 5, 565, 21},
    .BPMAdjuster = {388, 5, 441, 21},
    .HostSyncBox = {317, 5, 387, 21},
    .InLevelSlider = {11, 25, 42, 140},
    .OutLevelSlider = {578, 8, 609, 140},
    .ShuffleMenu = {58, 140, 100, 150},
    .ShuffleControl = {100, 138, 250, 152},
    .PatternMenu = {390, 139, 542, 152},
    .PrevPatternButton = {368, 139, 389, 152},
    .NextPatternButton = {543, 139, 564, 152},
    .SoundPane = {264, 168, 612, 436},
    .LogoButton = {498, 386, 610, 434},
};

// The same agreement holds here with kLargePane: SoundPane is 444 wide and 345 high. FirstMixer is
// 74 wide and the step 78, which leaves 4 pixels between strips.
const WindowLayout kLarge{
    .BackgroundId = 129,
    .Window = {0, 0, 780, 588},
    .PatternView = {54, 25, 726, 178},
    .FirstMixer = {6, 207, 80, 557},
    .MixerStep = 78,
    .MixControl = {50, 564, 730, 584},
    .BeatsAdjuster = {602, 5, 655, 21},
    .StepsAdjuster = {655, 5, 722, 21},
    .BPMAdjuster = {548, 5, 601, 21},
    .HostSyncBox = {477, 5, 547, 21},
    .InLevelSlider = {11, 25, 42, 180},
    .OutLevelSlider = {738, 8, 769, 180},
    .ShuffleMenu = {58, 180, 100, 190},
    .ShuffleControl = {100, 179, 250, 193},
    .PatternMenu = {550, 179, 702, 192},
    .PrevPatternButton = {528, 180, 549, 193},
    .NextPatternButton = {703, 180, 724, 193},
    .SoundPane = {328, 211, 772, 556},
    .LogoButton = {628, 488, 765, 552},
};

// Tags: 0..3 name tabs, 4..8 envelopes (level, pan, pitch, filter, oscillator mix), 9 level,
// 10 pan, 11 pitch, 12 fine tune, 13 filter, 14 oscillator level, 15 length, 16 feedback, 17 comb,
// 18 compression, 19 pan envelope range, 20 pitch envelope range, 21 and 22 the oscillator menus,
// 23 the invert box.
const SoundPaneLayout kSmallPane{348, 268, {
    {157, 0, 208, 15}, {105, 0, 156, 15}, {53, 0, 104, 15}, {1, 0, 52, 15},
    {9, 35, 112, 134}, {9, 154, 112, 248}, {121, 166, 228, 248}, {121, 47, 228, 134}, {237, 112, 340, 201},
    {9, 24, 112, 35}, {9, 143, 112, 154}, {121, 143, 228, 155}, {121, 155, 228, 167}, {121, 24, 228, 47},
    {237, 88, 340, 100}, {237, 8, 340, 21}, {237, 28, 340, 41}, {237, 48, 340, 61}, {237, 68, 340, 81},
    {9, 248, 112, 261}, {121, 248, 228, 261},
    {237, 100, 340, 112}, {237, 201, 285, 214}, {285, 201, 340, 214},
}};

// A rectangle's position in the list is its tag, so the order must match the small table. The name
// tabs run backwards like the mixer strips: tag 3 is leftmost at 1, tag 0 rightmost at 200.
const SoundPaneLayout kLargePane{444, 345, {
    {200, 0, 266, 15}, {134, 0, 199, 15}, {67, 0, 133, 15}, {1, 0, 66, 15},
    {9, 35, 144, 172}, {9, 192, 144, 325}, {153, 204, 292, 325}, {153, 47, 292, 172}, {301, 112, 436, 258},
    {9, 24, 144, 35}, {9, 181, 144, 192}, {153, 181, 292, 193}, {153, 193, 292, 205}, {153, 24, 292, 47},
    {301, 88, 436, 100}, {301, 8, 436, 21}, {301, 28, 436, 41}, {301, 48, 436, 61}, {301, 68, 436, 81},
    {9, 325, 144, 337}, {153, 325, 292, 337},
    {301, 100, 436, 113}, {301, 258, 349, 271}, {349, 258, 436, 271},
}};

}  // namespace

// Each menu starts one pixel after the right edge of the one before. The array size is fixed by
// kNumTopMenus, so a raised count without a new row would leave an entry with a null title.
const TopMenuPlace kTopMenus[kNumTopMenus] = {
    {"Presets", {0, 0, 49, 12}},
    {"Sound", {50, 0, 99, 12}},
    {"Midi Map", {100, 0, 159, 12}},
    {"Window Size", {160, 0, 219, 12}},
    {"Help", {220, 0, 260, 12}},
};

// Sound 3 gets offset 0 and sound 0 three steps: in the small window that is 186, so its strip
// spans 192 to 252. The offset is applied to a copy, which leaves the table untouched.
CRect WindowLayout::Mixer(int sound) const
{
    return CRect(FirstMixer).offset((3 - sound) * MixerStep, 0);
}

const WindowLayout& LayoutFor(int windowSize)
{
    return windowSize == 1 ? kLarge : kSmall;
}

// A background of 620 by 468 gives 390, 139, 542, 152, and one of 780 by 588 gives 550, 179, 702,
// 192, the PatternMenu rows of the two tables. A change to either row needs a change here.
CRect PatternMenuCreationRect(CCoord width, CCoord height)
{
    return CRect(width - 230, height / 3 - 17, width - 78, height / 3 - 4);
}


const SoundPaneLayout& SoundPaneLayoutFor(int windowSize)
{
    return windowSize == 1 ? kLargePane : kSmallPane;
}

// Knobs and slider scale with the strip, while the buttons and the name keep fixed heights
// measured from the bottom. A strip of 60 by 270 has an inner height of 264, so each knob row is
// 44 high and the four rows end at 179. The slider then runs from 178 to 237, where Solo and Mute
// begin, and the name takes 252 to 266.
CRect MixerStripControlRect(int tag, CCoord width, CCoord height)
{
    // The inner rectangle, three pixels in from the outline; knobs in two columns of four rows.
    const CRect i(3, 3, width - 3, height - 3);
    const CCoord w = i.getWidth();
    const CCoord h = i.getHeight();
    const CCoord middle = i.left + w / 2;
    auto knob = [&](int row, bool right) {
        return CRect(right ? middle : i.left, i.top + row * h / 6, right ? i.right : middle, i.top + (row + 1) * h / 6);
    };
    switch (tag) {
        case 0: return CRect(i.left - 1, i.top + 2 * h / 3 - 1, i.right, i.bottom - 30);  // level slider
        case 1: return knob(1, false);  // Comb
        case 2: return knob(1, true);  // Comp
        case 3: return knob(3, false);  // Pan
        case 4: return knob(3, true);  // Pitch
        case 5: return knob(2, false);  // Filter
        case 6: return knob(0, false);  // Len
        case 7: return knob(2, true);  // OSC
        case 8: return knob(0, true);  // Feed
        case 9: return CRect(i.left, i.bottom - 30, middle - 1, i.bottom - 16);  // Solo
        case 10: return CRect(middle, i.bottom - 30, i.right - 1, i.bottom - 16);  // Mute
        case 11: return CRect(i.left, i.bottom - 15, i.right - 1, i.bottom - 1);  // name
        default: return CRect();
    }
}
