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
#include "tests/engine/persistence_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Terminated(const char* text, size_t capacity)
{
    return std::memchr(text, 0, capacity) != nullptr;
}

// Bools are read as bytes: a bool byte of 2 must not be read as a bool even here.
void ExpectBoolBytes(const void* first, size_t count, const char* what)
{
    const auto* bytes = static_cast<const uint8_t*>(first);
    for (size_t i = 0; i < count; ++i) {
        ASSERT_LE(bytes[i], 1) << what << " byte " << i;
    }
}

void ExpectFloatIn(float value, float low, float high, const char* what)
{
    EXPECT_TRUE(std::isfinite(value) && value >= low && value <= high) << what << " = " << value;
}

void ExpectSoundWithinRanges(const SoundData_v2& sound)
{
    EXPECT_TRUE(Terminated(sound.Name, sizeof sound.Name));
    EXPECT_TRUE(Terminated(sound.WavFile[0], kWavPathSize) && Terminated(sound.WavFile[1], kWavPathSize));
    const struct {
        int32_t value, low, high;
        const char* what;
    } ints[] = {
        {sound.Level, 0, 100, "Level"},        {sound.Pan, -100, 100, "Pan"},
        {sound.Pitch, 0, 119, "Pitch"},        {sound.FineTune, -50, 50, "FineTune"},
        {sound.Filter, 0, 100, "Filter"},      {sound.Length, 0, 4000, "Length"},
        {sound.OscLevel, 0, 100, "OscLevel"},  {sound.FeedBack, 0, 99, "FeedBack"},
        {sound.Compress, 0, 99, "Compress"},   {sound.Comb, 0, 99, "Comb"},
        {sound.OscType[0], 0, 4, "OscType"},   {sound.OscType[1], 0, 4, "OscType"},
        {sound.PanEnvAmount, 0, 100, "PanEnvAmount"}, {sound.PitchEnvAmount, 0, 48, "PitchEnvAmount"},
    };
    for (const auto& i : ints) {
        EXPECT_TRUE(i.value >= i.low && i.value <= i.high) << i.what << " = " << i.value;
    }
    ExpectBoolBytes(&sound.Solo, 1, "Solo");
    ExpectBoolBytes(&sound.Mute, 1, "Mute");
    ExpectBoolBytes(&sound.InvertOsc2, 1, "InvertOsc2");
    for (const EnvelopeData& envelope : sound.Envelopes) {
        EXPECT_TRUE(envelope.NumPoints >= 2 && envelope.NumPoints <= 16) << envelope.NumPoints;
        for (int i = 0; i < kMaxEnvelopePoints; ++i) {
            ExpectFloatIn(envelope.X[i], 0, 1, "envelope X");
            ExpectFloatIn(envelope.Y[i], 0, 1, "envelope Y");
        }
    }
}

void ExpectWithinRanges(const ExternalStateData_v2& state)
{
    EXPECT_TRUE(Terminated(state.Name, sizeof state.Name));
    for (const PatternData_v2& pattern : state.Patterns) {
        EXPECT_TRUE(Terminated(pattern.Name, sizeof pattern.Name));
        EXPECT_TRUE(pattern.StepsPerBeat >= 1 && pattern.StepsPerBeat <= 8) << pattern.StepsPerBeat;
        EXPECT_TRUE(pattern.Beats >= 1 && pattern.Beats <= 16) << pattern.Beats;
        EXPECT_TRUE(pattern.ShuffleType == 0 || pattern.ShuffleType == 1);
        ExpectFloatIn(pattern.ShuffleAmount, 0, 1, "ShuffleAmount");
        ExpectBoolBytes(pattern.Steps, sizeof pattern.Steps, "Steps");
    }
    EXPECT_TRUE(state.CurrentPattern >= 0 && state.CurrentPattern < 32) << state.CurrentPattern;
    ExpectBoolBytes(&state.Sequencer.HostSync, 1, "HostSync");
    ExpectFloatIn(state.Sequencer.BPM, 30, 250, "BPM");
    for (const SoundData_v2& sound : state.Sounds) {
        ExpectSoundWithinRanges(sound);
    }
    ExpectBoolBytes(&state.MIDIMap.Changed, 1, "Changed");
    EXPECT_TRUE(state.MIDIMap.Channel >= -1 && state.MIDIMap.Channel <= 15);
    EXPECT_TRUE(state.WindowSize == 0 || state.WindowSize == 1);
    EXPECT_TRUE(state.SelectedSound >= 0 && state.SelectedSound < 4) << state.SelectedSound;
    ExpectFloatIn(state.DryWet, 0, 1, "DryWet");
    ExpectFloatIn(state.InLevel, 0, 2, "InLevel");
    ExpectFloatIn(state.OutLevel, 0, 2, "OutLevel");
}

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
            left[i] = block % 2 ? sample(noise) : 0.0f;
            right[i] = left[i];
        }
        plugin.processReplacing(inputs, outputs, kFrames);
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(std::isfinite(outLeft[i]) && std::isfinite(outRight[i])) << "block " << block;
        }
    }
    for (int p = 0; p < kNumParams; ++p) {
        char text[64] = {};
        plugin.getParameterDisplay(p, text);
        plugin.getParameterName(p, text);
        plugin.getParameterLabel(p, text);
        const float value = plugin.getParameter(p);
        EXPECT_TRUE(std::isfinite(value)) << "parameter " << p;
    }
}

