// The bundle as hosts read it: the LV2 checker, lv2info, and lilv against the engine's own table.
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <memory>

#include "host/lv2_urid_map.h"
#include "lv2/lv2_face.h"
#include "tests/lv2/lv2_instance.h"

namespace {

using namespace lv2test;

// Checks the built bundle from two sides: command-line tools, whose exit code and printed text are
// examined, and lilv, which reads the description while a real instance of the module stands
// beside it. Count turns printed text into totals for the tool checks. The fixture opens one world
// and one instance per test, so that symbols, names, ranges and defaults from the description can
// be compared with the lv2ports table and with the engine behind the instance handle. SetUp has to
// succeed before the helpers use the plug-in or its instance.
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(Lv2Bundle, TheCheckerAcceptsTheBundle)
{
    const RunResult run = RunCommand({"lv2_validate", kBundle + "/manifest.ttl", kBundle + "/Tolvane.ttl",
                               kBundle + "/presets.ttl"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The text has to report the total as well as the exit code. With "Found" in front of the
    // digit, a total such as 10 errors does not match.
    EXPECT_NE(run.output.find("Found 0 errors"), std::string::npos) << run.output;
}

TEST(Lv2Bundle, Lv2infoListsTheControlsAudioAndEventPorts)
{
    // lv2info gets a URI and no path, so this has to come before the command; Lv2World makes the
    // same call before it loads its world.
    UseBundlePath();
    const RunResult run = RunCommand({"lv2info", kUri});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Count sees occurrences in the text, not ports, so these totals hold only while each port
    // prints its class once: 50 controls, 4 audio ports and 1 event port.
    EXPECT_EQ(Count(run.output, "lv2core#ControlPort"), 50u) << run.output;
    EXPECT_EQ(Count(run.output, "lv2core#AudioPort"), 4u);
    EXPECT_EQ(Count(run.output, "atom#AtomPort"), 1u);
    EXPECT_NE(run.output.find("Has latency:       no"), std::string::npos);
}

TEST(Lv2Bundle, EachModuleExportsOnlyItsEntryPoint)
{
    // The explicit std::pair fixes the element type of the list, which lets the second entry be
    // plain braces.
    for (const auto& [module, entry] : {std::pair{"Tolvane.so", "lv2_descriptor"}, {"Tolvane_ui.so", "lv2ui_descriptor"}}) {
        SCOPED_TRACE(module);
        const RunResult run = RunCommand({"nm", "-D", "--defined-only", kBundle + "/" + module});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // nm marks a global function with T. One such line in total, and that line ending in the
        // entry name, together rule out a second exported function; the newline keeps a longer
        // name from matching.
        EXPECT_EQ(Count(run.output, " T "), 1u) << run.output;
        EXPECT_NE(run.output.find(std::string(" T ") + entry + "\n"), std::string::npos) << run.output;
    }
}

// lilv's view of the description, next to a real instance of the module.
class Lv2Description : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, which is why it checks
    // instance for null.
    void SetUp() override
    {
        ASSERT_TRUE(plugin);
        // The list ends with a null pointer, as LV2 requires. Only the URID map is offered, so the
        // module has to instantiate without unmap.
        const LV2_Feature* features[] = {&urids.mapFeature, nullptr};
        instance = lilv_plugin_instantiate(plugin, 44100.0, features);
        ASSERT_TRUE(instance);
    }
    void TearDown() override
    {
        if (instance) {
            lilv_instance_free(instance);
        }
    }
    // The cast holds because the module's handle is its Lv2Face; instance must not be null.
    Engine& InstanceEngine() { return static_cast<Lv2Face*>(lilv_instance_get_handle(instance))->GetEngine(); }
    bool Is(const LilvPort* port, const char* classUri)
    {
        // A node from lilv_new_uri belongs to the caller, so the answer is kept in a local until
        // the node is freed.
        LilvNode* node = lilv_new_uri(world, classUri);
        const bool is = lilv_port_is_a(plugin, port, node);
        lilv_node_free(node);
        return is;
    }
    bool Has(const LilvPort* port, const char* propertyUri)
    {
        LilvNode* node = lilv_new_uri(world, propertyUri);
        const bool has = lilv_port_has_property(plugin, port, node);
        lilv_node_free(node);
        return has;
    }

    Lv2UridMap urids;
    Lv2World lilvWorld;
    // world and plugin are copied out of lilvWorld and so have to be declared after it.
    LilvWorld* world = lilvWorld.world;
    const LilvPlugin* plugin = lilvWorld.plugin;
    LilvInstance* instance = nullptr;
};

TEST_F(Lv2Description, ControlPortsFollowTheEngineTable)
{
    // This has to stop the test on a mismatch: lilv writes one float per port into vectors sized
    // by kNumPorts.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), lv2ports::kNumPorts);
    std::vector<float> minimum(lv2ports::kNumPorts), maximum(lv2ports::kNumPorts), defaults(lv2ports::kNumPorts);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    // The first kNumParams ports are the parameters in engine order, so i is both port index and
    // parameter index.
    for (int i = 0; i < kNumParams; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
        ASSERT_TRUE(port);
        EXPECT_TRUE(Is(port, LV2_CORE__ControlPort) && Is(port, LV2_CORE__InputPort)) << i;
        EXPECT_EQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), lv2ports::Symbol(i));
        char name[64];
        InstanceEngine().getParameterName(i, name);
        // The name node is the caller's to free, unlike the symbol node above, which stays with
        // the plug-in.
        LilvNode* portName = lilv_port_get_name(plugin, port);
        EXPECT_STREQ(lilv_node_as_string(portName), name);
        lilv_node_free(portName);
        // A new instance reports exactly the defaults, so that a host's first values change nothing.
        EXPECT_EQ(defaults[i], lv2ports::ToPort(i, InstanceEngine().getParameter(i))) << lv2ports::Symbol(i);
        const lv2ports::ControlRange range = lv2ports::Range(i);
        EXPECT_EQ(minimum[i], range.minimum);
        EXPECT_EQ(maximum[i], range.maximum);
        // Compared as equal booleans, so a property the table does not call for fails just as a
        // missing one does.
        EXPECT_EQ(Has(port, LV2_CORE__integer), range.integer) << i;
        EXPECT_EQ(Has(port, LV2_CORE__enumeration), !range.choices.empty()) << i;
    }
    const LilvPort* shuffleType = lilv_plugin_get_port_by_index(plugin, SHUFFLE_TYPE);
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, shuffleType);
    EXPECT_EQ(lilv_scale_points_size(points), 2u);
    lilv_scale_points_free(points);
}

