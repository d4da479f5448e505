// The factory patterns as LV2 presets, loaded through lilv as a host loads them: each restores
// what a factory pattern load restores, tells the host the port values it leads to, and plays.
#include <lv2/presets/presets.h>

#include "presets/presets.h"
#include "tests/lv2/lv2_instance.h"

namespace {

using namespace lv2test;

// Restores each factory preset through lilv into one instance, loads the pattern of the same index
// straight into the engine of another, and expects the two to agree. During the restore lilv hands
// port values to SetPortValue, which uses a PortValues to find the controls buffer that the
// instance's ports read. Both instances then run the same blocks under the same transport, after
// which state, controls and samples are compared. The dry/wet level is set before either load, so
// that the test can see it survive.
struct PortValues {
    Lv2Instance* instance;
    const LilvPlugin* plugin;
    LilvWorld* world;
};

// The symbol is turned into a port index, which is also the index into controls. An unknown symbol
// or a value that is not four bytes long is skipped; the type argument is not looked at.
void SetPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t)
{
    auto* target = static_cast<PortValues*>(data);
    LilvNode* name = lilv_new_string(target->world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(target->plugin, name);
    lilv_node_free(name);
    if (port && size == sizeof(float)) {
        std::memcpy(&target->instance->controls[lilv_port_get_index(target->plugin, port)], value, sizeof(float));
    }
}

TEST(Lv2Presets, EveryFactoryPatternLoadsAsAPatternLoadDoesAndPlays)
{
    Lv2World world;
    ASSERT_TRUE(world.plugin);
    Lv2UridMap urids;
    LilvNode* presetClass = lilv_new_uri(world.world, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world.world, "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* presets = lilv_plugin_get_related(world.plugin, presetClass);
    EXPECT_EQ(lilv_nodes_size(presets), static_cast<unsigned>(kNumFactoryPatterns));
    int loaded = 0;
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // Has to come before the state and the label are read, since finding a preset as related
        // does not load its own description.
        lilv_world_load_resource(world.world, preset);
        const std::string uri = lilv_node_as_uri(preset);
        // The index is what follows the last colon: a URI ending in ":preset:12" gives 12.
        const int index = std::stoi(uri.substr(uri.rfind(':') + 1));
        SCOPED_TRACE(uri);

        // New instances for each preset, so that nothing carries over from the one before.
        Lv2Instance instance(world, urids);
        Lv2Instance reference(world, urids);
        ASSERT_TRUE(instance && reference);
        for (Lv2Instance* each : {&instance, &reference}) {
            each->GetEngine().setParameter(DRY_WET, 0.35f);  // the user's level, which a pattern keeps
            std::fill(each->left.begin(), each->left.end(), 0.0f);  // what is heard is the drums
            std::fill(each->right.begin(), each->right.end(), 0.0f);
        }
        reference.GetEngine().LoadPresetPatternData(index);

        LilvState* state = lilv_state_new_from_world(world.world, &urids.map, preset);
        ASSERT_TRUE(state);
        PortValues ports{&instance, world.plugin, world.world};
        // The engine has the restored state when this returns, as the name check below relies on;
        // the port values wait in controls until the next Run.
        lilv_state_restore(state, instance.instance, SetPortValue, &ports, 0, nullptr);
        lilv_state_free(state);

        const char* name = reference.GetEngine().GetPresets()->getPresetName(index);
        LilvNodes* labels = lilv_world_find_nodes(world.world, preset, label, nullptr);
        ASSERT_EQ(lilv_nodes_size(labels), 1u);
        EXPECT_STREQ(lilv_node_as_string(lilv_nodes_get_first(labels)), name);
        lilv_nodes_free(labels);
        EXPECT_STREQ(instance.GetEngine().GetExternalState()->Name, name);

        std::vector<float> played, expected;
        for (int block = 0; block < 172; ++block) {  // two seconds
            for (Lv2Instance* each : {&instance, &reference}) {
                // At 120 BPM two beats pass each second, so block 1 starts at 512 * 2 / 44100 =
                // 0.023 beats and the last, 171, at about 3.97, still inside the first bar.
                each->events.AddPosition(0, PlayingAt(block * 512 * 2.0 / 44100.0));
            }
            instance.Run(512, &played);
            reference.Run(512, &expected);
        }
        // The port values the preset gave the host changed nothing the pattern load had set.
        EXPECT_EQ(std::memcmp(instance.GetEngine().GetExternalState(), reference.GetEngine().GetExternalState(),
                              kStateSize),
                  0);
        EXPECT_EQ(instance.GetEngine().GetExternalState()->DryWet, 0.35f);
        for (int p = 0; p < kNumParams; ++p) {
            // The three levels are left out: 0.35 went straight into the engine, so the DRY_WET
            // control need not match it.
            if (p != IN_LEVEL && p != DRY_WET && p != OUT_LEVEL) {
                EXPECT_EQ(instance.controls[p], lv2ports::ToPort(p, reference.GetEngine().getParameter(p))) << p;
            }
        }
        EXPECT_EQ(played, expected);
        // Two silent outputs would also be equal, so the peak shows that something was played.
        double peak = 0.0;
        for (const float sample : played) {
            ASSERT_TRUE(std::isfinite(sample));
            peak = std::max(peak, static_cast<double>(std::abs(sample)));
        }
        EXPECT_GT(peak, 0.01) << "heard";
        EXPECT_LT(peak, 1.0);
        ++loaded;
    }
    EXPECT_EQ(loaded, kNumFactoryPatterns);
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}

}  // namespace
