// tolvane-gallery [--page small|large|toolkit|editor-small|editor-large] [--png FILE] [--seconds N]
// Shows one page of views in a window of its own (until closed with Ctrl-C or after N seconds), or
// draws it offscreen into FILE.
#include "gui/bitmap.h"
#include "gui/offscreen/offscreen_window.h"
#include "tools/gallery/editor_pages.h"
#include "tools/gallery/pages.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {
// A type that a signal handler may write; the main loop polls it on each turn.
volatile std::sig_atomic_t stopRequested = 0;

int usage()
{
    std::fprintf(stderr, "usage: tolvane-gallery [--page small|large|toolkit|editor-small|editor-large] [--png FILE] [--seconds N]\n");
    return 2;
}
}

// Returns 0 when done, 1 when a window or picture fails and 2 for wrong usage. The editor pages
// branch off before toolkit::init and do not use the frame made here.
int main(int argc, char** argv)
{
    std::string page = "small";
    std::string png;
    double seconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an argument standing last has none and is refused whatever
        // its name.
        if (i + 1 >= argc) {
            return usage();
        }
        if (arg == "--page") {
            page = argv[++i];
        } else if (arg == "--png") {
            png = argv[++i];
        } else if (arg == "--seconds") {
            // Text that is no number gives 0, which means no time limit.
            seconds = std::atof(argv[++i]);
        } else {
            return usage();
        }
    }
    if (IsEditorPage(page)) {
        if (png.empty()) {
            std::fprintf(stderr, "tolvane-gallery: the editor pages are drawn offscreen only; use --png FILE\n");
            return 2;
        }
        if (!WriteEditorPage(page, png)) {
            std::fprintf(stderr, "tolvane-gallery: cannot draw the editor window into %s\n", png.c_str());
            return 1;
        }
        return 0;
    }
    if (!IsGalleryPage(page)) {
        return usage();
    }
    toolkit::init(std::string(TOLVANE_BUNDLE_DIR) + "/resources");
    auto* frame = new CFrame(GalleryPageSize(page), nullptr);
    if (!frame->open(nullptr, png.empty() ? PlatformType::kX11Window : PlatformType::kOffscreen)) {
        std::fprintf(stderr, "tolvane-gallery: no display; use --png FILE to draw offscreen\n");
        // Frames are reference counted: forget gives up the reference from new, here and at the
        // end.
        frame->forget();
        return 1;
    }
    BuildGalleryPage(page, *frame);
    frame->idle();

    int status = 0;
    if (!png.empty()) {
        // The cast holds because a non-empty png chose kOffscreen in the open call above.
        auto* image = static_cast<OffscreenWindow*>(frame->getPlatformWindow());
        if (!image->writePng(png)) {
            std::fprintf(stderr, "tolvane-gallery: cannot write %s\n", png.c_str());
            status = 1;
        }
    } else {
        // The handler only sets the flag, so the loop ends normally and the frame is still
        // released after Ctrl-C.
        std::signal(SIGINT, [](int) { stopRequested = 1; });
        const auto start = std::chrono::steady_clock::now();
        // The steady clock is not moved by changes of the system time. With --seconds 2 the loop
        // turns about every 15 ms until two seconds have passed.
        while (!stopRequested &&
               (seconds <= 0 || std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds))) {
            frame->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }
    frame->forget();
    return status;
}
