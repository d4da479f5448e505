/*
 * Drives the trace log through real files: a line from an unmarked thread goes to the log
 * directly, a line from a thread marked as audio passes through a bounded ring that a writer
 * thread empties. The fixture points HOME at a fresh folder and then resets the trace. Tests that
 * used the ring reset again, or wait for the writer, before they judge the file. The drop count
 * survives a reset, so tests compare it with a value taken beforehand.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <cstdlib>
#include <filesystem>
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
        // HOME may be unset, and building a string from a null pointer is undefined, so an empty
        // string stands in.
        savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        char pattern[] = "/tmp/tolvane-trace-XXXXXX";
        home = mkdtemp(pattern);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ResetTraceForTesting();
    }
    void TearDown() override
    {
        SetTraceLogLimitForTesting(0);
        // The reset writes out lines still in the ring, so it runs while HOME still names this
        // folder and before the folder is deleted.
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
    // The path comes from the XDG_DESKTOP_DIR entry with $HOME replaced by the home folder; the #
    // line above it has to be skipped.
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
    // No reset comes between the failed lines and this one: the trace has to try opening the log
    // again by itself, and the two earlier lines are not kept for later.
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
    // Presence is checked, not order: the host line goes to the file directly and may get there
    // before the audio lines.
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
        for (int i = 0; i < 20000; ++i) {
            DoTrace("between blocks %d", i);
        }
    });
    audio.join();
    EXPECT_GT(TraceLinesDropped(), droppedBefore) << "a full ring drops lines instead of waiting";
    ResetTraceForTesting();
    EXPECT_NE(ReadFile(home + "/tolvane_effects.log").find("between blocks 0\n"), std::string::npos);
}

TEST_F(TraceLog, LinesAreWrittenWholeWhateverTheirLength)
{
    const std::string path(5000, 'p');
    DoTrace("Found resource %s", path.c_str());
    {
        TraceScope scope("AScopeWhoseNameIsFarLongerThanAnyFixedBufferOfSixtyFourCharactersWouldHold");
    }
    const std::string audioLine(3000, 'a');
    const std::string tooLong(100000, 'x');
    const unsigned long droppedBefore = TraceLinesDropped();
    std::thread audio([&] {
        MarkAudioThread();
        DoTrace("%s", audioLine.c_str());
        // This line is refused without harming its neighbours: the 3000 characters before it and
        // the short line after it must both arrive.
        DoTrace("%s", tooLong.c_str());
        DoTrace("after the long one");
    });
    audio.join();
    ResetTraceForTesting();
    EXPECT_EQ(TraceLinesDropped(), droppedBefore + 1) << "an audio-thread line beyond the ring's reach is dropped whole";
    const std::string scope = "AScopeWhoseNameIsFarLongerThanAnyFixedBufferOfSixtyFourCharactersWouldHold";
    EXPECT_EQ(ReadFile(home + "/tolvane_effects.log"), "Found resource " + path + "\n" + scope + "() start\n" + scope +
                                                           "() end\n" + audioLine + "\nafter the long one\n");
}

TEST_F(TraceLog, AFullLogBecomesTheOldOneAndNoLineIsLost)
{
    // A line is 43 characters and a newline, so 93 lines (4092 bytes) fill one file. The 250 lines
    // make 11000 bytes, more than two files hold, so the oldest are gone at the end and the rest
    // must be the tail of what was sent.
    constexpr long kLimit = 4096;
    SetTraceLogLimitForTesting(kLimit);
    std::string all;
    auto line = [](int i) {
        char text[64];
        std::snprintf(text, sizeof text, "line %03d of a log that keeps its last lines", i);
        return std::string(text);
    };
    for (int i = 0; i < 150; ++i) {
        DoTrace("%s", line(i).c_str());
        all += line(i) + "\n";
    }
    // Audio-thread lines cross the limit on the writer's side.
    std::thread audio([&] {
        MarkAudioThread();
        for (int i = 150; i < 250; ++i) {
            DoTrace("%s", line(i).c_str());
        }
    });
    audio.join();
    for (int i = 150; i < 250; ++i) {
        all += line(i) + "\n";
    }
    ResetTraceForTesting();

    const std::string old = ReadFile(home + "/tolvane_effects.log.1");
    const std::string current = ReadFile(home + "/tolvane_effects.log");
    ASSERT_FALSE(old.empty());
    EXPECT_LE(static_cast<long>(old.size()), kLimit);
    EXPECT_LE(static_cast<long>(current.size()), kLimit);
    EXPECT_GT(static_cast<long>(old.size()), kLimit - 100) << "the old log was full";
    const std::string kept = old + current;
    ASSERT_LE(kept.size(), all.size());
    EXPECT_EQ(all.substr(all.size() - kept.size()), kept) << "the two files hold the last lines, in order, none missing";
    // The index cannot run below zero: two files hold at most 8192 bytes of the 11000.
    EXPECT_EQ(all[all.size() - kept.size() - 1], '\n') << "and begin with a whole line";
}

TEST_F(TraceLog, LinesOfEveryLengthCrossTheRingWholeAndInOrder)
{
    // Lengths that are not multiples of a slot, so lines end everywhere and some meet the ring's end.
    constexpr int kLines = 3000;
    const unsigned long droppedBefore = TraceLinesDropped();
    std::thread audio([] {
        MarkAudioThread();
        for (int i = 0; i < kLines; ++i) {
            const int length = 1 + (i * 37) % 900;
            DoTrace("%05d %d %s", i, length, std::string(static_cast<size_t>(length), 'a' + i % 26).c_str());
            if (i % 64 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // lets the writer keep up
            }
        }
    });
    audio.join();
    ResetTraceForTesting();

    std::istringstream log(ReadFile(home + "/tolvane_effects.log"));
    std::string line;
    int previous = -1;
    int arrived = 0;
    size_t slotsUsed = 0;  // 128-byte slots of a 1024-slot ring
    while (std::getline(log, line)) {
        int index = -1;
        int length = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %d", &index, &length), 2) << line.substr(0, 40);
        // A dropped line leaves a gap, which is allowed; a repeat or a step back is not. The sum
        // after the loop accounts for the gaps.
        EXPECT_GT(index, previous);
        // The expected line is rebuilt from its own two numbers, so a piece of another line or a
        // lost slot shows up as a difference.
        EXPECT_EQ(line, [&] {
            char head[32];
            std::snprintf(head, sizeof head, "%05d %d ", index, length);
            return head + std::string(static_cast<size_t>(length), 'a' + index % 26);
        }()) << "line " << index;
        previous = index;
        ++arrived;
        // Rounds up with one byte added to the text: 127 characters take one slot, 128 take two.
        slotsUsed += (line.size() + 128) / 128;
    }
    EXPECT_EQ(arrived + static_cast<int>(TraceLinesDropped() - droppedBefore), kLines);
    EXPECT_GT(slotsUsed, 2u * 1024u) << "the lines went round the ring";
}

namespace {

size_t ThreadsOfTheProcess()
{
    size_t count = 0;
    // The kernel lists one entry here per thread of the process.
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

// Polls for up to two seconds: the writer wakes on its own schedule.
template <typename Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

void TraceOnAnAudioThread(const char* line)
{
    std::thread audio([line] {
        MarkAudioThread();
        DoTrace("%s", line);
    });
    // Joined before returning, so that this thread does not disturb the thread counts that callers
    // take.
    audio.join();
}

TEST_F(TraceLog, TheWriterEndsWithTheLastInstanceAfterItsLinesAndStartsAgainWithTheNext)
{
    const std::string log = home + "/tolvane_effects.log";
    size_t threadsBefore = 0;
    {
        const TraceUser settling;
        DoTrace("settling");  // the writer runs now, whatever an earlier test left
        // The writer is running at this point; taking it off leaves the count to expect whenever
        // no writer exists.
        threadsBefore = ThreadsOfTheProcess() - 1;
    }
    ASSERT_TRUE(Eventually([&] { return ThreadsOfTheProcess() == threadsBefore; }));
    {
        const TraceUser first;
        {
            const TraceUser second;
            DoTrace("instances open");
            EXPECT_EQ(ThreadsOfTheProcess(), threadsBefore + 1) << "the writer starts with the first line";
            TraceOnAnAudioThread("audio while open");
        }
        EXPECT_EQ(ThreadsOfTheProcess(), threadsBefore + 1) << "one instance is still open";
        // Put into the ring just before the last instance closes, so the writer has to empty the
        // ring before it ends.
        TraceOnAnAudioThread("last audio line");
    }
    EXPECT_TRUE(Eventually([&] { return ThreadsOfTheProcess() == threadsBefore; })) << "the writer outlived the instances";
    const std::string written = ReadFile(log);
    for (const char* line : {"audio while open\n", "last audio line\n"}) {
        EXPECT_NE(written.find(line), std::string::npos) << line << "was left in the ring";
    }

    const TraceUser again;
    DoTrace("reopened");
    TraceOnAnAudioThread("audio after reopening");
    EXPECT_TRUE(Eventually([&] { return ReadFile(log).find("audio after reopening\n") != std::string::npos; }))
        << "the writer did not start again";
}

}  // namespace
