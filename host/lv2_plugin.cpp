/*
 * Hosts one LV2 plug-in through lilv: finds and instantiates it, runs it in blocks and moves its
 * state in and out. Load sets up the world, the plug-in, the host's features, the instance and the
 * ports in that order, since each step needs the earlier ones. Ports are connected once to memory
 * the object keeps, so Run and SetControl merely write there. Work the plug-in schedules is done
 * at once, but its responses are kept until the block has run. State files and presets share
 * Restore, while single properties go straight to the plug-in's state interface.
 */
#include "host/lv2_plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "host/lv2_state_properties.h"

namespace {

// A lilv node freed with its scope.
struct Node {
    explicit Node(LilvNode* node) : node(node) {}
    ~Node() { lilv_node_free(node); }
    // Two copies would free the same node twice, so copying is barred. The conversion below lets a
    // Node stand wherever lilv wants a plain node pointer.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    operator const LilvNode*() const { return node; }
    LilvNode* node;
};

// Null becomes an empty string, as a std::string cannot be built from a null pointer. The node is
// only read; freeing it remains the caller's task.
std::string Text(const LilvNode* node)
{
    return node ? lilv_node_as_string(node) : "";
}

}  // namespace

// An existing folder is taken as a bundle, anything else as a plug-in URI. Failures return nullptr
// with error set and leave the clean-up to the destructor, which frees an instance only if there
// is one.
std::unique_ptr<Lv2Plugin> Lv2Plugin::Load(const std::string& uriOrBundle, double sampleRate, int maxBlock,
                                           std::string& error)
{
    std::unique_ptr<Lv2Plugin> loaded(new Lv2Plugin());
    LilvWorld* world = lilv_world_new();
    // The object owns the world from here on, so that each early return below frees it.
    loaded->world = world;
    std::error_code code;
    // The form with an error code does not throw, so a URI, which is no path on disk, simply
    // counts as no folder.
    if (std::filesystem::is_directory(uriOrBundle, code)) {
        std::string folder = std::filesystem::absolute(uriOrBundle).lexically_normal().string();
        // Bundle URIs end in a slash and are compared as a whole below, so "/tmp/a.lv2" has to
        // become "/tmp/a.lv2/" to match.
        if (folder.back() != '/') {
            folder += '/';
        }
        // Loading a single bundle brings in neither the LV2 specifications nor the plug-in
        // classes; lilv_world_load_all in the other branch does both itself.
        lilv_world_load_specifications(world);
        lilv_world_load_plugin_classes(world);
        Node bundle(lilv_new_file_uri(world, nullptr, folder.c_str()));
        lilv_world_load_bundle(world, bundle);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
        LILV_FOREACH (plugins, i, plugins) {
            const LilvPlugin* candidate = lilv_plugins_get(plugins, i);
            // The first plug-in whose bundle is this folder is taken, even when the bundle holds
            // several.
            if (lilv_node_equals(lilv_plugin_get_bundle_uri(candidate), bundle)) {
                loaded->plugin = candidate;
                break;
            }
        }
        if (!loaded->plugin) {
            error = "no LV2 plug-in in the bundle " + uriOrBundle;
            return nullptr;
        }
    } else {
        lilv_world_load_all(world);
        Node uri(lilv_new_uri(world, uriOrBundle.c_str()));
        // lilv_new_uri gives null for text that is no URI, and that ends in the same error as an
        // unknown plug-in.
        loaded->plugin = uri.node ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri) : nullptr;
        if (!loaded->plugin) {
            error = "no LV2 plug-in <" + uriOrBundle + "> on the LV2 path (LV2_PATH, ~/.lv2, /usr/lib/lv2) "
                    "and no bundle folder of that name";
            return nullptr;
        }
    }
    Lv2UridMap& urids = loaded->urids;
    loaded->maxBlockLength = maxBlock;
    loaded->rate = static_cast<float>(sampleRate);
    const LV2_URID intType = urids.Map(LV2_ATOM__Int);
    // The options hold pointers to members, not copies of the values, so those members must live
    // as long as the instance may read them.
    loaded->options[0] = {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
                          &loaded->minBlock};
    loaded->options[1] = {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
                          &loaded->maxBlockLength};
    loaded->options[2] = {LV2_OPTIONS_INSTANCE, 0, urids.Map(LV2_PARAMETERS__sampleRate), sizeof(float),
                          urids.Map(LV2_ATOM__Float), &loaded->rate};
    // An entry with key 0 and no value marks the end of the list.
    loaded->options[3] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    loaded->optionsFeature = {LV2_OPTIONS__options, loaded->options};
    loaded->boundedFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // The object passes itself as the handle, which ScheduleWork casts back.
    loaded->schedule = {loaded.get(), ScheduleWork};
    loaded->scheduleFeature = {LV2_WORKER__schedule, &loaded->schedule};
    // This array is local, but the features it points to are members and outlast the call.
    const LV2_Feature* features[] = {&urids.mapFeature,        &urids.unmapFeature,    &loaded->optionsFeature,
                                     &loaded->boundedFeature, &loaded->scheduleFeature, nullptr};
    loaded->instance = lilv_plugin_instantiate(loaded->plugin, sampleRate, features);
    if (!loaded->instance) {
        error = "the LV2 plug-in <" + loaded->Uri() + "> did not instantiate (it may need a feature this host lacks)";
        return nullptr;
    }
    // Either interface is null when the plug-in lacks the extension, so each use of state and
    // worker tests for it first.
    loaded->state = lilv_instance_get_extension_data(loaded->instance, LV2_STATE__interface);
    loaded->worker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(loaded->instance, LV2_WORKER__interface));
    if (!loaded->ConnectPorts(maxBlock, error)) {
        return nullptr;
    }
    return loaded;
}

