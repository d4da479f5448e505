// The render host's LV2 loading: the same factory patterns, host transport and MIDI file give
// the same samples through the LV2 face as through the VST 2.4 face; states saved through either
// restore in the other.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/input_file.h"
#include "host/program_file.h"
#include "lv2/lv2_uris.h"
#include "presets/presets.h"
#include "state/state.h"
#include "tests/lv2/lv2_support.h"

namespace {

using namespace lv2test;
using Bytes = std::vector<unsigned char>;

// Four seconds at 96 ticks per quarter and 120 BPM: control change 7 on channel 1 sweeping every
// eighth note, pitch bends, and a program change of one data byte between them.
std::string WriteMidiFile()
{
    // Every event starts with its delta time. At 96 ticks per quarter, 48 ticks are an eighth
    // note, 0.25 s at 120 BPM, so 16 rounds end at 4 s.
    Bytes track;
    for (int i = 0; i < 16; ++i) {
        // The remainder keeps the value a legal data byte, 0 to 127: round 3 sends 111 and round 4
        // sends 148 - 128 = 20.
        track.insert(track.end(), {48, 0xB0, 7, static_cast<unsigned char>((i * 37) % 128)});
        // Delta 0 puts the bend on the same tick as the control change. The low byte stays 0 and
        // the high byte carries the movement.
        track.insert(track.end(), {0, 0xE0, 0, static_cast<unsigned char>((i * 11) % 128)});
        // A reader that took two data bytes here would swallow the next event's delta time and
        // lose its place.
        track.insert(track.end(), {0, 0xC0, static_cast<unsigned char>(i)});
    }
    // The end-of-track event, which a MIDI track must close with.
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    // Header of length 6, format 0, one track, 96 ticks per quarter. The track length is
    // big-endian with its upper two bytes fixed at 0, so the track has to stay below 65536 bytes;
    // here it is 16 * 11 + 4 = 180.
    Bytes file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0,
               static_cast<unsigned char>(track.size() >> 8), static_cast<unsigned char>(track.size())};
    file.insert(file.end(), track.begin(), track.end());
    const std::string path = Scratch("sweep.mid");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before another process opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path;
}

// Factory pattern index, with MIDI control on: control change 7 moves the dry/wet blend, pitch
// bend the first sound's pitch and filter.
std::string WriteMappedState(int index)
{
    Bytes bytes;
    std::string error;
    const std::string folder = std::string(TOLVANE_BUNDLE_DIR) + "/resources/";
    EXPECT_TRUE(ReadInputFile(folder + presets[index], "cannot read factory pattern", bytes, error)) << error;
    ProgramFile program;
    EXPECT_TRUE(ParseProgramFile(bytes, program, error)) << error;
    auto state = std::make_unique<ExternalStateData_v2>();
    // Copying the chunk into a real state object lets the map be edited by field name. The chunk
    // has to hold at least kStateSize bytes.
    std::memcpy(static_cast<void*>(state.get()), program.chunk.data(), kStateSize);
    // Channels count from 0, so this is the channel of the 0xB0 and 0xE0 status bytes in the MIDI
    // file.
    state->MIDIMap.Channel = 0;
    // The map holds the controller number plus one: 8 stands for control change 7, which leaves 0
    // for pitch bend in the two entries below.
    state->MIDIMap.GlobalControl[DRY_WET] = 8;
    state->MIDIMap.SoundControl[0][PITCH] = 0;
    state->MIDIMap.SoundControl[0][FILTER] = 0;
    const auto* first = reinterpret_cast<const unsigned char*>(state.get());
    program.chunk.assign(first, first + kStateSize);
    const std::string path = Scratch("mapped" + std::to_string(index) + ".fxp");
    AtomicFile file;
    EXPECT_TRUE(WriteProgramFile(file, path, program, error)) << error;
    // Replace has to follow the write and succeed before the path is handed to the render host.
    EXPECT_TRUE(file.Replace());
    return path;
}

// Runs the render host once through the chosen face and reads back what it wrote. The two faces
// differ only in the option that names the plug-in, so any difference in sound comes from the
// face. Checks are EXPECT because ASSERT cannot be used in a function that returns a value; after
// a failure the caller still gets an Audio to compare.
Audio Render(const std::string& name, std::vector<std::string> arguments, bool lv2)
{
    const std::string output = Scratch(name);
    std::vector<std::string> command{kProgram};
    if (lv2) {
        command.insert(command.end(), {"--lv2", kBundle});
    } else {
        command.insert(command.end(), {"--plugin", kTolvane});
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"--quiet", output});
    const RunResult run = RunCommand(command);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    Audio audio;
    EXPECT_TRUE(ReadAudio(output, audio)) << output;
    return audio;
}

