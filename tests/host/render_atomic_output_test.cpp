// A render replaces its outputs only when all of them are complete: a failed one leaves every
// previous file as it was and none of the run's new files behind.
#include "tests/host/render_test_harness.h"
#include "tests/support/full_disk.h"

using namespace render_test;

namespace {

// One run onto a disk of 16384 bytes, with the output named in failing as the one reported. A
// second of audio outgrows the disk by itself; at 0.01 seconds the audio fits, and the state or
// the picture runs out of room.
struct FullDiskCase {
    const char* name;
    const char* seconds;
    bool savesState;
    bool plots;
    const char* failing;  // the output whose previous file the run must keep
};

class RenderOntoAFullDisk : public testing::TestWithParam<FullDiskCase> {};

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Text(const std::string& path)
{
    const auto bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string FreshFolder(const std::string& name)
{
    const std::string folder = Scratch(name);
    // The tests compare the whole listing of the folder, so files left by an earlier run must go
    // first.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

TEST_P(RenderOntoAFullDisk, KeepsThePreviousFileAndLeavesNoneOfTheRunsFiles)
{
    const FullDiskCase& c = GetParam();
    // Room for a short render's audio (one page), not for a state, a picture or a longer render.
    full_disk::FullDisk disk(Scratch("disk"), 16384);
    const std::string failing = disk.Folder() + "/" + c.failing;
    // Only the failing output gets a previous file. The other targets start absent, so the listing
    // at the end must hold this one name.
    Put(failing, "previous file");
    std::vector<std::string> arguments{"--seconds", c.seconds};
    if (c.savesState) {
        arguments.insert(arguments.end(), {"--save-state", disk.Folder() + "/end.fxp"});
    }
    if (c.plots) {
        arguments.insert(arguments.end(), {"--plot", disk.Folder() + "/plot.png"});
    }
    arguments.push_back(disk.Folder() + "/out.wav");
    RunResult run;
    disk.Full([&] { run = RunRender(arguments); });
    EXPECT_EQ(run.exitCode, 5) << run.output;
    EXPECT_EQ(run.output.rfind("tolvane-render: cannot write " + failing + ": ", 0), 0u) << run.output;
    // The first line break must be the last character, so there is exactly one line. Empty output
    // would pass here, since npos equals 0 - 1, but not the check before.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    EXPECT_EQ(Text(failing), "previous file");
    EXPECT_EQ(disk.Names(), std::set<std::string>{c.failing});
}

// The picture case saves no state: at 100060 bytes a state cannot fit in 16384 either, and the run
// could name it instead of the picture.
INSTANTIATE_TEST_SUITE_P(Outputs, RenderOntoAFullDisk,
                         testing::Values(FullDiskCase{"Audio", "1", true, true, "out.wav"},
                                         FullDiskCase{"State", "0.01", true, true, "end.fxp"},
                                         FullDiskCase{"Picture", "0.01", false, true, "plot.png"}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

TEST(RenderOutputs, ACompleteRunReplacesEveryTargetAndLeavesNothingElse)
{
    const std::string folder = FreshFolder("outputs");
    for (const char* name : {"out.wav", "end.fxp", "plot.png"}) {
        Put(folder + "/" + name, "previous file");
    }
    const RunResult run = RunRender({"--quiet", "--seconds", "0.05", "--save-state", folder + "/end.fxp", "--plot",
                                     folder + "/plot.png", folder + "/out.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Audio audio;
    EXPECT_TRUE(ReadAudio(folder + "/out.wav", audio));
    EXPECT_EQ(std::filesystem::file_size(folder + "/end.fxp"), 60u + 100000u);
    // The letters are at bytes 1 to 3 of a PNG file; an untouched "previous file" would give
    // "rev".
    EXPECT_EQ(Text(folder + "/plot.png").substr(1, 3), "PNG");
    EXPECT_EQ(full_disk::NamesIn(folder), (std::set<std::string>{"out.wav", "end.fxp", "plot.png"}));
}

TEST(RenderOutputs, AnInterruptedRenderLeavesThePreviousFileAndNoOther)
{
    const std::string folder = FreshFolder("interrupted");
    const std::string output = folder + "/out.wav";
    Put(output, "previous file");
    const std::string log = Scratch("interrupted.log");
    // An hour of audio, so that the render is still busy when the signal comes. argv points into
    // these strings, which must stay unchanged until the spawn.
    std::vector<std::string> arguments{kProgram, "--quiet", "--depth", "16", "--seconds", "3600", output};
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, kProgram.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Under way once its new file is there.
    for (int i = 0; i < 1000 && full_disk::NamesIn(folder).size() < 2; ++i) {
        usleep(10000);
    }
    EXPECT_EQ(full_disk::NamesIn(folder).size(), 2u);
    kill(child, SIGINT);
    int status = 0;
    // Polls for up to ten seconds (1000 times 10 ms). waitpid returns the child's id once it has
    // ended, and that call also reaps it.
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i) {
        usleep(10000);
    }
    // Signal 0 only asks whether the process exists. A reaped child is gone and the call fails;
    // one still running is killed and reaped, so that it does not outlive the test.
    if (kill(child, 0) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the render went on after the interrupt";
    }
    // 130 is 128 plus SIGINT's number 2. WIFEXITED demands that the program exited by itself;
    // death by the signal would fail here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << status;
    EXPECT_EQ(Text(log), "tolvane-render: interrupted; no output was written\n");
    EXPECT_EQ(Text(output), "previous file");
    EXPECT_EQ(full_disk::NamesIn(folder), std::set<std::string>{"out.wav"});
}
