/*
 * Checks the plug-in's binary interface rather than its sound: identity and capabilities, program
 * naming, calls in unusual order, refusal of unusable hosts, and exported symbols. Most tests go
 * through LoadedPlugin; the refusal test opens the library itself so that it can hand its own
 * callbacks to the entry points. The last test turns the same host code on an installed
 * third-party plug-in.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/plugin_host.h"

namespace {

const std::string kPlugin = std::string(TOLVANE_BUNDLE_DIR) + "/Tolvane.so";

// Runs nm to list the defined dynamic symbols. If the pipe cannot be opened the list is empty,
// which fails the caller's comparison.
std::vector<std::string> ExportedSymbols(const std::string& path)
{
    std::vector<std::string> symbols;
    FILE* pipe = popen(("nm -D --defined-only '" + path + "'").c_str(), "r");
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        // Takes what lies between the last space and the newline: in "0000000000001139 T main" the
        // last space is at 18 and the newline at 23, giving 4 characters from 19.
        symbols.push_back(text.substr(text.rfind(' ') + 1, text.find('\n') - text.rfind(' ') - 1));
    }
    if (pipe) {
        pclose(pipe);
    }
    return symbols;
}

}  // namespace

TEST(PluginSpine, HostLearnsTheIdentity)
{
    PluginHost host;
    std::string error;
    auto plugin = LoadedPlugin::Load(kPlugin, host, error);
    ASSERT_TRUE(plugin) << error;
    const AEffect* effect = plugin->Effect();
    EXPECT_EQ(effect->magic, FourCharCode("VstP"));
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 50);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_EQ(FourCharText(effect->uniqueID), "Tlvn");
    EXPECT_EQ(plugin->DispatchText(effGetEffectName), "Tolvane");
    EXPECT_EQ(plugin->DispatchText(effGetVendorString), "Merrowby");
    EXPECT_EQ(plugin->DispatchText(effGetProductString), "Tolvane v1.1");
    EXPECT_EQ(plugin->Dispatch(effGetVendorVersion), 0);
    EXPECT_EQ(plugin->Dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin->Dispatch(effGetPlugCategory), kPlugCategEffect);

    // Matching is exact: a trailing space or different letter case turns a supported string into
    // 0.
    const struct {
        const char* text;
        int32_t answer;
    } canDo[] = {{"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"receiveVstTimeInfo", 1},
                 {"1in2out", 1},          {"2in2out", 1},             {"receiveVstMidiEvent ", 0},
                 {"bypass", 0},           {"", 0},                    {"2IN2OUT", 0}};
    for (const auto& c : canDo) {
        EXPECT_EQ(plugin->CanDo(c.text), c.answer) << '"' << c.text << '"';
    }
}

TEST(PluginSpine, ProgramNameIsCutToItsField)
{
    PluginHost host;
    std::string error;
    auto plugin = LoadedPlugin::Load(kPlugin, host, error);
    ASSERT_TRUE(plugin) << error;
    // Only the first 23 characters, a to w, come back; with a terminator they make 24 bytes.
    char name[] = "abcdefghijklmnopqrstuvwxyz1234";  // 30 characters
    plugin->Dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(plugin->DispatchText(effGetProgramName), "abcdefghijklmnopqrstuvw");
    // A shorter name after the long one shows that no tail of the old name remains.
    char shortName[] = "Groove";
    plugin->Dispatch(effSetProgramName, 0, 0, shortName);
    EXPECT_EQ(plugin->DispatchText(effGetProgramName), "Groove");
}

TEST(PluginSpine, ScannerOrderAndOddCallsAreHarmless)
{
    // A scanner suspends without a resume and answers zero to everything; hosts may call in any order.
    PluginHost host;
    host.sampleRate = 0;
    std::string error;
    auto plugin = LoadedPlugin::Load(kPlugin, host, error);
    ASSERT_TRUE(plugin) << error;
    plugin->Dispatch(effMainsChanged, 0, 0);
    plugin->Dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
    plugin->Dispatch(effSetBlockSize, 0, 0);
    plugin->Dispatch(effMainsChanged, 0, 1);
    plugin->Dispatch(effMainsChanged, 0, 1);
    // The sweep passes by surviving: each opcode sent gets a null pointer, even those that expect
    // a buffer. effClose is skipped because it ends an effect that plugin still holds, effEditOpen
    // because it would get no parent window.
    for (int32_t opcode = 0; opcode < 80; ++opcode) {
        if (opcode == effClose || opcode == effEditOpen) {
            continue;
        }
        plugin->Dispatch(opcode, 0, 0, nullptr, 0.0f);
    }
}

TEST(PluginSpine, NullOrSilentHostGetsNoEffect)
{
    // RTLD_LOCAL keeps the module's own main out of the global symbol scope.
    void* module = dlopen(kPlugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Entry = AEffect* (*)(audioMasterCallback);
    auto entry = reinterpret_cast<Entry>(dlsym(module, "VSTPluginMain"));
    auto legacyEntry = reinterpret_cast<Entry>(dlsym(module, "main"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(legacyEntry, nullptr);
    EXPECT_EQ(entry(nullptr), nullptr);
    EXPECT_EQ(legacyEntry(nullptr), nullptr);
    // Having no captures, the lambda converts to a plain callback. It answers 0 to every request,
    // the version query included, and the entry point must then return null.
    auto silentHost = [](AEffect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; };
    EXPECT_EQ(entry(silentHost), nullptr);
    dlclose(module);
}

TEST(PluginSpine, ExportsOnlyItsEntryPoints)
{
    std::vector<std::string> symbols = ExportedSymbols(kPlugin);
    // Sorting is by byte value, so capital V comes before m; any extra or lost export then fails
    // the comparison.
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(symbols, (std::vector<std::string>{"VSTPluginMain", "main"}));
}

// Our header against code that is not ours: a VST 2.4 plug-in from Debian.
TEST(ThirdPartyPlugin, DebianReverbLoadsThroughOurInterface)
{
    const std::string path = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is not installed (scripts/install-deps.sh installs it)";
    }
    PluginHost host;
    std::string error;
    auto plugin = LoadedPlugin::Load(path, host, error);
    ASSERT_TRUE(plugin) << error;
    const AEffect* effect = plugin->Effect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    // Name and parameter count are matched loosely, so the test does not depend on their exact
    // values.
    EXPECT_NE(plugin->DispatchText(effGetEffectName).find("Room"), std::string::npos)
        << plugin->DispatchText(effGetEffectName);
    EXPECT_GT(effect->numParams, 5);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_FALSE(plugin->DispatchText(effGetParamName, 0).empty());
}
