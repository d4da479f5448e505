// Every way a render can fail: one clear line on stderr and an exit code per kind of failure.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

// One command line and the failure it must give. The exit code tells the kind: 2 for a bad command
// line, 3 for a plug-in that cannot be loaded, 4 for an input that cannot be used, 5 for an output
// that cannot be written. Code 1, for a state the plug-in itself refuses, has a test of its own at
// the end.
struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for a scratch folder of the test
    int exitCode;
    // A part of the error line, not the whole of it; "@" is replaced here too, so that paths in
    // the message match those in the arguments. Messages that end in ": " leave the reason open,
    // as it depends on how the file was made unreadable.
    const char* message;
};

class RenderErrors : public testing::TestWithParam<ErrorCase> {};

// Works on its own copy of the text, so the table's strings keep their "@". With the folder
// "/tmp/t", "@/a.wav" becomes "/tmp/t/a.wav". The search goes on behind the inserted folder: a
// folder name with an "@" in it would otherwise be replaced again without end.
std::string Substituted(std::string text, const std::string& folder)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size())) {
        text.replace(at, 1, folder);
    }
    return text;
}

// A file that open() refuses: no permission for an ordinary user; root, whom no permission stops,
// meets a socket, which no one can open as a file.
void MakeUnreadable(const std::string& path)
{
    if (geteuid() != 0) {
        // The temporary stream is closed at the end of this statement, before the permissions go.
        // If a locked file is left from an earlier call, the write fails without a word and the
        // file simply stays locked.
        std::ofstream(path) << "secret";
        chmod(path.c_str(), 0);
        return;
    }
    // Socket addresses are short: the folder is named through a descriptor of its own.
    const std::filesystem::path file(path);
    // bind makes the socket's file itself and fails if the name is taken, so one left by an
    // earlier call has to go.
    std::filesystem::remove(file);
    // O_PATH is enough, as the descriptor only serves to name the folder. It must stay open until
    // after bind, which finds the folder through it.
    const int folder = open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // With descriptor 5 and locked.wav the address is "/proc/self/fd/5/locked.wav", 26 characters
    // however deep the folder lies. The full path could outgrow sun_path, and snprintf would cut
    // it without an error.
    std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder,
                  file.filename().c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
    // Closing the socket does not remove its file, and the file is what the render is to stumble
    // over.
    close(fd);
    close(folder);
}

void Put(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
}

