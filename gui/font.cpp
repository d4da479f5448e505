#include "gui/font.h"

#include <fontconfig/fontconfig.h>

namespace {
// Shared for the life of the process: never released. The layouts are made for the metrics of a
// narrow sans-serif face; the family is resolved when text is first drawn.
CFontDesc veryBig("", 16);
CFontDesc big("", 12);
CFontDesc normal("", 11);
CFontDesc small("", 9);
CFontDesc verySmall("", 8);

// True when fontconfig has a face of exactly this family (it would otherwise substitute one).
bool installed(const char* family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) {
        return false;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    FcChar8* matched = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
        found = FcStrCmpIgnoreCase(matched, reinterpret_cast<const FcChar8*>(family)) == 0;
    }
    if (match) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}
}

const CFontRef kNormalFontVeryBig = &veryBig;
const CFontRef kNormalFontBig = &big;
const CFontRef kNormalFont = &normal;
const CFontRef kNormalFontSmall = &small;
const CFontRef kNormalFontVerySmall = &verySmall;

const std::string& toolkitSansFamily()
{
    // Liberation Sans has the metrics the layouts were drawn for; DejaVu Sans is wider but is on
    // nearly every desktop; after them whatever fontconfig calls sans-serif.
    static const std::string family = installed("Liberation Sans") ? "Liberation Sans"
                                      : installed("DejaVu Sans")   ? "DejaVu Sans"
                                                                   : "sans-serif";
    return family;
}

const std::string& CFontDesc::getName() const
{
    return name.empty() ? toolkitSansFamily() : name;
}
