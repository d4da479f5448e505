/*
 * Saves and loads the plugin's whole state as one block of bytes, in the current size of 100000 or
 * the older 5760, which loading upgrades. Loading marks the MIDI map as changed; the next audio
 * block compiles it and clears the mark, so an image taken in between differs from the saved one
 * in that flag. Refused input is checked by comparing the state before and after, and editor
 * refreshes are counted after Deliver. The last test loads from a second thread while blocks are
 * being played.
 */
#include <atomic>
#include <cstring>
#include <thread>

#include "tests/engine/persistence_fixture.h"

namespace {

using ChunkTest = PluginTest;

// Saves as a host would and checks on each use that the image equals the live state byte for byte.
// No other thread may change the state meanwhile, or that comparison means nothing.
Bytes ChunkOf(BaseDLL& plugin)
{
    void* data = nullptr;
    const int32_t size = plugin.getChunk(&data, false);
    // A copy of the state, which blocks and parameter changes cannot touch while the host reads it.
    EXPECT_NE(data, plugin.GetEngine().GetExternalState());
    const Bytes image = BytesOf(data, static_cast<size_t>(size));
    EXPECT_EQ(image, BytesOf(plugin.GetEngine().GetExternalState(), sizeof(ExternalStateData_v2)));
    return image;
}

TEST_F(ChunkTest, RoundTripReproducesTheStateAndAsksForOneMapCompile)
{
    State().Randomize();
    // A byte in the reserved area has to survive the trip like the named fields.
    State().Reserved[1234] = 0x5a;
    State().MIDIMap.Channel = 3;
    // Controller 75 is assigned once here; its count of 1 in the compiled map further down proves
    // that the loaded map was used.
    State().MIDIMap.SoundControl[1][4] = 75;
    State().Sequencer.HostSync = false;  // this test has no host to follow
    const Bytes saved = ChunkOf(*plugin);
    ASSERT_EQ(saved.size(), 100000u);
    // The map's first byte is its changed flag. It must be clear in the saved image, so that the 1
    // seen after loading can come from the load alone.
    ASSERT_EQ(saved[offsetof(ExternalStateData_v2, MIDIMap)], 0);

    BaseDLL other(nullptr);
    RecordingEditor otherEditor;
    otherEditor.Attach(other.GetEngine());
    Bytes image = saved;
    EXPECT_EQ(other.setChunk(image.data(), static_cast<int32_t>(image.size()), true), 100000);

    EXPECT_EQ(ChunkOf(other)[offsetof(ExternalStateData_v2, MIDIMap)], 1) << "the map is marked for compiling";

    // The next block compiles the map once and leaves the state exactly as it was saved.
    std::vector<float> silence(64, 0.0f), left(64), right(64);
    float* inputs[] = {silence.data(), silence.data()};
    float* outputs[] = {left.data(), right.data()};
    other.processReplacing(inputs, outputs, 64);
    EXPECT_EQ(other.GetEngine().GetInternalState()->MIDIMap.ParamCount[75], 1);
    // Equal in full again, which includes the changed flag that the block has cleared.
    EXPECT_EQ(ChunkOf(other), saved);
    otherEditor.Deliver();
    // One load gives one refresh; compiling the map adds none.
    EXPECT_EQ(otherEditor.refreshes, 1);
}

TEST_F(ChunkTest, RefusedChunksChangeNothing)
{
    State().Randomize();
    const Bytes before = StateBytes();
    // One byte longer than a valid image, so the 100001 case offers that many real bytes and is
    // refused for its size alone.
    Bytes image(100001, 0);
    // The sizes sit one byte either side of both accepted ones, and -5760 would pass if the sign
    // were lost.
    const struct {
        void* data;
        int32_t size;
    } cases[] = {
        {nullptr, 100000}, {image.data(), -1}, {image.data(), 0}, {image.data(), 99999},
        {image.data(), 100001}, {image.data(), 5759}, {image.data(), 5761}, {image.data(), -5760},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plugin->setChunk(c.data, c.size, false), 0) << "size " << c.size;
    }
    EXPECT_EQ(StateBytes(), before);
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 0);
}