// Inputs that exist but cannot be read, for every kind of input; the bundle's first four factory
// patterns are damaged the same ways.
void MakeDamagedInputs(const std::string& folder)
{
    // Each kind of input gets a folder, an empty file and an unreadable file under the same three
    // names, so that the table can ask for the same faults of a plug-in, a MIDI file, a WAV file
    // and a state.
    for (const char* extension : {"fxp", "mid", "wav", "so"}) {
        const std::string stem = folder + "/";
        std::filesystem::create_directories(stem + "folder." + extension);
        // Opening the stream and closing it at once creates the file with nothing in it.
        std::ofstream(stem + "empty." + extension);
        MakeUnreadable(stem + "locked." + extension);
    }
    // A header that promises a chunk of 100 bytes, of which 10 follow.
    std::vector<unsigned char> state{'C', 'c', 'n', 'K', 0,   0,   0, 152, 'F', 'P', 'C', 'h', 0, 0,
                                     0,   1,   'T', 'l', 'v', 'n', 0, 0,   0,   1,   0,   0,   0, 50};
    // The 28 bytes given above are followed by 28 zeros for the program's name, so that the
    // chunk's length starts at byte 56.
    state.resize(56, 0);
    // The length is big-endian: 0, 0, 0, 100. The file ends after 56 + 4 + 10 = 70 bytes, while
    // the 152 in its header counts 48 + 4 + 100 bytes after the first eight. The header agrees
    // with the promised chunk, and only the data is short.
    state.insert(state.end(), {0, 0, 0, 100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Put(folder + "/cut.fxp", state);
    // A track that promises 50 bytes and holds 4.
    Put(folder + "/cut.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 50, 0, 0x90, 60, 100});
    // A WAV file that stops inside its header.
    Put(folder + "/cut.wav", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0});

    // The patterns are looked up in the resources folder beside the plug-in that was loaded. A
    // copy of the plug-in with a folder of its own can therefore have damaged patterns while the
    // real ones stay whole.
    const std::string bundle = folder + "/bundle";
    std::filesystem::create_directories(bundle + "/resources");
    std::filesystem::copy_file(kTolvane, bundle + "/Tolvane.so", std::filesystem::copy_options::overwrite_existing);
    // The four faults in the order of the preset cases: a folder, an empty file, an unreadable
    // file and a file cut short. The first two are chosen by index, 0 and 1, so these names must
    // stay the first two patterns.
    std::filesystem::create_directories(bundle + "/resources/Snappy.fxp");
    std::ofstream(bundle + "/resources/Adrenelin.fxp");
    MakeUnreadable(bundle + "/resources/Alchemy.fxp");
    const auto growly = FileBytes(kResources + "/Growly.fxp");
    // Keeps 5000 of the pattern's 100060 bytes, the two numbers that the PresetCutShort message
    // must give. The file read must have at least 5000 bytes, or the end of the range lies outside
    // it.
    Put(bundle + "/resources/Growly.fxp", std::vector<unsigned char>(growly.begin(), growly.begin() + 5000));
}

// A real shared library that loads but has no plug-in entry point, which text.so cannot stand for
// as it fails to load at all. The path is that of a 64-bit x86 Linux with per-architecture library
// folders.
const std::string kNotAPlugin = "/usr/lib/x86_64-linux-gnu/libsndfile.so.1";

}  // namespace

// Lays out all the inputs for every case, whichever it needs, then runs the program once and
// checks the exit code, the start of the line, the expected part and that there is only one line.
// The setup has to bear being repeated in a folder that already holds its files.
TEST_P(RenderErrors, SayWhatFailedInOneLine)
{
    const ErrorCase& c = GetParam();
    // The name "x" is never used for a file; it only yields the folder that Scratch puts its paths
    // in.
    const std::string folder = std::filesystem::path(Scratch("x")).parent_path().string();
    std::ofstream(folder + "/text.so") << "not a module";
    std::ofstream(folder + "/text.mid") << "not MIDI";
    std::ofstream(folder + "/text.fxp") << "not a program";
    std::filesystem::create_directories(folder + "/folder.wav");
    // Every write to /dev/full fails for lack of space. The question is about the link itself,
    // since create_symlink throws if the name is already taken.
    if (!std::filesystem::is_symlink(folder + "/full.wav")) {
        std::filesystem::create_symlink("/dev/full", folder + "/full.wav");
    }
    MakeDamagedInputs(folder);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        arguments.push_back(Substituted(argument, folder));
    }
    const RunResult run = RunRender(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_EQ(run.output.rfind("tolvane-render: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(Substituted(c.message, folder)), std::string::npos) << run.output;
    // The first line break must also be the last character: a second line, or a line without its
    // end, fails here.
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    // No failure leaves the output's new file behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // A new output is written under a hidden name that starts with ".a.wav." until it is
        // complete. rfind from position 0 finds that text only at the start of a name, so any
        // result but 0 means another file.
        EXPECT_NE(entry.path().filename().string().rfind(".a.wav.", 0), 0u) << entry.path();
    }
}

// The cases follow the order of the failures: loading the plug-in, reading the inputs,
// understanding the command line, writing the outputs. Each name becomes the end of a test's name,
// so it must be unique and hold only letters, digits and underscores. A case needs a file only if
// its failure is about that file: "@/s.fxp" does not exist, and PresetAndState must be refused
// before anyone looks for it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderErrors,
    testing::Values(
        ErrorCase{"MissingPlugin", {"--plugin", "@/none.so", "@/a.wav"}, 3, "cannot load plug-in @/none.so: no such file"},
        ErrorCase{"PluginIsAFolder", {"--plugin", "@/folder.so", "@/a.wav"}, 3, "cannot load plug-in @/folder.so: it is a folder"},
        ErrorCase{"PluginUnreadable", {"--plugin", "@/locked.so", "@/a.wav"}, 3, "cannot load plug-in @/locked.so: "},
        ErrorCase{"PluginEmpty", {"--plugin", "@/empty.so", "@/a.wav"}, 3, "cannot load plug-in @/empty.so: it is empty"},
        ErrorCase{"UnloadablePlugin", {"--plugin", "@/text.so", "@/a.wav"}, 3, "cannot load plug-in"},
        ErrorCase{"LibraryWithoutEntryPoint", {"--plugin", kNotAPlugin, "@/a.wav"}, 3, "no entry point"},
        ErrorCase{"MissingInputFile", {"--input", "@/none.wav", "@/a.wav"}, 4, "cannot read audio file"},
        ErrorCase{"InputFileNotAudio", {"--input", "@/text.mid", "@/a.wav"}, 4, "cannot read audio file"},
        ErrorCase{"InputIsAFolder", {"--input", "@/folder.wav", "@/a.wav"}, 4, "cannot read audio file @/folder.wav: it is a folder"},
        ErrorCase{"InputUnreadable", {"--input", "@/locked.wav", "@/a.wav"}, 4, "cannot read audio file @/locked.wav: "},
        ErrorCase{"InputEmpty", {"--input", "@/empty.wav", "@/a.wav"}, 4, "cannot read audio file @/empty.wav: it is empty"},
        ErrorCase{"InputCutShort", {"--input", "@/cut.wav", "@/a.wav"}, 4, "cannot read audio file @/cut.wav: "},
        ErrorCase{"MissingMidiFile", {"--midi", "@/none.mid", "@/a.wav"}, 4, "cannot read MIDI file @/none.mid: no such file"},
        ErrorCase{"MidiIsAFolder", {"--midi", "@/folder.mid", "@/a.wav"}, 4, "cannot read MIDI file @/folder.mid: it is a folder"},
        ErrorCase{"MidiUnreadable", {"--midi", "@/locked.mid", "@/a.wav"}, 4, "cannot read MIDI file @/locked.mid: "},
        ErrorCase{"MidiEmpty", {"--midi", "@/empty.mid", "@/a.wav"}, 4, "cannot read MIDI file @/empty.mid: it is empty"},
        ErrorCase{"MidiCutShort", {"--midi", "@/cut.mid", "@/a.wav"}, 4, "bad MIDI file @/cut.mid: "},
        ErrorCase{"BadMidiFile", {"--midi", "@/text.mid", "@/a.wav"}, 4, "bad MIDI file"},
        ErrorCase{"MissingState", {"--state", "@/none.fxp", "@/a.wav"}, 4, "cannot read state file @/none.fxp: no such file"},
        ErrorCase{"StateIsAFolder", {"--state", "@/folder.fxp", "@/a.wav"}, 4, "cannot read state file @/folder.fxp: it is a folder"},
        ErrorCase{"StateUnreadable", {"--state", "@/locked.fxp", "@/a.wav"}, 4, "cannot read state file @/locked.fxp: "},
        ErrorCase{"StateEmpty", {"--state", "@/empty.fxp", "@/a.wav"}, 4, "cannot read state file @/empty.fxp: it is empty"},
        ErrorCase{"StateCutShort", {"--state", "@/cut.fxp", "@/a.wav"}, 4, "bad state file @/cut.fxp: the program file is cut short"},
        ErrorCase{"BadState", {"--state", "@/text.fxp", "@/a.wav"}, 4, "not a VST program file"},
        ErrorCase{"PresetIsAFolder", {"--plugin", "@/bundle/Tolvane.so", "--preset", "0", "@/a.wav"}, 4,
                  "cannot read factory pattern @/bundle/resources/Snappy.fxp: it is a folder"},
        ErrorCase{"PresetEmpty", {"--plugin", "@/bundle/Tolvane.so", "--preset", "1", "@/a.wav"}, 4,
                  "cannot read factory pattern @/bundle/resources/Adrenelin.fxp: it is empty"},
        ErrorCase{"PresetUnreadable", {"--plugin", "@/bundle/Tolvane.so", "--preset", "Alchemy", "@/a.wav"}, 4,
                  "cannot read factory pattern @/bundle/resources/Alchemy.fxp: "},
        ErrorCase{"PresetCutShort", {"--plugin", "@/bundle/Tolvane.so", "--preset", "Growly.fxp", "@/a.wav"}, 4,
                  "cannot read factory pattern @/bundle/resources/Growly.fxp: it is cut short (5000 of 100060 bytes)"},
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
        // Longer than the writer's buffer, so that writes fail while the render goes on.
        ErrorCase{"OutputDeviceFull", {"--seconds", "4", "@/full.wav"}, 5, "No space left on device"},
        ErrorCase{"PlotFolderMissing", {"--plot", "@/none/a.png", "@/a.wav"}, 5, "cannot write"},
        ErrorCase{"SavedStateFolderMissing", {"--save-state", "@/none/s.fxp", "@/a.wav"}, 5, "cannot write"},
        ErrorCase{"ScreenshotNotPng", {"--screenshot", "@/e.jpg"}, 2, "bad value for --screenshot"},
        ErrorCase{"LargeWithoutScreenshot", {"--large", "@/a.wav"}, 2, "--large is the size of --screenshot"},
        ErrorCase{"ScreenshotFolderMissing", {"--screenshot", "@/none/e.png"}, 5, "cannot write"},
        ErrorCase{"ScreenshotOfAPluginWithoutOne", {"--plugin", kProbe, "--screenshot", "@/e.png"}, 5,
                  "the plug-in draws no editor picture"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(RenderErrorsPicture, ProgramWithoutItsDrawingModuleSaysSo)
{
    // A copy of the program in a folder of its own has no drawing module beside it.
    const std::string alone = Scratch("alone/tolvane-render");
    std::filesystem::create_directories(std::filesystem::path(alone).parent_path());
    // Overwrites a copy from an earlier run, so that the program under test is the current one.
    std::filesystem::copy_file(kProgram, alone, std::filesystem::copy_options::overwrite_existing);
    const RunResult run = RunRender({"--seconds", "0.1", "--plot", Scratch("a.png"), Scratch("a.wav")}, alone);
    EXPECT_EQ(run.exitCode, 5) << run.output;
    EXPECT_EQ(run.output.rfind("tolvane-render: cannot write " + Scratch("a.png") + ": the drawing module", 0), 0u)
        << run.output;
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
    // The counterpart: the same kind of run with the program in its usual place draws its picture.
    // This ties the failure above to the place of the copy and not to the options.
    const RunResult drawn = RunRender({"--quiet", "--seconds", "0.1", "--plot", Scratch("b.png"), Scratch("b.wav")});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.output;
    EXPECT_TRUE(std::filesystem::exists(Scratch("b.png")));
}

TEST(RenderErrorsStateFile, StateOfAnotherPluginIsRefused)
{
    const std::string state = Scratch("probe.fxp");
    // The probe writes a valid state under its own identity, 'Prbe'. This is an ASSERT because the
    // rest of the test means nothing without that file.
    ASSERT_EQ(RunRender({"--plugin", kProbe, "--seconds", "0.01", "--quiet", "--save-state", state, Scratch("a.wav")})
                  .exitCode,
              0);
    // Without --plugin the render loads Tolvane, whose identity is 'Tlvn', so the file is whole
    // but belongs elsewhere.
    const RunResult run = RunRender({"--state", state, Scratch("b.wav")});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.output.find("belongs to plug-in 'Prbe', not 'Tlvn'"), std::string::npos) << run.output;
    // The first run wrote a.wav, so a b.wav could only come from the run that had to be refused.
    EXPECT_FALSE(std::filesystem::exists(Scratch("b.wav")));
}

TEST(RenderErrorsStateFile, ChunkStateForAPluginWithoutChunksIsRefused)
{
    // A program file with a chunk but the probe's identity: the probe takes parameter lists only.
    std::vector<unsigned char> bytes{'C', 'c', 'n', 'K', 0,   0,   0, 56, 'F', 'P', 'C', 'h', 0, 0,
                                     0,   1,   'P', 'r', 'b', 'e', 0, 0,  0,   1,   0,   0,   0, 1};
    bytes.resize(56, 0);
    // A whole chunk of four bytes, and the header's 56 agrees: 48 + 4 + 4. Neither the length nor
    // the identity gives cause for complaint, which leaves the probe's missing chunk support; of
    // the flags it sets only effFlagsCanReplacing.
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
    // Again a file that is whole in itself: 48 + 4 + 10 gives the 62 in the header, and the
    // identity is Tolvane's own. The file is read without complaint, and only the plug-in can find
    // fault with ten bytes.
    bytes.insert(bytes.end(), {0, 0, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const std::string state = Scratch("short.fxp");
    std::ofstream(state, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    const RunResult run = RunRender({"--state", state, Scratch("a.wav")});
    // Exit code 1 and not 4, as the file could be read and it was the plug-in that turned its
    // content down.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the plug-in refused the state in " + state + " (10 bytes)"), std::string::npos)
        << run.output;
}