// The order matters: an active instance is deactivated before it is freed, and the world goes last
// because the plug-in's description belongs to it.
Lv2Plugin::~Lv2Plugin()
{
    if (instance) {
        Deactivate();
        lilv_instance_free(instance);
    }
    lilv_world_free(world);
}

// Connects the ports in index order, each according to its type. A port of a type not handled here
// fails the load unless the plug-in marks it connectionOptional.
bool Lv2Plugin::ConnectPorts(int maxBlock, std::string& error)
{
    maxFrames = maxBlock;
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // Sized once, before any address is handed out: control ports are connected to elements of
    // values, so resizing it later would leave the plug-in with stale pointers.
    values.assign(count, 0.0f);
    std::vector<float> minimum(count), maximum(count), defaults(count);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    Node input(lilv_new_uri(world, LV2_CORE__InputPort));
    Node audio(lilv_new_uri(world, LV2_CORE__AudioPort));
    Node control(lilv_new_uri(world, LV2_CORE__ControlPort));
    Node atom(lilv_new_uri(world, LV2_ATOM__AtomPort));
    Node optional(lilv_new_uri(world, LV2_CORE__connectionOptional));
    for (uint32_t p = 0; p < count; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        const bool isInput = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, control)) {
            // lilv reports NaN where the plug-in declares no default; such a control starts at 0.
            values[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            // Output controls get a slot in values as well, but stay out of controls, so they can
            // be neither set by key nor saved as port values.
            if (isInput) {
                LilvNode* name = lilv_port_get_name(plugin, port);
                controls.push_back(Control{p, Text(lilv_port_get_symbol(plugin, port)), Text(name), minimum[p],
                                           maximum[p], values[p]});
                lilv_node_free(name);
            }
            lilv_instance_connect_port(instance, p, &values[p]);
        } else if (lilv_port_is_a(plugin, port, audio)) {
            (isInput ? audioIn : audioOut).push_back(p);
            auto& buffers = isInput ? inputs : outputs;
            // The buffer holds maxBlock frames, which is therefore the most that Run may be given.
            buffers.emplace_back(static_cast<size_t>(maxBlock), 0.0f);
            lilv_instance_connect_port(instance, p, buffers.back().data());
        } else if (lilv_port_is_a(plugin, port, atom)) {
            if (isInput) {
                // Only the first event input receives the block's events; any further one reads
                // the empty sequence. Clear rewrites a buffer in place, so the address connected
                // here stays valid from block to block.
                LV2_Atom_Sequence* sequence = eventPorts.empty() ? events.Sequence() : emptyEvents.Sequence();
                lilv_instance_connect_port(instance, p, sequence);
                eventPorts.push_back(p);
            } else {
                atomOutputs.emplace_back(8192);
                atomOutputPorts.push_back(p);
                lilv_instance_connect_port(instance, p, atomOutputs.back().data());
            }
        } else if (!lilv_port_has_property(plugin, port, optional)) {
            error = "the LV2 plug-in's port " + std::to_string(p) + " (" + Text(lilv_port_get_symbol(plugin, port)) +
                    ") is of a type this host does not serve";
            return false;
        }
    }
    return true;
}

