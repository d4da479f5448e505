// The bitmaps of the bundle and the window layouts they are drawn for.
#pragma once

struct Box {
    double left, top, right, bottom;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// Where the window's controls lie, for one window size.
struct Layout {
    int width, height;
    Box pattern;
    Box firstStrip;  // leftmost mixer strip; the others follow stripStep further right
    double stripStep;
    Box mix;
    Box topControls;  // host sync to substeps
    Box inLevel, outLevel;
    Box shuffleRow;  // shuffle menu and slider
    Box patternRow;  // previous button, pattern menu, next button
    Box pane;
    Box logo;
    Box paneColumns[3];  // pane coordinates
};

const Layout& smallLayout();
const Layout& largeLayout();

bool drawBackground(const char* folder, int id, const Layout& layout);
bool drawKnobFace(const char* folder, int id, int width, int height);
bool drawFaderCap(const char* folder, int id, int width, int height);
bool drawShuffleThumb(const char* folder, int id, int width, int height);
