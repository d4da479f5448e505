/*
 * Draws a progress line on stderr when it is wanted and stderr is a terminal, redrawing it when
 * the whole percentage changes and wiping it on destruction.
 */
#include "host/progress_bar.h"

#include <unistd.h>

#include <algorithm>

ProgressBar::ProgressBar(long long totalFrames, bool wanted)
    : total(std::max(1LL, totalFrames)), enabled(wanted && isatty(STDERR_FILENO))
{
}

ProgressBar::~ProgressBar()
{
    if (enabled && shown >= 0) {
        // Sixty blanks cover the longest line, which is 57 characters.
        std::fprintf(stderr, "\r%60s\r", "");
        std::fflush(stderr);
    }
}

void ProgressBar::Update(long long done)
{
    if (!enabled) {
        return;
    }
    const int percent = static_cast<int>(std::min(100LL, done * 100 / total));
    if (percent == shown) {
        return;
    }
    shown = percent;
    constexpr int kCells = 40;
    char cells[kCells + 1];
    for (int i = 0; i < kCells; ++i) {
        // Rounds down: 41 percent fills 16 of 40 cells.
        cells[i] = i < percent * kCells / 100 ? '#' : '.';
    }
    cells[kCells] = 0;
    std::fprintf(stderr, "\rrendering [%s] %3d%%", cells, percent);
    std::fflush(stderr);
}
