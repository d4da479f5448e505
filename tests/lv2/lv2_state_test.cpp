// State through the LV2 state interface: one property holding the state record, restored through
// the chunk's own checks; the VST face's chunk restores the same; hostile images are sanitised or
// refused, a refused one leaving the state as it was.
#include <lv2/atom/atom.h>

#include <random>

#include "host/lv2_state_properties.h"
#include "presets/presets.h"
#include "state/legacy_state.h"
#include "tests/engine/hostile_images.h"
#include "tests/lv2/lv2_instance.h"
#include "vst/base_dll.h"

namespace {

using namespace lv2test;

using Bytes = std::vector<unsigned char>;

// Restores records into a live plug-in instance through its own LV2 state interface, then looks
// into the engine behind it to see what arrived. The fixture builds a fresh instance for each
// test. Restore offers one property of a chosen key, type and size, and RestoreRecord is the same
// with the right key and type for a whole record. StateBytes gives the engine's record as bytes to
// compare, and Play renders from it. The parametrised suite at the end sends damaged records down
// the same path.
class Lv2State : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests use the instance and its
    // state interface without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(world.plugin);
        ASSERT_TRUE(instance);
        ASSERT_TRUE(instance.State());
    }
    // Returns a copy, so a later restore cannot alter it; the refusal test needs that for its
    // picture of the state beforehand.
    Bytes StateBytes(Lv2Instance& of)
    {
        const auto* first = reinterpret_cast<const unsigned char*>(of.GetEngine().GetExternalState());
        return Bytes(first, first + kStateSize);
    }
    // The property set is new on each call, so the plug-in sees this one property and nothing left
    // from an earlier case.
    LV2_State_Status Restore(Lv2Instance& into, uint32_t key, uint32_t type, const void* data, size_t size)
    {
        Lv2StateProperties properties;
        properties.Set(key, type, data, size);
        return properties.RestoreInto(*into.State(), into.Handle());
    }
    LV2_State_Status RestoreRecord(Lv2Instance& into, const void* data, size_t size)
    {
        return Restore(into, urids.Map(TOLVANE_LV2_STATE_KEY), urids.Map(LV2_ATOM__Chunk), data, size);
    }
    std::vector<float> Play(Lv2Instance& what, int blocks = 20)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b) {
            // Two beats a second, the default tempo of 120, at 44100 Hz: block 1 starts at 512 * 2
            // / 44100, about 0.0232 beats. The positions thus agree with the samples played and
            // hold no jumps.
            what.events.AddPosition(0, PlayingAt(b * 512 * 2.0 / 44100.0));
            what.Run(512, &out);
        }
        return out;
    }

    Lv2World world;
    Lv2UridMap urids;
    // Built from world and urids, so it must be declared after them; it is then also destroyed
    // before them.
    Lv2Instance instance{world, urids};
};

