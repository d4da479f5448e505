/*
 * Runs the platform layer against the real system: integer formatting into a caller's buffer,
 * process launching, the help hook and the resource folder lookup. The launch tests place a shell
 * script ahead of the usual PATH and read back, through a file, the arguments it was started with.
 * Install has to come before the launch, and WaitForArguments polls because SpawnDetached hands
 * back no process to wait for. The help test runs in a forked child, which reports its verdict
 * through its exit code.
 */
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/folders.h"
#include "platform/integer_text.h"
#include "platform/open_url.h"
#include "platform/spawn.h"

TEST(IntegerText, Table)
{
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "0"},     {7, "7"},         {10, "10"},         {120, "120"},        {-50, "-50"},
                 {4000, "4000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}, {-1, "-1"}};
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        myitoa(c.value, buffer);
        EXPECT_STREQ(buffer, c.text);
        // The longest text, INT_MIN, takes 11 characters plus the terminator, bytes 0 to 11, so
        // byte 12 of 16 must still hold the fill.
        EXPECT_EQ(buffer[std::strlen(c.text) + 1], 'x') << "wrote past the terminator";
    }
}

namespace {

// Puts a fake program of the given name first in PATH; it records its arguments, one per line.
class FakeProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tolvane-spawn-XXXXXX";
        folder = mkdtemp(pattern);
        savedPath = std::getenv("PATH");
    }
    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    void Install(const std::string& name)
    {
        const std::string path = folder + "/" + name;
        // The script writes to args.tmp and renames it at the end, so a reader that finds args
        // sees the complete list and not half of it.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << folder
                            << "/args.tmp'\nmv '" << folder << "/args.tmp' '" << folder << "/args'\n";
        chmod(path.c_str(), 0755);
        setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
    }
    std::string WaitForArguments()
    {
        for (int i = 0; i < 200; ++i) {
            std::ifstream file(folder + "/args");
            if (file) {
                return std::string(std::istreambuf_iterator<char>(file), {});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(never ran)";
    }
    std::string folder;
    std::string savedPath;
};

}  // namespace

TEST_F(FakeProgram, OpenUrlHandsTheAddressOverAsOneArgument)
{
    Install("xdg-open");
    // A shell given this text would split it at the space, run touch after the semicolon and
    // expand $(id); an exact echo with no pwned file shows that none of this happened.
    const std::string url = "https://example.org/a b;touch " + folder + "/pwned $(id)";
    OpenUrl(url.c_str());
    EXPECT_EQ(WaitForArguments(), url + "\n");
    EXPECT_NE(access((folder + "/pwned").c_str(), F_OK), 0);
}

TEST_F(FakeProgram, SpawnReportsAMissingProgramAndLeavesNoZombie)
{
    EXPECT_FALSE(SpawnDetached({"tolvane-no-such-program"}));
    Install("helper");
    EXPECT_TRUE(SpawnDetached({"helper", "one", "two"}));
    EXPECT_EQ(WaitForArguments(), "one\ntwo\n");
    // The intermediate child was reaped and the program itself was adopted elsewhere.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(Help, ReturnsAtOnce)
{
    // In a child that adopts its orphans, a program the hook started, however detached, would
    // become the child's own; an alarm ends a hook that waits.
    const pid_t child = fork();
    if (child == 0) {
        alarm(10);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        for (int context = -1; context <= 64; ++context) {
            SpawnHelp(static_cast<HelpIDEnum>(context));
        }
        SpawnHelp(static_cast<HelpIDEnum>(INT_MAX));
        // waitpid gives 0 for a child still running, so it takes -1 with ECHILD to prove that
        // there is no child at all.
        const bool startedNothing = waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
        // A control: a known detached start must turn up here as an adopted orphan, or the check
        // above would prove nothing.
        SpawnDetached({"true"});
        const bool seesADetachedStart = waitpid(-1, nullptr, 0) > 0;
        _exit(!startedNothing ? 1 : !seesADetachedStart ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the help hook did not return";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the help hook started a program";
    EXPECT_NE(WEXITSTATUS(status), 2) << "the check would not see a detached program";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Folders, BundleResourcesBesideTheModule)
{
    // In a test executable the module is the executable itself.
    char self[PATH_MAX];
    // readlink adds no terminator, hence the byte kept free for it.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    std::string folder(self);
    folder = folder.substr(0, folder.rfind('/'));
    EXPECT_EQ(BundleResourceFolder(), folder + "/resources");
}
