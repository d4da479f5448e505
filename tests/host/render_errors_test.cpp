// Every way a render can fail: one clear line on stderr and an exit code per kind of failure.
#include <fstream>

#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for a scratch folder of the test
    int exitCode;
    const char* message;
};

class RenderErrors : public testing::TestWithParam<ErrorCase> {};

std::string Substituted(const std::string& argument, const std::string& folder)
{
    return argument[0] == '@' ? folder + argument.substr(1) : argument;
}

const std::string kNotAPlugin = "/usr/lib/x86_64-linux-gnu/libsndfile.so.1";

}  // namespace

TEST_P(RenderErrors, SayWhatFailedInOneLine)
{
    const ErrorCase& c = GetParam();
    const std::string folder = std::filesystem::path(Scratch("x")).parent_path().string();
    std::ofstream(folder + "/text.so") << "not a module";
    std::ofstream(folder + "/text.mid") << "not MIDI";
    std::ofstream(folder + "/text.fxp") << "not a program";
    std::filesystem::create_directories(folder + "/folder.wav");
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(Substituted(argument, folder));
    }
    const RunResult run = RunRender(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(run.output.rfind("tolvane-render: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderErrors,
    testing::Values(
        ErrorCase{"MissingPlugin", {"--plugin", "@/none.so", "@/a.wav"}, 3, "no plug-in at"},
        ErrorCase{"UnloadablePlugin", {"--plugin", "@/text.so", "@/a.wav"}, 3, "cannot load plug-in"},
        ErrorCase{"LibraryWithoutEntryPoint", {"--plugin", kNotAPlugin, "@/a.wav"}, 3, "no entry point"},
        ErrorCase{"MissingInputFile", {"--input", "@/none.wav", "@/a.wav"}, 4, "cannot read audio file"},
        ErrorCase{"InputFileNotAudio", {"--input", "@/text.mid", "@/a.wav"}, 4, "cannot read audio file"},
        ErrorCase{"MissingMidiFile", {"--midi", "@/none.mid", "@/a.wav"}, 4, "cannot open"},
        ErrorCase{"BadMidiFile", {"--midi", "@/text.mid", "@/a.wav"}, 4, "bad MIDI file"},
        ErrorCase{"MissingState", {"--state", "@/none.fxp", "@/a.wav"}, 4, "cannot open"},
        ErrorCase{"BadState", {"--state", "@/text.fxp", "@/a.wav"}, 4, "not a VST program file"},
        ErrorCase{"UnknownPreset", {"--preset", "Nonesuch", "@/a.wav"}, 4, "no factory pattern \"Nonesuch\""},
        ErrorCase{"PresetIndexOutOfRange", {"--preset", "16", "@/a.wav"}, 4, "no factory pattern"},
        ErrorCase{"UnknownOption", {"--loud", "@/a.wav"}, 2, "unknown option --loud"},
        ErrorCase{"MissingValue", {"@/a.wav", "--rate"}, 2, "--rate needs a value"},
        ErrorCase{"RateTooLow", {"--rate", "1000", "@/a.wav"}, 2, "bad value for --rate: \"1000\""},
        ErrorCase{"BlockZero", {"--block", "0", "@/a.wav"}, 2, "bad value for --block"},
        ErrorCase{"BlockWord", {"--block=big", "@/a.wav"}, 2, "bad value for --block: \"big\""},
        ErrorCase{"TempoNotANumber", {"--bpm", "fast", "@/a.wav"}, 2, "bad value for --bpm"},
        ErrorCase{"SineWithoutFrequency", {"--input", "sine:", "@/a.wav"}, 2, "bad value for --input"},
        ErrorCase{"NegativeSeconds", {"--seconds", "-1", "@/a.wav"}, 2, "bad value for --seconds"},
        ErrorCase{"StoppedBlocksNegative", {"--stopped-blocks", "-1", "@/a.wav"}, 2, "bad value for --stopped-blocks"},
        ErrorCase{"LocateWithoutTime", {"--locate", "3", "@/a.wav"}, 2, "bad value for --locate: \"3\""},
        ErrorCase{"LocateBeforeTheStart", {"--locate", "3@-1", "@/a.wav"}, 2, "bad value for --locate"},
        ErrorCase{"LoopBackwards", {"--loop", "4:2", "@/a.wav"}, 2, "bad value for --loop: \"4:2\""},
        ErrorCase{"LoopWithoutEnd", {"--loop", "4:", "@/a.wav"}, 2, "bad value for --loop"},
        ErrorCase{"Depth", {"--depth", "8", "@/a.wav"}, 2, "bad value for --depth"},
        ErrorCase{"PlotNotPng", {"--plot", "@/a.jpg", "@/a.wav"}, 2, "bad value for --plot"},
        ErrorCase{"FlagWithValue", {"--quiet=yes", "@/a.wav"}, 2, "--quiet takes no value"},
        ErrorCase{"UnknownParameter", {"--set", "Volume Knob=0.5", "@/a.wav"}, 2, "no parameter \"Volume Knob\""},
        ErrorCase{"ParameterIndexOutOfRange", {"--set", "50=0.5", "@/a.wav"}, 2, "no parameter \"50\""},
        ErrorCase{"ParameterValueOutOfRange", {"--set", "1=1.5", "@/a.wav"}, 2, "bad value \"1.5\""},
        ErrorCase{"SettingWithoutValue", {"--set", "Pattern", "@/a.wav"}, 2, "bad value for --set"},
        ErrorCase{"NoOutput", {"--seconds", "1"}, 2, "no OUTPUT"},
        ErrorCase{"TwoOutputs", {"@/a.wav", "@/b.wav"}, 2, "more than one OUTPUT"},
        ErrorCase{"OutputKind", {"@/a.mp3"}, 2, "OUTPUT must end in .wav, .flac, .aif or .aiff"},
        ErrorCase{"FloatFlac", {"--depth", "float", "@/a.flac"}, 2, "FLAC holds no float samples"},
        ErrorCase{"PresetAndState", {"--preset", "0", "--state", "@/s.fxp", "@/a.wav"}, 2, "use one"},
        ErrorCase{"SecondsAndBars", {"--seconds", "1", "--bars", "1", "@/a.wav"}, 2, "use one"},
        ErrorCase{"OutputFolderMissing", {"@/none/a.wav"}, 5, "cannot write"},
        ErrorCase{"OutputIsAFolder", {"@/folder.wav"}, 5, "it is a folder"},
        ErrorCase{"PlotFolderMissing", {"--plot", "@/none/a.png", "@/a.wav"}, 5, "cannot write"},
        ErrorCase{"SavedStateFolderMissing", {"--save-state", "@/none/s.fxp", "@/a.wav"}, 5, "cannot write"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(RenderErrorsStateFile, StateOfAnotherPluginIsRefused)
{
    const std::string state = Scratch("probe.fxp");
    ASSERT_EQ(RunRender({"--plugin", kProbe, "--seconds", "0.01", "--quiet", "--save-state", state, Scratch("a.wav")})
                  .exitCode,
              0);
    const RunResult run = RunRender({"--state", state, Scratch("b.wav")});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.output.find("belongs to plug-in 'Prbe', not 'Tlvn'"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(Scratch("b.wav")));
}

TEST(RenderErrorsStateFile, ChunkStateForAPluginWithoutChunksIsRefused)
{
    // A program file with a chunk but the probe's identity: the probe takes parameter lists only.
    std::vector<unsigned char> bytes{'C', 'c', 'n', 'K', 0,   0,   0, 56, 'F', 'P', 'C', 'h', 0, 0,
                                     0,   1,   'P', 'r', 'b', 'e', 0, 0,  0,   1,   0,   0,   0, 1};
    bytes.resize(56, 0);
    bytes.insert(bytes.end(), {0, 0, 0, 4, 1, 2, 3, 4});
    const std::string state = Scratch("chunk.fxp");
    std::ofstream(state, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    const RunResult run = RunRender({"--plugin", kProbe, "--state", state, Scratch("a.wav")});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.output.find("takes no chunks"), std::string::npos) << run.output;
}

TEST(RenderErrorsStateFile, StateThePluginRefusesEndsTheRender)
{
    // Tolvane takes only chunks of its own two sizes.
    std::vector<unsigned char> bytes{'C', 'c', 'n', 'K', 0,   0,   0, 62, 'F', 'P', 'C', 'h', 0, 0,
                                     0,   1,   'T', 'l', 'v', 'n', 0, 0,  0,   1,   0,   0,   0, 50};
    bytes.resize(56, 0);
    bytes.insert(bytes.end(), {0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const std::string state = Scratch("short.fxp");
    std::ofstream(state, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    const RunResult run = RunRender({"--state", state, Scratch("a.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the plug-in refused the state in " + state + " (10 bytes)"), std::string::npos)
        << run.output;
}
