// Real input events for the tests that open real windows: xdotool (XTest) on the virtual display.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/chooser_process.h"

// Runs xdotool with the arguments and waits for it, five seconds at most; true when it succeeded.
inline bool Xdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChooserProcess tool;
    if (!tool.start(argv)) {
        return false;
    }
    for (int i = 0; i < 500 && !tool.poll(); ++i) {
        usleep(10000);
    }
    return tool.exitStatus() == 0;
}