// The parameter is a factory pattern index.
class Lv2RenderFaces : public ::testing::TestWithParam<int> {};

TEST_P(Lv2RenderFaces, SameSamplesWithHostTransportAndAMidiFile)
{
    const std::string index = std::to_string(GetParam());
    // Tempo and start are away from 120 BPM and beat 0, so both faces must pass the transport on:
    // 4 s at 128 BPM are 8.53 beats, from beat 1.5 to about 10.03.
    const std::vector<std::string> common{"--seconds", "4", "--bpm", "128", "--start-beat", "1.5", "--input", "pink"};
    std::vector<std::string> preset = common;
    preset.insert(preset.end(), {"--preset", index});
    const Audio vstPreset = Render("vst-preset.wav", preset, false);
    const Audio lv2Preset = Render("lv2-preset.wav", preset, true);
    EXPECT_EQ(Differences(vstPreset, lv2Preset), 0);
    // Keeps two silent renders from passing as equal.
    EXPECT_GT(Peak(lv2Preset), 0.05);

    std::vector<std::string> mapped = common;
    mapped.insert(mapped.end(), {"--state", WriteMappedState(GetParam()), "--block", "random"});
    // mapped stays without the MIDI file for the last render, which shows what the file changes.
    std::vector<std::string> withMidi = mapped;
    withMidi.insert(withMidi.end(), {"--midi", WriteMidiFile()});
    const Audio vst = Render("vst-midi.wav", withMidi, false);
    const Audio lv2 = Render("lv2-midi.wav", withMidi, true);
    EXPECT_EQ(Differences(vst, lv2), 0);
    // Without this, two faces that both ignored the MIDI file would agree and pass.
    EXPECT_GT(Differences(lv2, Render("lv2-nomidi.wav", mapped, true)), 0) << "the MIDI file moved the blend";
}

// Each value becomes a test of five renders; the loop over every factory pattern is in
// Lv2RenderPresets.
INSTANTIATE_TEST_SUITE_P(FactoryPatterns, Lv2RenderFaces, ::testing::Values(0, 5, 15));

TEST(Lv2RenderState, SavedStatesRestoreInANewInstanceThroughEitherFace)
{
    // The two settings go on top of preset 15, so the saved state is not simply a factory one.
    const std::vector<std::string> first{"--preset", "15", "--set", "dry_wet=0.3", "--set", "Snd2 Pitch=0.7",
                                         "--seconds", "1"};
    const std::string lv2State = Scratch("saved.ttl");
    const std::string programFile = Scratch("saved.fxp");
    // Both saves come from the LV2 face with the same settings; the extension of the state file,
    // .ttl or .fxp, is what tells the two formats apart.
    std::vector<std::string> saveBoth = first;
    saveBoth.insert(saveBoth.end(), {"--save-state", lv2State});
    Render("first.wav", saveBoth, true);
    std::vector<std::string> saveProgram = first;
    saveProgram.insert(saveProgram.end(), {"--save-state", programFile});
    Render("first-again.wav", saveProgram, true);

    // No preset or setting here, so the state file is the only thing that can move these renders
    // away from a new instance.
    const std::vector<std::string> second{"--seconds", "3", "--input", "white"};
    std::vector<std::string> fromLv2State = second;
    fromLv2State.insert(fromLv2State.end(), {"--state", lv2State});
    std::vector<std::string> fromProgram = second;
    fromProgram.insert(fromProgram.end(), {"--state", programFile});
    const Audio lv2FromLv2 = Render("lv2-from-ttl.wav", fromLv2State, true);
    const Audio lv2FromProgram = Render("lv2-from-fxp.wav", fromProgram, true);
    const Audio vstFromProgram = Render("vst-from-fxp.wav", fromProgram, false);
    // The two equalities share lv2FromProgram, so together they tie all three renders to each
    // other.
    EXPECT_EQ(Differences(lv2FromLv2, lv2FromProgram), 0);
    EXPECT_EQ(Differences(lv2FromProgram, vstFromProgram), 0);
    // A new instance with the same input must sound different, or the equalities above would also
    // hold with no state restored.
    EXPECT_GT(Differences(lv2FromLv2, Render("lv2-new.wav", second, true)), 0) << "the state was restored";
}

