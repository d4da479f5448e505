// A one-line progress bar on the terminal for long renders; silent when not on a terminal.
// Main thread of the render host.
#pragma once

#include <cstdio>

class ProgressBar {
public:
    ProgressBar(long long total, bool enabled);
    ~ProgressBar();  // clears the line

    void Update(long long done);

private:
    long long total;
    bool enabled;
    int shown = -1;  // percent last drawn
};
