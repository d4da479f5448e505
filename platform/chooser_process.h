// A chooser program run as a child process without a shell, whose standard output is collected
// without ever blocking the caller. GUI thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChooserProcess {
public:
    ChooserProcess() = default;
    // Ends a chooser still running (the window it belongs to is going away) and reaps it.
    ~ChooserProcess();
    ChooserProcess(const ChooserProcess&) = delete;
    ChooserProcess& operator=(const ChooserProcess&) = delete;

    // argv[0] is looked up in PATH. False when the program could not be started.
    bool start(const std::vector<std::string>& argv);
    // Reads what the program wrote so far; true once it has exited and all output is in.
    bool poll();
    bool running() const { return child > 0; }
    pid_t pid() const { return child; }
    const std::string& output() const { return collected; }
    // The exit status once poll() said it ended; -1 when it died by a signal.
    int exitStatus() const { return status; }

    // True when argv0 names an executable file in PATH.
    static bool installed(const std::string& program);

private:
    pid_t child = -1;
    int pipeFd = -1;
    std::string collected;
    int status = -1;
};
