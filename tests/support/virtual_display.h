// A virtual X server for the tests that open real windows: Xvfb on a display it picks itself,
// set as DISPLAY while it runs and ended with the test.
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/chooser_process.h"

class VirtualDisplay {
public:
    bool start()
    {
        if (!ChooserProcess::installed("Xvfb")) {
            return false;
        }
        if (!server.start({"Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"})) {
            return false;
        }
        for (int i = 0; i < 500 && server.output().find('\n') == std::string::npos; ++i) {
            if (server.poll()) {
                return false;
            }
            usleep(10000);
        }
        const std::string number = server.output().substr(0, server.output().find('\n'));
        if (number.empty()) {
            return false;
        }
        const char* old = std::getenv("DISPLAY");
        savedDisplay = old ? old : "";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }
    ~VirtualDisplay()
    {
        // Ended politely so that it removes its lock file; killed only if it does not go.
        if (server.running()) {
            kill(server.pid(), SIGTERM);
            for (int i = 0; i < 200 && !server.poll(); ++i) {
                usleep(5000);
            }
        }
        if (savedDisplay) {
            setenv("DISPLAY", savedDisplay->c_str(), 1);
        }
    }

private:
    ChooserProcess server;
    std::optional<std::string> savedDisplay;
};