TEST(Lv2RenderErrors, FailuresHaveTheirExitCodes)
{
    // Exit code 3 goes with a plug-in that cannot be found, 4 with a preset or state that cannot
    // be had, and 2 with a bad control setting. The pattern port counts from 1, with port value 3
    // being parameter 2/31, so 40 lies beyond its end at 32.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--lv2", "urn:no:such:plugin"}, 3, "no LV2 plug-in <urn:no:such:plugin>"},
        {{"--lv2", std::string(TOLVANE_BINARY_DIR) + "/test-home"}, 3, "no LV2 plug-in in the bundle"},
        {{"--lv2", kBundle, "--preset", "nothing"}, 4, "no factory pattern \"nothing\""},
        {{"--lv2", kBundle, "--state", "/nonexistent/state.ttl"}, 4, "cannot read the LV2 state file"},
        {{"--lv2", kBundle, "--set", "no_such_control=1"}, 2, "no control \"no_such_control\""},
        {{"--lv2", kBundle, "--set", "pattern=40"}, 2, "is outside 1"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> command{kProgram};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        command.insert(command.end(), {"--seconds", "0.1", "--quiet", Scratch("out.wav")});
        const RunResult run = RunCommand(command);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // Only a part of the message is looked for, so text around it may change.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

// The LV2 path draws through the same module beside the program, and a copy of the program
// without it fails before any target is touched.
TEST(Lv2RenderPicture, DrawnByTheModuleBesideTheProgram)
{
    // Shared by all the runs below and left without an output path, which each run adds last.
    const std::vector<std::string> arguments{"--lv2", kBundle, "--preset", "0", "--seconds", "0.5", "--quiet"};
    std::vector<std::string> drawn{kProgram};
    drawn.insert(drawn.end(), arguments.begin(), arguments.end());
    drawn.insert(drawn.end(), {"--plot", Scratch("lv2.png"), Scratch("lv2.wav")});
    const RunResult run = RunCommand(drawn);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::ifstream picture(Scratch("lv2.png"), std::ios::binary);
    // Starts as four zero bytes, so a picture that is missing or too short fails the comparison.
    std::string signature(4, '\0');
    picture.read(signature.data(), 4);
    // A PNG file starts with byte 0x89 and the letters PNG. The hex escape ends before P, which is
    // no hex digit.
    EXPECT_EQ(signature, "\x89PNG");

    // The program without its modules: an LV2 render needs the LV2 one, and a picture the drawing one.
    const std::string alone = Scratch("lv2-alone/tolvane-render");
    const std::filesystem::path folder = std::filesystem::path(alone).parent_path();
    // Clears what an earlier run left; a module still lying beside the copy would let the first
    // render succeed.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kProgram, alone);
    std::vector<std::string> missing{alone};
    missing.insert(missing.end(), arguments.begin(), arguments.end());
    missing.push_back(Scratch("lv2-none.wav"));
    const RunResult unloadable = RunCommand(missing);
    EXPECT_EQ(unloadable.exitCode, 3) << unloadable.output;
    // rfind from position 0 can match only at the very start, so this checks that the output
    // begins with the message.
    EXPECT_EQ(unloadable.output.rfind("tolvane-render: the LV2 module " + (folder / "tolvane-render-lv2.so").string() +
                                          " cannot be loaded",
                                      0),
              0u)
        << unloadable.output;

    // With the LV2 module in place the plug-in loads, and the failure moves on to the drawing
    // module, which the folder still lacks.
    std::filesystem::copy_file(std::filesystem::path(kProgram).parent_path() / "tolvane-render-lv2.so",
                               folder / "tolvane-render-lv2.so");
    // The output path is already the last argument, so the plot option goes in just before it.
    missing.insert(missing.end() - 1, {"--plot", Scratch("lv2-none.png")});
    const RunResult failed = RunCommand(missing);
    EXPECT_EQ(failed.exitCode, 5) << failed.output;
    const std::string said = "tolvane-render: cannot write " + Scratch("lv2-none.png") + ": the drawing module";
    EXPECT_EQ(failed.output.rfind(said, 0), 0u) << failed.output;
    // The sound file must not exist either: the failure has to come before the render writes
    // anything.
    EXPECT_FALSE(std::filesystem::exists(Scratch("lv2-none.wav")));
}

}  // namespace

namespace {

using namespace lv2test;

// An LV2 plug-in that is not ours, which asks for options and a worker: its reverb is heard
// after each click, and its controls are set by symbol in their own range.
TEST(Lv2RenderThirdParty, DebiansRoomReverbRendersAndTakesItsControls)
{
    const std::string bundle = "/usr/lib/lv2/DragonflyRoomReverb.lv2";
    // Where the reverb is not installed the test counts as skipped, not failed.
    if (!std::filesystem::is_directory(bundle)) {
        GTEST_SKIP() << "dragonfly-reverb-lv2 is not installed (scripts/install-deps.sh installs it)";
    }
    const std::vector<std::string> clicks{"--lv2", bundle, "--input", "clicks:60", "--seconds", "2", "--quiet"};
    // Does the work of Render for this bundle, since Render names our own. The extra options go
    // between the shared ones and the output path.
    const auto render = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> command{kProgram};
        command.insert(command.end(), clicks.begin(), clicks.end());
        command.insert(command.end(), extra.begin(), extra.end());
        command.push_back(Scratch(name));
        const RunResult run = RunCommand(command);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        Audio audio;
        EXPECT_TRUE(ReadAudio(Scratch(name), audio));
        return audio;
    };
    const Audio wet = render("wet.wav", {});
    // Both reverb levels at 0 leave the same clicks without their tail, and every other control is
    // as in the wet render.
    const Audio dry = render("dry.wav", {"--set", "early_level=0", "--set", "late_level=0"});
    const auto tail = [](const Audio& audio) {  // between 0.2 s and 0.9 s after the first click
        double sum = 0.0;
        // At 44100 Hz, 8820 is 0.2 s and 39690 is 0.9 s. The start lies well after the click, so
        // the sum is the energy of what rings on; a shorter render ends the loop early.
        for (size_t i = 8820; i < 39690 && i < audio.left.size(); ++i) {
            sum += static_cast<double>(audio.left[i]) * audio.left[i];
        }
        return sum;
    };
    // The wet tail has to be there in its own right; the dry one must then hold under a hundredth
    // of its energy, which is 20 dB less.
    EXPECT_GT(tail(wet), 1e-4);
    EXPECT_LT(tail(dry), tail(wet) / 100.0);
}

}  // namespace