TEST_F(Lv2State, SavedStateRestoresInANewInstanceAndPlaysTheSame)
{
    Engine& engine = instance.GetEngine();
    engine.Randomize();
    // Set after Randomize, so the saved record has it on whatever was drawn.
    engine.GetExternalState()->Sequencer.HostSync = true;
    Lv2StateProperties saved;
    ASSERT_EQ(saved.SaveFrom(*instance.State(), instance.Handle()), LV2_STATE_SUCCESS);
    ASSERT_EQ(saved.properties.size(), 1u);
    const auto& property = saved.properties[0];
    EXPECT_EQ(property.key, urids.Map(TOLVANE_LV2_STATE_KEY));
    EXPECT_EQ(property.type, urids.Map(LV2_ATOM__Chunk));
    // POD tells the host it may copy the value as plain bytes, and portable that it may carry it
    // to another machine.
    EXPECT_EQ(property.flags, static_cast<uint32_t>(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
    EXPECT_EQ(property.value, StateBytes(instance));

    Lv2Instance restored(world, urids);
    ASSERT_EQ(saved.RestoreInto(*restored.State(), restored.Handle()), LV2_STATE_SUCCESS);
    EXPECT_EQ(StateBytes(restored), property.value);
    Lv2Instance original(world, urids);  // the saving instance has played nothing yet either
    ASSERT_EQ(saved.RestoreInto(*original.State(), original.Handle()), LV2_STATE_SUCCESS);
    EXPECT_EQ(Play(restored), Play(original));
}

TEST_F(Lv2State, TheVstFacesChunkRestoresIdentically)
{
    BaseDLL vst(nullptr);
    vst.GetEngine().Randomize();
    void* chunk = nullptr;
    const int32_t size = vst.getChunk(&chunk, false);
    // Copied at once: the pointer leads to the plug-in's memory, which the test does not own or
    // free.
    const Bytes vstBytes(static_cast<unsigned char*>(chunk), static_cast<unsigned char*>(chunk) + size);
    ASSERT_EQ(RestoreRecord(instance, vstBytes.data(), vstBytes.size()), LV2_STATE_SUCCESS);
    BaseDLL restored(nullptr);
    // The reference is a second VST face that restored the same bytes, so both sides of the
    // comparison have been through a restore.
    ASSERT_EQ(restored.setChunk(const_cast<unsigned char*>(vstBytes.data()), size, false), size);
    const auto* vstState = reinterpret_cast<const unsigned char*>(restored.GetEngine().GetExternalState());
    EXPECT_EQ(StateBytes(instance), Bytes(vstState, vstState + kStateSize));
    // And back: what the LV2 face saves is a chunk the VST face takes.
    Lv2StateProperties saved;
    ASSERT_EQ(saved.SaveFrom(*instance.State(), instance.Handle()), LV2_STATE_SUCCESS);
    BaseDLL other(nullptr);
    EXPECT_EQ(other.setChunk(saved.properties[0].value.data(), static_cast<int32_t>(kStateSize), false),
              static_cast<int32_t>(kStateSize));
}

TEST_F(Lv2State, RefusedPropertiesLeaveTheStateAsItWas)
{
    // A state unlike a new instance's, so that a refusal which reset the engine would show.
    instance.GetEngine().Randomize();
    const Bytes before = StateBytes(instance);
    Bytes record = before;
    // Eight zero bytes more, so the long record's size is backed by real memory.
    record.resize(kStateSize + 8);
    const uint32_t key = urids.Map(TOLVANE_LV2_STATE_KEY);
    const uint32_t chunk = urids.Map(LV2_ATOM__Chunk);
    // Used with the right type and with a wrong one. The wrong type must give BAD_TYPE although
    // the index is bad too, so the type is judged before the value.
    const int32_t pattern = 16;
    const struct {
        const char* what;
        uint32_t key, type;
        const void* data;
        size_t size;
        LV2_State_Status status;
    } cases[] = {
        {"short record", key, chunk, record.data(), kStateSize - 1, LV2_STATE_ERR_UNKNOWN},
        {"long record", key, chunk, record.data(), kStateSize + 8, LV2_STATE_ERR_UNKNOWN},
        {"record of another type", key, urids.Map(LV2_ATOM__String), record.data(), kStateSize,
         LV2_STATE_ERR_BAD_TYPE},
        {"no factory pattern 16", urids.Map(TOLVANE_LV2_PATTERN_KEY), urids.Map(LV2_ATOM__Int), &pattern,
         sizeof pattern, LV2_STATE_ERR_UNKNOWN},
        {"pattern index of another type", urids.Map(TOLVANE_LV2_PATTERN_KEY), chunk, &pattern, sizeof pattern,
         LV2_STATE_ERR_BAD_TYPE},
        {"no property of ours", urids.Map("urn:another:key"), chunk, record.data(), kStateSize,
         LV2_STATE_ERR_NO_PROPERTY},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Restore(instance, c.key, c.type, c.data, c.size), c.status) << c.what;
        EXPECT_EQ(StateBytes(instance), before) << c.what;
    }
}

TEST_F(Lv2State, LegacyRecordsAreUpgraded)
{
    // The seed is fixed, so each run tries the same bytes. As they are random, only their count
    // can mark the record as a legacy one.
    std::mt19937 random(5);
    Bytes legacy(kLegacyStateSize);
    for (unsigned char& byte : legacy) {
        byte = static_cast<unsigned char>(random());
    }
    EXPECT_EQ(RestoreRecord(instance, legacy.data(), legacy.size()), LV2_STATE_SUCCESS);
    hostile::ExpectWithinRanges(*instance.GetEngine().GetExternalState());
}

TEST_F(Lv2State, AFactoryPatternPropertyLoadsThePatternAndKeepsTheLevels)
{
    Engine& engine = instance.GetEngine();
    engine.setParameter(IN_LEVEL, 0.2f);
    engine.setParameter(DRY_WET, 0.3f);
    engine.setParameter(OUT_LEVEL, 0.4f);
    // A copy of the record, not a reference, as the restore below changes the engine's own.
    // Comparing stored values avoids assuming that a level is stored as the number that was set.
    const ExternalStateData_v2 levels = *engine.GetExternalState();
    const int32_t index = 5;
    ASSERT_EQ(Restore(instance, urids.Map(TOLVANE_LV2_PATTERN_KEY), urids.Map(LV2_ATOM__Int), &index, sizeof index),
              LV2_STATE_SUCCESS);
    const ExternalStateData_v2& state = *engine.GetExternalState();
    EXPECT_STREQ(state.Name, engine.GetPresets()->getPresetName(index));
    EXPECT_EQ(state.InLevel, levels.InLevel);
    EXPECT_EQ(state.DryWet, levels.DryWet);
    EXPECT_EQ(state.OutLevel, levels.OutLevel);
}

class Lv2HostileState : public Lv2State, public ::testing::WithParamInterface<hostile::HostileCase> {};

TEST_P(Lv2HostileState, IsSanitisedThroughTheStateInterface)
{
    auto damaged = std::make_unique<ExternalStateData_v2>();
    damaged->Randomize();
    // The damage is done to an otherwise ordinary random record, so what a case breaks is all that
    // is wrong with it.
    GetParam().damage(*damaged);
    // A record of the right size is repaired and accepted, unlike those of a wrong size, which are
    // refused.
    EXPECT_EQ(RestoreRecord(instance, damaged.get(), kStateSize), LV2_STATE_SUCCESS);
    hostile::ExpectWithinRanges(*instance.GetEngine().GetExternalState());
    // 40 blocks of 512 are 20480 frames, a little under half a second. The first sample that is
    // not finite ends the test.
    for (const float sample : Play(instance, 40)) {
        ASSERT_TRUE(std::isfinite(sample));
    }
    for (int p = 0; p < kNumParams; ++p) {
        char text[64] = {};
        // The text is not compared; the call only has to cope with the values the restore left.
        instance.GetEngine().getParameterDisplay(p, text);
        EXPECT_TRUE(std::isfinite(instance.GetEngine().getParameter(p))) << p;
    }
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Images, Lv2HostileState, ::testing::ValuesIn(hostile::kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
