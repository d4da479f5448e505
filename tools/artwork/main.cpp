// tolvane-artwork FOLDER: draws the bundle's bitmaps into FOLDER as bmpNNNNN.png.
#include "artwork.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvane-artwork RESOURCE_FOLDER\n");
        return 2;
    }
    const char* folder = argv[1];
    const bool ok = drawBackground(folder, 128, smallLayout()) && drawBackground(folder, 129, largeLayout()) &&
                    drawKnobFace(folder, 114, 27, 24) && drawKnobFace(folder, 115, 34, 37) &&
                    drawFaderCap(folder, 111, 40, 18) && drawFaderCap(folder, 112, 40, 16) &&
                    drawFaderCap(folder, 113, 20, 12) && drawShuffleThumb(folder, 117, 7, 13);
    // The font caches go too, so that a build with the leak checker sees a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return ok ? 0 : 1;
}
