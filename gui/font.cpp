#include "gui/font.h"

namespace {
// Shared for the life of the process: never released. Pixel sizes chosen so that the desktop's
// sans-serif face, wider than the narrow faces such layouts are made for, fits the controls' texts.
CFontDesc veryBig("sans-serif", 16);
CFontDesc big("sans-serif", 12);
CFontDesc normal("sans-serif", 11);
CFontDesc small("sans-serif", 9);
CFontDesc verySmall("sans-serif", 8);
}

const CFontRef kNormalFontVeryBig = &veryBig;
const CFontRef kNormalFontBig = &big;
const CFontRef kNormalFont = &normal;
const CFontRef kNormalFontSmall = &small;
const CFontRef kNormalFontVerySmall = &verySmall;