using Damage = std::function<void(ExternalStateData_v2&)>;

struct HostileCase {
    const char* name;
    Damage damage;
};

// Bytes written straight into the record, as a file would deliver them.
void PutByte(void* field, uint8_t value)
{
    std::memcpy(field, &value, 1);
}

const HostileCase kCases[] = {
    {"pattern_index_high", [](auto& s) { s.CurrentPattern = 99; }},
    {"pattern_index_negative", [](auto& s) { s.CurrentPattern = INT_MIN; }},
    {"steps_and_beats_zero", [](auto& s) { s.getPattern().StepsPerBeat = 0; s.Patterns[3].Beats = 0; }},
    {"steps_and_beats_huge", [](auto& s) { s.getPattern().StepsPerBeat = 1000; s.getPattern().Beats = INT_MAX; }},
    {"steps_negative", [](auto& s) { s.getPattern().StepsPerBeat = -8; s.getPattern().Beats = -16; }},
    {"selected_sound", [](auto& s) { s.SelectedSound = 4; s.WindowSize = 7; }},
    {"envelope_points", [](auto& s) {
         s.Sounds[0].Envelopes[ENV_LEVEL].NumPoints = 0;
         s.Sounds[1].Envelopes[ENV_PITCH].NumPoints = 17;
         s.Sounds[2].Envelopes[ENV_FILTER].NumPoints = INT_MAX;
         s.Sounds[3].Envelopes[ENV_PAN].NumPoints = -1;
     }},
    {"tempo_nan", [](auto& s) { s.Sequencer.BPM = kNaN; }},
    {"tempo_infinite_and_levels", [](auto& s) {
         s.Sequencer.BPM = kInf;
         s.DryWet = -kInf;
         s.InLevel = kNaN;
         s.OutLevel = 1e30f;
     }},
    {"tempo_zero", [](auto& s) { s.Sequencer.BPM = 0.0f; }},
    {"shuffle", [](auto& s) { s.getPattern().ShuffleAmount = kNaN; s.getPattern().ShuffleType = 9; }},
    {"envelope_floats", [](auto& s) {
         for (SoundData_v2& sound : s.Sounds) {
             sound.Envelopes[ENV_LEVEL].X[1] = kNaN;
             sound.Envelopes[ENV_PITCH].Y[0] = kInf;
             sound.Envelopes[ENV_FILTER].Y[1] = -1e9f;
         }
     }},
    {"unterminated_texts", [](auto& s) {
         std::memset(s.Name, 'n', sizeof s.Name);
         std::memset(s.getPattern().Name, 'p', sizeof s.getPattern().Name);
         for (SoundData_v2& sound : s.Sounds) {
             std::memset(sound.Name, 's', sizeof sound.Name);
             std::memset(sound.WavFile, 'w', sizeof sound.WavFile);
             sound.OscType[1] = OSC_WAV;
         }
     }},
    {"bool_bytes_of_2", [](auto& s) {
         PutByte(&s.Sequencer.HostSync, 2);
         PutByte(&s.MIDIMap.Changed, 0xff);
         PutByte(&s.getPattern().Steps[1][0], 2);
         for (SoundData_v2& sound : s.Sounds) {
             PutByte(&sound.Solo, 2);
             PutByte(&sound.Mute, 0x80);
             PutByte(&sound.InvertOsc2, 3);
         }
     }},
    {"runaway_sound", [](auto& s) {
         for (SoundData_v2& sound : s.Sounds) {
             sound.FeedBack = 100;
             sound.Comb = 250;
             sound.Filter = -100;
             sound.Length = INT_MAX;
             sound.Pitch = 100000;
             sound.PitchEnvAmount = 1000000;
             sound.Level = 1000;
             sound.OscLevel = 500;
             sound.OscType[0] = 77;
             sound.OscType[1] = -1;
         }
     }},
    {"negative_sound", [](auto& s) {
         for (SoundData_v2& sound : s.Sounds) {
             sound.Pitch = INT_MIN;
             sound.FineTune = -1000;
             sound.Length = -5;
             sound.Pan = INT_MIN;
             sound.PanEnvAmount = -100;
             sound.Compress = -1;
         }
     }},
    {"midi_map", [](auto& s) {
         s.MIDIMap.Channel = 99;
         s.MIDIMap.GlobalControl[0] = 4000;
         s.MIDIMap.SoundControl[2][3] = INT_MIN;
     }},
    {"random_bytes", [](auto& s) {
         std::mt19937 random(2024);
         auto* bytes = reinterpret_cast<uint8_t*>(&s);
         for (size_t i = 0; i < sizeof s; ++i) {
             bytes[i] = static_cast<uint8_t>(random());
         }
     }},
};

