// What the LV2 tests share: the bundle's place, running the LV2 tools and the render host
// without a shell, and reading audio files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace lv2test {

const std::string kUri = "urn:merrowby:tolvane";
const std::string kBundle = TOLVANE_LV2_BUNDLE;
const std::string kLv2Path = TOLVANE_LV2_PATH;
const std::string kRender = TOLVANE_RENDER_PROGRAM;
const std::string kVstPlugin = std::string(TOLVANE_BUNDLE_DIR) + "/Tolvane.so";

// lilv and the LV2 tools find the bundle, and only it, through LV2_PATH.
inline void UseBundlePath()
{
    setenv("LV2_PATH", kLv2Path.c_str(), 1);
}

// A fresh folder for the running test's files.
inline std::string Scratch(const std::string& name)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string folder =
        std::string(TOLVANE_BINARY_DIR) + "/test-home/lv2/" + test->test_suite_name() + "." + test->name();
    for (char& c : folder) {
        c = c == '/' || std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
    }
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs program (looked up in PATH) with the arguments; its output goes to a file read back.
inline RunResult RunTool(const std::vector<std::string>& command)
{
    const std::string log = Scratch("run.log");
    std::vector<char*> argv;
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    RunResult run;
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream file(log);
    run.output.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

struct Audio {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved
};

inline bool ReadAudio(const std::string& path, Audio& audio)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return false;
    }
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, audio.samples.data(), info.frames);
    sf_close(file);
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    return true;
}

// The number of samples that differ, or -1 when the lengths differ.
inline long Differences(const Audio& a, const Audio& b)
{
    if (a.samples.size() != b.samples.size() || a.channels != b.channels) {
        return -1;
    }
    long count = 0;
    for (size_t i = 0; i < a.samples.size(); ++i) {
        count += a.samples[i] != b.samples[i];
    }
    return count;
}

inline double Peak(const Audio& audio)
{
    double peak = 0.0;
    for (const float x : audio.samples) {
        peak = std::max(peak, static_cast<double>(std::abs(x)));
    }
    return peak;
}

}  // namespace lv2test
