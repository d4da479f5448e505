// Runs the real tolvane-render program and reads what it wrote.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace render_test {

const std::string kProgram = TOLVANE_RENDER_PROGRAM;
const std::string kProbe = TOLVANE_RENDER_PROBE;
const std::string kTolvane = std::string(TOLVANE_BUNDLE_DIR) + "/Tolvane.so";
const std::string kResources = std::string(TOLVANE_BUNDLE_DIR) + "/resources";
const std::string kDragonfly = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";

struct RunResult {
    // Stays -1 when the command could not be started.
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// A fresh folder for the running test's files.
inline std::string Scratch(const std::string& name)
{
    // Null outside a running test, so this must be called from within one, not from a global
    // initialiser.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string folder =
        std::string(TOLVANE_BINARY_DIR) + "/test-home/render/" + test->test_suite_name() + "." + test->name();
    for (char& c : folder) {
        // Slashes stay, so a parameterised test gets nested folders, one per case. isalnum is
        // undefined for most negative values, hence the cast.
        c = c == '/' || std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    }
    // An existing folder is no error, so calls within one test share it and the same name gives
    // the same file.
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

// Runs command without a shell, its first entry looked up in PATH unless it names a path; its
// output goes to a file that is read back.
inline RunResult RunCommand(const std::vector<std::string>& command)
{
    // One log per test: the next command truncates it, so its text is read back before returning.
    const std::string log = Scratch("render.log");
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 must be opened before 2 is copied from it. The copy shares the file position,
    // so the two streams interleave instead of overwriting each other.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    RunResult run;
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        // A killed child counts as 128 plus the signal number, as shells report it: 139 for
        // SIGSEGV, which is 11.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream file(log);
    run.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

// Runs the program (or a copy of it).
inline RunResult RunRender(const std::vector<std::string>& arguments, const std::string& program = kProgram)
{
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunCommand(command);
}

struct Audio {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> left;
    std::vector<float> right;
};

inline bool ReadAudio(const std::string& path, Audio& audio)
{
    // libsndfile wants the format field zero before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    for (sf_count_t i = 0; i < info.frames; ++i) {
        // Left is a frame's first channel and right its last: in stereo, frame 3 gives samples 6
        // and 7; in mono both are the same sample.
        audio.left.push_back(interleaved[static_cast<size_t>(i * info.channels)]);
        audio.right.push_back(interleaved[static_cast<size_t>(i * info.channels + info.channels - 1)]);
    }
    return true;
}

// Renders and reads the result back; fails the test when either goes wrong.
inline Audio RenderAudio(const std::string& name, std::vector<std::string> arguments)
{
    const std::string path = Scratch(name);
    arguments.push_back("--quiet");
    arguments.push_back(path);
    const RunResult run = RunRender(arguments);
    Audio audio;
    // A function that returns a value cannot use ASSERT, so a failure is recorded and the caller
    // goes on, perhaps with empty audio.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(ReadAudio(path, audio)) << path;
    return audio;
}

inline std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline double Rms(const std::vector<float>& x)
{
    double sum = 0;
    for (float v : x) {
        sum += static_cast<double>(v) * v;
    }
    // An empty render counts as silence instead of dividing 0 by 0.
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline bool FactoryPatternsPresent()
{
    // One file stands for the whole set.
    return std::filesystem::exists(kResources + "/Snappy.fxp");
}

}  // namespace render_test