class HostileImageTest : public PluginTest, public ::testing::WithParamInterface<HostileCase> {
protected:
    // A valid state to damage; the instance itself holds another one.
    std::unique_ptr<ExternalStateData_v2> Damaged()
    {
        auto state = std::make_unique<ExternalStateData_v2>();
        state->Randomize();
        GetParam().damage(*state);
        return state;
    }
};

TEST_P(HostileImageTest, ThroughSetChunk)
{
    auto state = Damaged();
    EXPECT_EQ(plugin->setChunk(state.get(), 100000, false), 100000);
    ExpectWithinRanges(State());
    PlayAndShow(*plugin);
}

TEST_P(HostileImageTest, ThroughSoundFile)
{
    auto state = Damaged();
    const std::string path = TempPath(std::string(GetParam().name) + ".tvs");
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
    EXPECT_EQ(plugin->GetEngine().ImportLegacyPatch(path.c_str()), nullptr);
    ExpectWithinRanges(State());
    PlayAndShow(*plugin);
}

INSTANTIATE_TEST_SUITE_P(Images, HostileImageTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, HostileLegacyChunksAreUpgradedIntoRange)
{
    std::mt19937 random(99);
    for (int round = 0; round < 8; ++round) {
        Bytes image(kLegacyStateSize);
        for (uint8_t& byte : image) {
            byte = static_cast<uint8_t>(random());
        }
        EXPECT_EQ(plugin->setChunk(image.data(), 5760, false), 5760);
        ExpectWithinRanges(State());
    }
    PlayAndShow(*plugin);
}

TEST(SanitizeTest, ValidImagesPassByteForByte)
{
    auto state = std::make_unique<ExternalStateData_v2>();
    state->Randomize();
    std::memset(state->Reserved, 0x33, sizeof state->Reserved);
    PutByte(reinterpret_cast<uint8_t*>(&state->Sequencer) + 1, 0x77);  // padding carries no meaning
    const Bytes before = BytesOf(state.get(), sizeof *state);
    EXPECT_FALSE(SanitizeState(*state));
    EXPECT_EQ(BytesOf(state.get(), sizeof *state), before);

    ExternalStateData_v2 defaults;
    const Bytes defaultBytes = BytesOf(&defaults, sizeof defaults);
    EXPECT_FALSE(SanitizeState(defaults));
    EXPECT_EQ(BytesOf(&defaults, sizeof defaults), defaultBytes);
}

TEST(SanitizeTest, OutOfRangeValuesAreLimitedAndNonFiniteOnesTakeTheirDefaults)
{
    auto state = std::make_unique<ExternalStateData_v2>();
    state->Sequencer.BPM = kNaN;
    state->DryWet = kInf;
    state->InLevel = 7.0f;
    state->Sounds[0].Comb = 100;
    state->Sounds[1].Pitch = -3;
    state->Sounds[2].Envelopes[ENV_PAN].NumPoints = 40;
    state->Patterns[4].Beats = 17;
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