TEST_F(ChunkTest, LegacyChunkIsUpgraded)
{
    const auto legacy = LegacyImage(0xab);
    EXPECT_EQ(plugin->setChunk(legacy.get(), 5760, false), 5760);
    EXPECT_EQ(ChunkOf(*plugin).size(), 100000u);

    const ExternalStateData_v2& state = State();
    EXPECT_STREQ(state.Name, std::string(23, 'L').c_str());
    EXPECT_EQ(state.CurrentPattern, 0);
    const PatternData_v2& pattern = state.Patterns[0];
    // The upgraded pattern takes its name from the state as a whole.
    EXPECT_STREQ(pattern.Name, state.Name);
    EXPECT_EQ(pattern.Beats, 3);
    EXPECT_EQ(pattern.StepsPerBeat, 2);
    EXPECT_EQ(pattern.ShuffleType, 1);
    EXPECT_EQ(pattern.ShuffleAmount, 0.0f);
    // The count together with the position checked below rules out stray steps: one is set, and it
    // is row 2, step 5.
    int set = 0;
    for (const auto& row : pattern.Steps) {
        for (bool step : row) {
            set += step;
        }
    }
    EXPECT_EQ(set, 1);
    EXPECT_TRUE(pattern.Steps[2][5]);
    // The upgrade fills the first pattern; the rest must match a default-constructed one byte for
    // byte.
    const PatternData_v2 empty;
    for (int p = 1; p < kNumPatterns; ++p) {
        EXPECT_EQ(std::memcmp(&state.Patterns[p], &empty, sizeof empty), 0) << "pattern " << p;
    }

    const SoundData_v2& sound = state.Sounds[1];
    EXPECT_EQ(sound.Compress, 45);
    EXPECT_EQ(sound.FeedBack, 12);
    EXPECT_EQ(sound.Comb, 0);
    EXPECT_STREQ(sound.Name, "LongSnare");
    EXPECT_EQ(std::memcmp(sound.Envelopes, legacy->Sounds[1].Envelopes, sizeof sound.Envelopes), 0);

    EXPECT_FALSE(state.Sequencer.HostSync);
    EXPECT_EQ(state.Sequencer.BPM, 97.0f);
    EXPECT_EQ(state.WindowSize, 1);
    EXPECT_EQ(state.SelectedSound, 2);
    EXPECT_EQ(state.DryWet, 0.3f);
    EXPECT_EQ(state.InLevel, 1.2f);
    EXPECT_EQ(state.OutLevel, 0.9f);

    EXPECT_EQ(state.MIDIMap.Channel, 4);
    const int32_t global[6] = {5, -1, 9, -1, -1, -1};
    EXPECT_EQ(std::memcmp(state.MIDIMap.GlobalControl, global, sizeof global), 0);
    EXPECT_EQ(state.MIDIMap.SoundControl[0][8], 20);
    for (const auto& row : state.MIDIMap.SoundControl) {
        EXPECT_EQ(row[9], -1);
        EXPECT_EQ(row[10], -1);
    }
    // Left marked, so that the next block compiles the upgraded map.
    EXPECT_TRUE(state.MIDIMap.Changed);
}

// The two images are built with different fill bytes, 0x00 and 0xff, yet must upgrade to identical
// states: nothing of a stored pointer may reach the result.
TEST_F(ChunkTest, LegacyMapPointerBytesDoNotMatter)
{
    BaseDLL other(nullptr);
    plugin->setChunk(LegacyImage(0x00).get(), 5760, false);
    other.setChunk(LegacyImage(0xff).get(), 5760, false);
    EXPECT_EQ(ChunkOf(*plugin), ChunkOf(other));
}

TEST_F(ChunkTest, WithoutFactoryFilesTheDefaultStateStaysAndChoosingAPatternChangesNothing)
{
    // This test program has no resources folder beside it, so every factory slot is empty.
    EXPECT_STREQ(State().Name, "init");
    const Bytes before = StateBytes();
    for (int i : {-1, 0, 5, 15, 16}) {
        plugin->GetEngine().LoadPresetPatternData(i);
    }
    EXPECT_EQ(StateBytes(), before);
    editor.Deliver();
    EXPECT_EQ(editor.refreshes, 0);
}

// The audio thread never plays a block from a half-copied state: while chunks replace each other
// on a host thread, every block is either wholly the old state, wholly the new one, or dry.
TEST_F(ChunkTest, BlocksNeverMixTwoStatesWhileChunksArrive)
{
    // Detached before the second thread starts, so that the host and audio sides alone take part.
    editor.Detach();
    auto quiet = [](float dryWet) {
        auto state = std::make_unique<ExternalStateData_v2>();
        state->Sequencer.HostSync = false;
        state->DryWet = dryWet;  // no steps are set, so the output is the input times 1 - DryWet
        return state;
    };
    const auto first = quiet(0.25f);
    const auto second = quiet(0.75f);
    // Loaded before the thread starts, so that the first block already plays one of the two known
    // states.
    plugin->setChunk(first.get(), 100000, false);

    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 300; ++i) {
            // Even rounds load the second state, so the very first round already changes what is
            // playing.
            plugin->setChunk((i % 2 ? first : second).get(), 100000, false);
        }
        done = true;
    });
    std::vector<float> ones(256, 1.0f), left(256), right(256);
    float* inputs[] = {ones.data(), ones.data()};
    float* outputs[] = {left.data(), right.data()};
    int blocks = 0;
    std::string mixed;
    // Plays at least 10 blocks even if the host thread finishes early, and stops at the first
    // mixed block.
    while (mixed.empty() && (!done || blocks < 10)) {
        plugin->processReplacing(inputs, outputs, 256);
        ++blocks;
        for (int i = 1; i < 256 && mixed.empty(); ++i) {
            // Constant input through one state gives a flat block, so a sample that differs from
            // the first means that the mix changed partway.
            if (left[i] != left[0]) {
                mixed = "block " + std::to_string(blocks) + " changed from " + std::to_string(left[0]) + " to " +
                        std::to_string(left[i]) + " at sample " + std::to_string(i);
            }
        }
        // An input of 1 leaves 1 - 0.25 = 0.75 or 1 - 0.75 = 0.25, and a dry block leaves 1. These
        // are exact in binary, so == is enough. The check must not return early, since that would
        // skip the join.
        EXPECT_TRUE(left[0] == 0.75f || left[0] == 0.25f || left[0] == 1.0f) << left[0];
    }
    // Joined before the result is checked and before the locals the thread refers to go away;
    // destroying a joinable std::thread ends the program.
    host.join();
    EXPECT_EQ(mixed, "");
}

}  // namespace
