// The flushes beside a render: a failure is reported, a file that cannot be flushed is none, and
// nothing is begun once stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "host/data_flusher.h"

namespace {

TEST(DataFlusher, ReportsAFailedFlushAndNoneForFilesThatCannotBeFlushed)
{
    const std::string path = (std::filesystem::temp_directory_path() / "tolvane-flusher-test").string();
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "data", 4), 4);
    // A pipe is a valid descriptor that fsync refuses, so it plays the file that cannot be
    // flushed.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Duplicating and closing gives a number that was just valid and is now free. The pipe is made
    // before this, or it could take the same number.
    const int closed = dup(file);
    close(closed);

    const struct {
        const char* what;
        int descriptor;
        int error;
    } cases[] = {
        {"a file", file, 0},
        {"a pipe", pipeEnds[1], 0},
        {"a closed descriptor", closed, EBADF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataFlusher flusher(c.descriptor);
        EXPECT_TRUE(flusher.Begin());
        EXPECT_EQ(flusher.Finish(), c.error);
        // Finish is final: a later Begin is refused, and a second Finish gives the same result
        // again.
        EXPECT_FALSE(flusher.Begin()) << "a flush begun after the end";
        EXPECT_EQ(flusher.Finish(), c.error);
    }

    close(file);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::remove(path.c_str());
}

TEST(DataFlusher, BeginsNothingOnceStopped)
{
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The descriptor is closed on purpose: a flush that did run would fail with EBADF, so the 0
    // from Finish shows that none did.
    const int closed = pipeEnds[0];
    close(closed);
    DataFlusher flusher(closed);
    flusher.Stop();
    EXPECT_FALSE(flusher.Begin());
    EXPECT_EQ(flusher.Finish(), 0) << "a flush ran after Stop";
    close(pipeEnds[1]);
}

}  // namespace