std::string Lv2Plugin::Uri() const
{
    return lilv_node_as_uri(lilv_plugin_get_uri(plugin));
}

std::string Lv2Plugin::Name() const
{
    // This node is a new one that the caller must free, unlike the URI node in Uri, which lilv
    // keeps.
    LilvNode* name = lilv_plugin_get_name(plugin);
    const std::string text = Text(name);
    lilv_node_free(name);
    return text;
}

std::string Lv2Plugin::BundleFolder() const
{
    // The parsed path is allocated by lilv and must go back through lilv_free; a bundle URI that
    // is no file URI gives null and so an empty folder.
    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)), nullptr);
    std::string folder = path ? path : "";
    lilv_free(path);
    return folder;
}

// The key may be a port index, a symbol or, without regard to case, a name; the first control in
// port order that fits any of them wins. The new value is what the plug-in reads in its next run,
// as the port is connected to that very slot.
bool Lv2Plugin::SetControl(const std::string& key, float value, std::string& error)
{
    const Control* found = nullptr;
    char* end = nullptr;
    const long index = std::strtol(key.c_str(), &end, 10);
    for (const Control& control : controls) {
        // The index counts only if the number takes up the whole key: "7" means port 7, while
        // "7th" can match just a symbol or a name. It is the plug-in's port index, not a place in
        // controls.
        const bool byIndex = !key.empty() && *end == 0 && control.index == static_cast<uint32_t>(index);
        if (byIndex || control.symbol == key || strcasecmp(control.name.c_str(), key.c_str()) == 0) {
            found = &control;
            break;
        }
    }
    if (!found) {
        error = "--set: no control \"" + key + "\" (see --info)";
        return false;
    }
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // too.
    if (!(value >= found->minimum && value <= found->maximum)) {
        error = "--set: value " + std::to_string(value) + " for " + found->symbol + " is outside " +
                std::to_string(found->minimum) + " to " + std::to_string(found->maximum);
        return false;
    }
    values[found->index] = value;
    return true;
}

void Lv2Plugin::Activate()
{
    // LV2 wants the two calls in pairs; the flag turns a repeated Activate into nothing and lets
    // the destructor call Deactivate in any case.
    if (!active) {
        lilv_instance_activate(instance);
        active = true;
    }
}

void Lv2Plugin::Deactivate()
{
    if (active) {
        lilv_instance_deactivate(instance);
        active = false;
    }
}

