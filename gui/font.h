// Font descriptions. The five standard fonts are shared objects: changing the style of one changes
// it for every user. Text is drawn in Liberation Sans, else DejaVu Sans. GUI thread only.
#pragma once

#include "gui/base_object.h"

#include <string>

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
};

class CFontDesc : public CBaseObject {
public:
    CFontDesc(const char* name, double size, int32_t style = kNormalFace) : name(name), size(size), style(style) {}

    // An empty name is the toolkit's sans-serif family.
    const std::string& getName() const;
    double getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setSize(double newSize) { size = newSize; }
    void setStyle(int32_t newStyle) { style = newStyle; }

private:
    std::string name;
    double size;
    int32_t style;
};

using CFontRef = CFontDesc*;

// The family the standard fonts draw with: Liberation Sans, else DejaVu Sans, else sans-serif.
const std::string& toolkitSansFamily();

extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontVerySmall;
