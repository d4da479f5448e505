// Damaged and hostile images from every way in: host chunks, legacy chunks, sound files and
// imported patches. None may crash, reach out of bounds or leave a value the engine cannot use.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "state/legacy_state.h"
#include "state/state_sanitize.h"
#include "presets/patch_import.h"
#include "tests/engine/hostile_images.h"
#include "tests/engine/persistence_fixture.h"

namespace {

using namespace hostile;

// What the host and the editor do next with a loaded state: play it and show every parameter.
void PlayAndShow(BaseDLL& plugin)
{
    constexpr int kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames), outLeft(kFrames), outRight(kFrames);
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    for (int block = 0; block < 40; ++block) {
        for (int i = 0; i < kFrames; ++i) {
            // Even blocks are silent and odd ones carry noise, so both the start of a sound and
            // its decay into silence are run. The generator's fixed seed repeats the same noise on
            // each call.
            left[i] = block % 2 ? sample(noise) : 0.0f;
            right[i] = left[i];
        }
        plugin.processReplacing(inputs, outputs, kFrames);
        for (int i = 0; i < kFrames; ++i) {
            // A failed assertion leaves only this function: the parameters are then not shown, but
            // the calling test goes on.
            ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << "block " << block;
        }
    }
    // The text calls are made for their effect on the buffer alone, and what they write is not
    // compared. Only the numeric value is checked.
    for (int p = 0; p < kNumParams; ++p) {
        char text[64] = {};
        plugin.getParameterDisplay(p, text);
        plugin.getParameterName(p, text);
        plugin.getParameterLabel(p, text);
        const float value = plugin.getParameter(p);
        EXPECT_TRUE(std::isfinite(value)) << "parameter " << p;
    }
}

// Runs each damaged state through three ways in. Each test expects the image to be accepted and
// its values limited, then plays the result, since a value within range must also be usable by the
// engine.
class HostileImageTest : public PluginTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    // A valid state to damage; the instance itself holds another one.
    std::unique_ptr<ExternalStateData_v2> Damaged()
    {
        // Randomizing comes first, so the case damages an otherwise valid state and the rest of
        // the image stays plausible.
        auto state = std::make_unique<ExternalStateData_v2>();
        state->Randomize();
        GetParam().damage(*state);
        return state;
    }
};

TEST_P(HostileImageTest, ThroughSetChunk)
{
    auto state = Damaged();
    // Returning the full byte count means that the chunk was taken. Damage inside it is to be
    // repaired, not refused.
    EXPECT_EQ(plugin->setChunk(state.get(), 100000, false), 100000);
    ExpectWithinRanges(State());
    PlayAndShow(*plugin);
}

TEST_P(HostileImageTest, ThroughSoundFile)
{
    auto state = Damaged();
    // The case name keeps the files of different cases apart.
    const std::string path = TempPath(std::string(GetParam().name) + ".tvs");
    // A sound file holds one sound, so the damaged state is carried over sound by sound. The
    // selection decides which sound a load replaces and must be set before each load.
    for (int s = 0; s < kNumSounds; ++s) {
        WriteFile(path, BytesOf(&state->Sounds[s], sizeof(SoundData_v2)));
        State().SelectedSound = s;
        plugin->GetEngine().LoadSoundData(path.c_str());
    }
    ExpectWithinRanges(State());
    PlayAndShow(*plugin);
}

TEST_P(HostileImageTest, ThroughPatchImport)
{
    auto state = Damaged();
    const std::string path = TempPath(std::string(GetParam().name) + ".fxp");
    WriteFile(path, ProgramFile(BytesOf(state.get(), sizeof *state)));
    // The container around the state is well formed, so the import is expected to report nothing,
    // even though the state inside is damaged.
    EXPECT_EQ(plugin->GetEngine().ImportLegacyPatch(path.c_str()), nullptr);
    ExpectWithinRanges(State());
    PlayAndShow(*plugin);
}

// Case names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Images, HostileImageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, HostileLegacyChunksAreUpgradedIntoRange)
{
    // The fixed seed makes the eight random images the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(99);
    for (int round = 0; round < 8; ++round) {
        Bytes image(kLegacyStateSize);
        for (uint8_t& byte : image) {
            byte = static_cast<uint8_t>(random());
        }
        // This image is 5760 bytes where the current state is passed as 100000. Every round loads
        // over the result of the one before.
        EXPECT_EQ(plugin->setChunk(image.data(), 5760, false), 5760);
        ExpectWithinRanges(State());
    }
    // Each image is checked for its ranges, but only the last is played.
    PlayAndShow(*plugin);
}

TEST(SanitizeTest, ValidImagesPassByteForByte)
{
    auto state = std::make_unique<ExternalStateData_v2>();
    state->Randomize();
    // Reserved bytes and padding are filled before the snapshot is taken. Sanitizing must leave
    // them alone too, and report false because it changed nothing.
    std::memset(state->Reserved, 0x33, sizeof state->Reserved);
    PutByte(reinterpret_cast<uint8_t*>(&state->Sequencer) + 1, 0x77);  // padding carries no meaning
    const Bytes before = BytesOf(state.get(), sizeof *state);
    EXPECT_FALSE(SanitizeState(*state));
    EXPECT_EQ(BytesOf(state.get(), sizeof *state), before);

    // The constructor's own values must pass as well; otherwise a new instance would be altered
    // when its state is saved and loaded.
    ExternalStateData_v2 defaults;
    const Bytes defaultBytes = BytesOf(&defaults, sizeof defaults);
    EXPECT_FALSE(SanitizeState(defaults));
    EXPECT_EQ(BytesOf(&defaults, sizeof defaults), defaultBytes);
}

TEST(SanitizeTest, OutOfRangeValuesAreLimitedAndNonFiniteOnesTakeTheirDefaults)
{
    auto state = std::make_unique<ExternalStateData_v2>();
    // Not-a-number and infinity have no nearest limit, so the field's default is expected: 120 for
    // the tempo and 0.5 for the mix. Finite values go to the nearest limit instead, such as 7 to 2
    // for the input level, 100 to 99 for the comb and -3 to 0 for the pitch.
    state->Sequencer.BPM = kNaN;
    state->DryWet = kInf;
    state->InLevel = 7.0f;
    state->Sounds[0].Comb = 100;
    state->Sounds[1].Pitch = -3;
    state->Sounds[2].Envelopes[ENV_PAN].NumPoints = 40;
    state->Patterns[4].Beats = 17;
    // Written as a byte because assigning 2 to a bool would store true. The odd value must come
    // out as a proper true.
    PutByte(&state->Sounds[3].Mute, 2);
    EXPECT_TRUE(SanitizeState(*state));
    EXPECT_EQ(state->Sequencer.BPM, 120.0f);
    EXPECT_EQ(state->DryWet, 0.5f);
    EXPECT_EQ(state->InLevel, 2.0f);
    EXPECT_EQ(state->Sounds[0].Comb, 99);
    EXPECT_EQ(state->Sounds[1].Pitch, 0);
    EXPECT_EQ(state->Sounds[2].Envelopes[ENV_PAN].NumPoints, 16);
    EXPECT_EQ(state->Patterns[4].Beats, 16);
    EXPECT_TRUE(state->Sounds[3].Mute);
}

}  // namespace