// Runs one block of at most maxFrames frames. Events for the block must have been added
// beforehand, because they are cleared once it has run.
void Lv2Plugin::Run(const float* left, const float* right, int frames)
{
    const auto count = static_cast<size_t>(frames);
    for (size_t c = 0; c < inputs.size(); ++c) {
        // The first input gets left, the second right, and further ones silence; a plug-in with
        // one input hears only left.
        const float* source = c == 0 ? left : c == 1 ? right : nullptr;
        if (source) {
            std::copy(source, source + count, inputs[c].begin());
        } else {
            std::fill(inputs[c].begin(), inputs[c].begin() + static_cast<std::ptrdiff_t>(count), 0.0f);
        }
    }
    // An output sequence is handed over empty, its size the space the plug-in may fill.
    for (auto& buffer : atomOutputs) {
        auto* sequence = reinterpret_cast<LV2_Atom*>(buffer.data());
        // The plug-in overwrites size and type with its own sequence, so both are set anew for
        // each block. A buffer of 8192 words of 8 bytes has 65536 bytes, and less the 8 of the
        // atom header it offers 65528.
        sequence->size = static_cast<uint32_t>(buffer.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
        sequence->type = urids.Map(LV2_ATOM__Chunk);
    }
    lilv_instance_run(instance, static_cast<uint32_t>(frames));
    // Without this the next block would play the same events again.
    events.Clear();
    if (worker) {
        LV2_Handle handle = lilv_instance_get_handle(instance);
        // LV2 has responses delivered after run, in the order they were given, and end_run called
        // once they are all through.
        for (const auto& response : responses) {
            if (worker->work_response) {
                worker->work_response(handle, static_cast<uint32_t>(response.size()), response.data());
            }
        }
        responses.clear();
        if (worker->end_run) {
            worker->end_run(handle);
        }
    }
}

// The work is done right here, inside the plug-in's own call, rather than on another thread, so a
// block takes as long as the work it schedules.
LV2_Worker_Status Lv2Plugin::ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto& self = *static_cast<Lv2Plugin*>(handle);
    if (!self.worker || !self.worker->work) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
    return self.worker->work(lilv_instance_get_handle(self.instance), Respond, &self, size, data);
}

LV2_Worker_Status Lv2Plugin::Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The bytes are copied because the plug-in may reuse its memory as soon as this returns, while
    // the response waits until the block has run.
    static_cast<Lv2Plugin*>(handle)->responses.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

// Has the plug-in save its whole state into a temporary store and copies one property out of it.
// On failure value stays as it was.
bool Lv2Plugin::SaveProperty(const char* keyUri, std::vector<unsigned char>& value)
{
    if (!state) {
        return false;
    }
    Lv2StateProperties properties;
    const auto& interface = *static_cast<const LV2_State_Interface*>(state);
    if (properties.SaveFrom(interface, lilv_instance_get_handle(instance)) != LV2_STATE_SUCCESS) {
        return false;
    }
    const Lv2StateProperties::Property* property = properties.Find(urids.Map(keyUri));
    if (!property) {
        return false;
    }
    value = property->value;
    return true;
}

// The plug-in is given a state that holds this one property and nothing else.
bool Lv2Plugin::RestoreProperty(const char* keyUri, const char* typeUri, const std::vector<unsigned char>& value)
{
    if (!state) {
        return false;
    }
    Lv2StateProperties properties;
    properties.Set(urids.Map(keyUri), urids.Map(typeUri), value.data(), value.size());
    const auto& interface = *static_cast<const LV2_State_Interface*>(state);
    return properties.RestoreInto(interface, lilv_instance_get_handle(instance)) == LV2_STATE_SUCCESS;
}

// lilv calls this for the port values of a state being restored. A symbol that is no input
// control, or a value that is not a float, is passed over without an error.
void Lv2Plugin::SetPortValue(const char* symbol, void* data, const void* value, uint32_t size, uint32_t type)
{
    auto& self = *static_cast<Lv2Plugin*>(data);
    for (const Control& control : self.controls) {
        if (control.symbol == symbol && size == sizeof(float) && type == self.urids.Map(LV2_ATOM__Float)) {
            std::memcpy(&self.values[control.index], value, sizeof(float));
        }
    }
}

// The counterpart of SetPortValue for saving: it returns a pointer into values, and null with size
// and type 0 for an unknown symbol.
const void* Lv2Plugin::GetPortValue(const char* symbol, void* data, uint32_t* size, uint32_t* type)
{
    auto& self = *static_cast<Lv2Plugin*>(data);
    for (const Control& control : self.controls) {
        if (control.symbol == symbol) {
            *size = sizeof(float);
            *type = self.urids.Map(LV2_ATOM__Float);
            return &self.values[control.index];
        }
    }
    *size = 0;
    *type = 0;
    return nullptr;
}