namespace {

using namespace lv2test;

// Every LV2 preset, by its URI, loaded by the render host through lilv as a host loads it. The
// factory files hold a new instance's levels, so a preset (which keeps the levels) plays what
// the VST 2.4 face plays from the whole file.
TEST(Lv2RenderPresets, EveryPresetLoadsAndPlaysThroughTheRenderHost)
{
    for (int i = 0; i < kNumFactoryPatterns; ++i) {
        // The checks are the same lines for every pattern, so the trace is what tells which one
        // failed.
        SCOPED_TRACE(i);
        const std::vector<std::string> common{"--seconds", "1.5", "--quiet"};
        // The URI is built in the form the preset test takes apart: pattern 3 ends in ":preset:3".
        // The VST face gets the bare index.
        std::vector<std::string> lv2{kProgram, "--lv2", kBundle, "--preset",
                                     std::string(TOLVANE_LV2_URI) + ":preset:" + std::to_string(i)};
        std::vector<std::string> vst{kProgram, "--plugin", kTolvane, "--preset", std::to_string(i)};
        lv2.insert(lv2.end(), common.begin(), common.end());
        vst.insert(vst.end(), common.begin(), common.end());
        lv2.push_back(Scratch("lv2.wav"));
        vst.push_back(Scratch("vst.wav"));
        const RunResult lv2Run = RunCommand(lv2);
        // The same two file names serve every round, so a failed run has to stop the test here,
        // before the previous round's sound is read as this one's.
        ASSERT_EQ(lv2Run.exitCode, 0) << lv2Run.output;
        const RunResult vstRun = RunCommand(vst);
        ASSERT_EQ(vstRun.exitCode, 0) << vstRun.output;
        Audio fromPreset, fromFile;
        ASSERT_TRUE(ReadAudio(Scratch("lv2.wav"), fromPreset));
        ASSERT_TRUE(ReadAudio(Scratch("vst.wav"), fromFile));
        EXPECT_EQ(Differences(fromPreset, fromFile), 0);
        // Equal renders could both be silent or reach full scale; the peak has to lie between the
        // two.
        EXPECT_GT(Peak(fromPreset), 0.01);
        EXPECT_LT(Peak(fromPreset), 1.0);
    }
}

}  // namespace
