#include "gui/font.h"

namespace {
// Shared for the life of the process, like the host's own fonts: never released.
CFontDesc veryBig("sans-serif", 18);
CFontDesc big("sans-serif", 14);
CFontDesc normal("sans-serif", 12);
CFontDesc small("sans-serif", 11);
CFontDesc verySmall("sans-serif", 9);
}

const CFontRef kNormalFontVeryBig = &veryBig;
const CFontRef kNormalFontBig = &big;
const CFontRef kNormalFont = &normal;
const CFontRef kNormalFontSmall = &small;
const CFontRef kNormalFontVerySmall = &verySmall;