// Takes over the state and frees it, so callers must not touch it afterwards. Null is accepted,
// which lets LoadPreset pass on lilv's result unchecked.
bool Lv2Plugin::Restore(LilvState* loaded, std::string& error)
{
    if (!loaded) {
        error = "not an LV2 state";
        return false;
    }
    const LV2_Feature* features[] = {&urids.mapFeature, &urids.unmapFeature, nullptr};
    lilv_state_restore(loaded, instance, SetPortValue, this, 0, features);
    lilv_state_free(loaded);
    return true;
}

bool Lv2Plugin::LoadStateFile(const std::string& path, std::string& error)
{
    const std::string absolute = std::filesystem::absolute(path).string();
    LilvState* loaded = lilv_state_new_from_file(world, &urids.map, nullptr, absolute.c_str());
    if (!loaded) {
        error = "cannot read the LV2 state file " + path;
        return false;
    }
    const LilvNode* appliesTo = lilv_state_get_plugin_uri(loaded);
    // Symbols and properties have meaning only for the plug-in that saved them, so another
    // plug-in's state is turned away before anything is changed.
    if (!lilv_node_equals(appliesTo, lilv_plugin_get_uri(plugin))) {
        // The text is put together before the state is freed, since appliesTo is a part of it.
        error = "the LV2 state file " + path + " belongs to <" + Text(appliesTo) + ">, not <" + Uri() + ">";
        lilv_state_free(loaded);
        return false;
    }
    return Restore(loaded, error);
}

bool Lv2Plugin::SaveStateFile(const std::string& path, std::string& error)
{
    // Made absolute first so that a bare name has a folder too: "a.ttl" with /tmp as the current
    // folder gives /tmp and a.ttl.
    const std::filesystem::path file = std::filesystem::absolute(path);
    const std::string folder = file.parent_path().string();
    const LV2_Feature* features[] = {&urids.mapFeature, &urids.unmapFeature, nullptr};
    // No scratch folder is given; copies, links and the saved state all use the folder of the
    // file. The port values come from GetPortValue.
    LilvState* saved = lilv_state_new_from_instance(plugin, instance, &urids.map, nullptr, folder.c_str(),
                                                    folder.c_str(), folder.c_str(), GetPortValue, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
    if (!saved) {
        error = "the plug-in gave no state to write to " + path;
        return false;
    }
    const int status = lilv_state_save(world, &urids.map, &urids.unmap, saved, nullptr, folder.c_str(),
                                       file.filename().c_str());
    lilv_state_free(saved);
    if (status != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> Lv2Plugin::Presets()
{
    std::vector<std::pair<std::string, std::string>> found;
    Node presetClass(lilv_new_uri(world, LV2_PRESETS__Preset));
    Node label(lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label"));
    LilvNodes* presets = lilv_plugin_get_related(plugin, presetClass);
    LILV_FOREACH (nodes, i, presets) {
        const LilvNode* preset = lilv_nodes_get(presets, i);
        // A bundle's manifest usually only points to the preset's own file, so that file is loaded
        // before its label is looked up.
        lilv_world_load_resource(world, preset);
        LilvNodes* labels = lilv_world_find_nodes(world, preset, label, nullptr);
        // A preset without a label is listed with an empty one and can still be loaded by its URI.
        found.emplace_back(labels ? Text(lilv_nodes_get_first(labels)) : "", lilv_node_as_uri(preset));
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(presets);
    return found;
}

bool Lv2Plugin::LoadPreset(const std::string& labelOrUri, std::string& error)
{
    // Presets has also loaded each preset's data into the world, which is where
    // lilv_state_new_from_world reads it from. The first match by exact URI, or by label without
    // regard to case, is restored.
    for (const auto& [label, uri] : Presets()) {
        if (uri == labelOrUri || strcasecmp(label.c_str(), labelOrUri.c_str()) == 0) {
            Node node(lilv_new_uri(world, uri.c_str()));
            return Restore(lilv_state_new_from_world(world, &urids.map, node), error);
        }
    }
    error = "no LV2 preset \"" + labelOrUri + "\" (see --list-presets)";
    return false;
}
