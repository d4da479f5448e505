/*
 * Writes program files to a temporary folder and feeds them to ImportLegacyPatch, which returns
 * null on success and otherwise the message for the user. Accepted files cover a state in the
 * current layout and one in the legacy layout, which is upgraded. Refused cases, apart from the
 * missing file, are built from a legacy image with header fields or the file length spoiled; the
 * state and the refresh counter must then stay as they were.
 */
#include <functional>

#include "presets/patch_import.h"
#include "tests/engine/persistence_fixture.h"

namespace {

using PatchImportTest = PluginTest;

TEST_F(PatchImportTest, CurrentPatchReplacesTheWholeStateLevelsIncluded)
{
    auto patch = std::make_unique<ExternalStateData_v2>();
    patch->Randomize();
    patch->DryWet = 0.25f;
    patch->InLevel = 0.5f;
    patch->MIDIMap.Channel = 9;
    const Bytes chunk = BytesOf(patch.get(), sizeof *patch);
    const std::string path = TempPath("current.fxp");
    WriteFile(path, ProgramFile(chunk));

    EXPECT_EQ(plugin->GetEngine().ImportLegacyPatch(path.c_str()), nullptr);
    Bytes state = StateBytes();
    // The import sets the map's first byte, while the chunk holds 0 there; the byte is checked and
    // then cleared so that the rest can be compared in one go.
    EXPECT_EQ(state[offsetof(ExternalStateData_v2, MIDIMap)], 1);
    state[offsetof(ExternalStateData_v2, MIDIMap)] = 0;
    EXPECT_EQ(state, chunk);
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 1);
}

TEST_F(PatchImportTest, LegacyPatchIsUpgraded)
{
    const auto legacy = LegacyImage(0x42);
    const std::string path = TempPath("legacy.fxp");
    WriteFile(path, ProgramFile(BytesOf(legacy.get(), sizeof *legacy)));

    EXPECT_EQ(plugin->GetEngine().ImportLegacyPatch(path.c_str()), nullptr);
    EXPECT_EQ(State().Patterns[0].Beats, 3);
    EXPECT_TRUE(State().Patterns[0].Steps[2][5]);
    EXPECT_STREQ(State().Patterns[1].Name, "empty pattern");
    EXPECT_EQ(State().DryWet, 0.3f);
    EXPECT_EQ(State().InLevel, 1.2f);
    EXPECT_EQ(State().OutLevel, 0.9f);
    EXPECT_EQ(State().WindowSize, 1);
    EXPECT_EQ(State().MIDIMap.Channel, 4);
}

struct RefusedCase {
    const char* name;
    std::function<Bytes(const Bytes& legacyChunk)> file;  // empty result: no file at all
    const char* message;
};

// The messages show the order of the checks: the file type comes first, so a bank of another
// plugin gets the message for an invalid file; then the plugin id and the declared size; then
// whether the chunk is complete. The last case declares 100000, an accepted size, but carries the
// smaller legacy chunk, so it fails at that third step.
const RefusedCase kRefused[] = {
    {"missing", [](const Bytes&) { return Bytes(); }, "Can't find the specified file"},
    {"wrong_chunk_magic", [](const Bytes& c) { return ProgramFile(c, "RIFF"); }, "This is not a valid VST patch file"},
    {"bank_file", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FBCh"); }, "This is not a valid VST patch file"},
    {"parameter_program", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FxCk"); },
     "This is not a valid VST patch file"},
    {"other_plugin", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FPCh", "Xyzw"); },
     "This is not an Tolvane patch file"},
    {"chunk_size_5000", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FPCh", "Tlvn", 5000); },
     "This is not an Tolvane patch file"},
    {"chunk_size_negative", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FPCh", "Tlvn", -100000); },
     "This is not an Tolvane patch file"},
    {"bank_of_another_plugin", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FBCh", "Xyzw", 7); },
     "This is not a valid VST patch file"},
    {"ends_inside_header", [](const Bytes& c) { Bytes f = ProgramFile(c); f.resize(40); return f; },
     "This is not a valid VST patch file"},
    {"ends_inside_chunk", [](const Bytes& c) { Bytes f = ProgramFile(c); f.resize(60 + 5759); return f; },
     "This is not a valid VST patch file"},
    {"declares_the_current_size", [](const Bytes& c) { return ProgramFile(c, "CcnK", "FPCh", "Tlvn", 100000); },
     "This is not a valid VST patch file"},
};

class RefusedPatchTest : public PluginTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPatchTest, ShowsItsMessageAndChangesNothing)
{
    // Random content makes a partial or zeroing write show up, which a default state might hide.
    State().Randomize();
    const Bytes before = StateBytes();
    const auto legacy = LegacyImage(0);
    const Bytes file = GetParam().file(BytesOf(legacy.get(), sizeof *legacy));
    const std::string path = TempPath(std::string("refused_") + GetParam().name + ".fxp");
    // The missing case writes no file, so one left from an earlier run has to go.
    std::remove(path.c_str());
    if (!file.empty()) {
        WriteFile(path, file);
    }
    const char* message = plugin->GetEngine().ImportLegacyPatch(path.c_str());
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, GetParam().message);
    EXPECT_EQ(StateBytes(), before);
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 0);
}

// The case names become part of the test names, where GoogleTest accepts letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, RefusedPatchTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
