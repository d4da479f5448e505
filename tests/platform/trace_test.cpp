#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/trace.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each test gets a fresh home folder; the log follows it once the trace is reset.
class TraceLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        char pattern[] = "/tmp/tolvane-trace-XXXXXX";
        home = mkdtemp(pattern);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ResetTraceForTesting();
    }
    void TearDown() override
    {
        ResetTraceForTesting();
        std::system(("rm -rf '" + home + "'").c_str());
        setenv("HOME", savedHome.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string savedHome;
    std::string home;
};

}  // namespace

TEST_F(TraceLog, FirstLineCreatesTheLogInTheHomeWithoutDesktop)
{
    DoTrace("BaseDLL::BaseDLL() start");
    DoTrace("value = %d, %f", 7, 0.5);
    EXPECT_EQ(std::string(tracepath), home + "/tolvane_effects.log");
    EXPECT_EQ(ReadFile(home + "/tolvane_effects.log"), "BaseDLL::BaseDLL() start\nvalue = 7, 0.500000\n");
}

TEST_F(TraceLog, AppendsToAnExistingLogOnTheDesktop)
{
    mkdir((home + "/Desktop").c_str(), 0700);
    std::ofstream(home + "/Desktop/tolvane_effects.log") << "earlier run\n";
    {
        TraceScope scope("suspend");
    }
    EXPECT_EQ(ReadFile(home + "/Desktop/tolvane_effects.log"), "earlier run\nsuspend() start\nsuspend() end\n");
}

TEST_F(TraceLog, DesktopFromUserDirs)
{
    mkdir((home + "/.config").c_str(), 0700);
    mkdir((home + "/Schreibtisch").c_str(), 0700);
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    DoTrace("line");
    EXPECT_EQ(ReadFile(home + "/Schreibtisch/tolvane_effects.log"), "line\n");
}

TEST_F(TraceLog, UnwritableFolderDropsLinesAndRetries)
{
    // A home below a regular file cannot be written by anyone, root included.
    const std::string blocked = home + "/blocked";
    std::ofstream(blocked) << "a file, not a folder\n";
    setenv("HOME", blocked.c_str(), 1);
    DoTrace("dropped");
    DoTrace("dropped too");
    std::remove(blocked.c_str());
    mkdir(blocked.c_str(), 0700);
    DoTrace("kept");
    EXPECT_EQ(ReadFile(blocked + "/tolvane_effects.log"), "kept\n");
}

TEST_F(TraceLog, AudioThreadLinesArriveThroughTheRing)
{
    std::thread audio([] {
        MarkAudioThread();
        for (int i = 0; i < 3; ++i) {
            DoTrace("audio %d", i);
        }
    });
    audio.join();
    DoTrace("host");
    ResetTraceForTesting();  // writes out what the ring still holds
    const std::string log = ReadFile(home + "/tolvane_effects.log");
    for (const char* line : {"audio 0\n", "audio 1\n", "audio 2\n", "host\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(TraceLog, AMarkedThreadNeverWritesTheFileItselfAndDropsWhenTheRingIsFull)
{
    // Hosts send parameter changes between blocks on the audio thread: those lines take the ring too.
    const unsigned long droppedBefore = TraceLinesDropped();
    std::thread audio([] {
        MarkAudioThread();
        for (int i = 0; i < 2000; ++i) {
            DoTrace("between blocks %d", i);
        }
    });
    audio.join();
    EXPECT_GT(TraceLinesDropped(), droppedBefore) << "a full ring drops lines instead of waiting";
    ResetTraceForTesting();
    EXPECT_NE(ReadFile(home + "/tolvane_effects.log").find("between blocks 0\n"), std::string::npos);
}
