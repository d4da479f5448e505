// The progress bar appears on a terminal, and only there.
#include <pty.h>

#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

// Runs the program with its stderr on a terminal; what the terminal showed.
std::string RenderOnTerminal(std::vector<std::string> arguments)
{
    int terminal = -1;
    int side = -1;
    // The text ends up in the failure message. It lacks the bar and is not empty, so neither kind
    // of check on it can pass.
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        return "openpty failed";
    }
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only stderr moves to the terminal; stdout stays the test's own.
    posix_spawn_file_actions_adddup2(&actions, side, 2);
    posix_spawn_file_actions_addclose(&actions, terminal);
    pid_t child = 0;
    const bool started = posix_spawn(&child, kProgram.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The test's copy of this end must be closed, or the read below would not end when the child
    // exits.
    close(side);
    std::string shown;
    char buffer[4096];
    // Reading comes before the wait, since a child that fills the terminal's buffer would block
    // and never exit. On Linux the read fails with EIO once the last holder of the other end is
    // gone, so -1 ends the loop as 0 does.
    for (ssize_t count; started && (count = read(terminal, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<size_t>(count));
    }
    close(terminal);
    if (started) {
        waitpid(child, nullptr, 0);
    }
    return shown;
}

}  // namespace

TEST(RenderProgress, BarRunsToTheEndOnATerminal)
{
    const std::string shown = RenderOnTerminal({"--input", "white", "--seconds", "10", Scratch("long.wav")});
    EXPECT_NE(shown.find("rendering ["), std::string::npos) << shown;
    EXPECT_NE(shown.find("] 100%"), std::string::npos) << shown;
    EXPECT_EQ(RenderOnTerminal({"--quiet", "--seconds", "10", Scratch("quiet.wav")}), "");
    const RunResult piped = RunRender({"--seconds", "10", Scratch("piped.wav")});
    EXPECT_EQ(piped.output.find("rendering ["), std::string::npos) << "no bar when stderr is not a terminal";
}
