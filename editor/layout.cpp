#include "editor/layout.h"

namespace {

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

}  // namespace

const TopMenuPlace kTopMenus[kNumTopMenus] = {
    {"Presets", {0, 0, 49, 12}},
    {"Sound", {50, 0, 99, 12}},
    {"Midi Map", {100, 0, 159, 12}},
    {"Window Size", {160, 0, 219, 12}},
    {"Help", {220, 0, 260, 12}},
};

CRect WindowLayout::Mixer(int sound) const
{
    return CRect(FirstMixer).offset((3 - sound) * MixerStep, 0);
}

const WindowLayout& LayoutFor(int windowSize)
{
    return windowSize == 1 ? kLarge : kSmall;
}

CRect PatternMenuCreationRect(CCoord width, CCoord height)
{
    return CRect(width - 230, height / 3 - 17, width - 78, height / 3 - 4);
}