TEST_F(Lv2Description, AudioAndEventPorts)
{
    const struct {
        uint32_t index;
        bool input;
    } audio[] = {{lv2ports::kInputLeft, true},
                 {lv2ports::kInputRight, true},
                 {lv2ports::kOutputLeft, false},
                 {lv2ports::kOutputRight, false}};
    for (const auto& expected : audio) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, expected.index);
        EXPECT_TRUE(Is(port, LV2_CORE__AudioPort)) << expected.index;
        EXPECT_TRUE(Is(port, expected.input ? LV2_CORE__InputPort : LV2_CORE__OutputPort)) << expected.index;
    }
    const LilvPort* events = lilv_plugin_get_port_by_index(plugin, lv2ports::kEvents);
    EXPECT_TRUE(Is(events, LV2_ATOM__AtomPort) && Is(events, LV2_CORE__InputPort));
    // A host may leave such a port unconnected; the in-place run test connects it to null.
    EXPECT_TRUE(Has(events, LV2_CORE__connectionOptional));
    for (const char* event : {LV2_MIDI__MidiEvent, LV2_TIME__Position}) {
        LilvNode* node = lilv_new_uri(world, event);
        EXPECT_TRUE(lilv_port_supports_event(plugin, events, node)) << event;
        lilv_node_free(node);
    }
    EXPECT_FALSE(lilv_plugin_has_latency(plugin));
}

}  // namespace
