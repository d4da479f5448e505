// The LV2 UI module loaded as a host loads it: found through lilv, instantiated through its
// descriptor with a window of the host's as parent under a virtual X server, driven through its
// idle interface, with the host's write function, touch and resize recorded.
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <unistd.h>

#include <cstdio>

#include "editor/layout.h"
#include "platform/chooser_process.h"
#include "state/relaxed.h"
#include "tests/lv2/lv2_instance.h"
#include "tests/support/virtual_display.h"
#include "tests/support/xdotool.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lv2test {
using Lines = std::vector<std::string>;

class Lv2UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.start()) {
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        }
        ASSERT_TRUE(world.plugin);
        ASSERT_TRUE(instance);
        host = XOpenDisplay(nullptr);
        ASSERT_NE(host, nullptr);
        parent = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 800, 600, 0, 0, 0);
        XMapWindow(host, parent);
        XSync(host, False);
        LoadModule();
    }
    void TearDown() override
    {
        Close();
        if (module) {
            dlclose(module);
        }
        if (host) {
            XDestroyWindow(host, parent);
            XCloseDisplay(host);
        }
    }

    // The UI the description names for the plug-in, its module opened and its descriptor found.
    void LoadModule()
    {
        LilvUIs* uis = lilv_plugin_get_uis(world.plugin);
        LilvNode* x11 = lilv_new_uri(world.world, LV2_UI__X11UI);
        const LilvUI* found = nullptr;
        LILV_FOREACH (uis, i, uis) {
            if (lilv_ui_is_a(lilv_uis_get(uis, i), x11)) {
                found = lilv_uis_get(uis, i);
            }
        }
        lilv_node_free(x11);
        ASSERT_NE(found, nullptr) << "no X11 UI in the description";
        const std::string uri = lilv_node_as_uri(lilv_ui_get_uri(found));
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(found)), nullptr);
        bundle = path;
        bundle = bundle.substr(0, bundle.rfind('/') + 1);
        module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        lilv_free(path);
        lilv_uis_free(uis);
        ASSERT_NE(module, nullptr) << dlerror();
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(entry(1), nullptr);
        EXPECT_EQ(descriptor->URI, uri);
    }

    struct Offer {
        bool parent = true, instance = true, resize = true, touch = true;
    };
    // Instantiates the UI with the features offered; the handle, or null when it refused.
    LV2UI_Handle Open(Offer offer, const char* plugin = kUri.c_str())
    {
        std::vector<LV2_Feature> offered;
        if (offer.parent) {
            offered.push_back({LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))});
        }
        if (offer.instance) {
            offered.push_back({LV2_INSTANCE_ACCESS_URI, instance.Handle()});
        }
        if (offer.resize) {
            offered.push_back({LV2_UI__resize, &resize});
        }
        if (offer.touch) {
            offered.push_back({LV2_UI__touch, &touch});
        }
        offered.push_back({LV2_UI__idleInterface, nullptr});
        std::vector<const LV2_Feature*> features;
        for (const LV2_Feature& f : offered) {
            features.push_back(&f);
        }
        features.push_back(nullptr);
        ui = descriptor->instantiate(descriptor, plugin, bundle.c_str(), Write, this, &widget, features.data());
        if (ui) {
            idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        }
        return ui;
    }
    void Close()
    {
        if (ui) {
            descriptor->cleanup(ui);
            ui = nullptr;
        }
    }
    int Idle() { return idleInterface->idle(ui); }
    // A few idle calls, as a host makes while the window first shows.
    void IdleAWhile()
    {
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(Idle(), 0);
            usleep(2000);
        }
    }
    // Idles as a host does until the condition holds or two seconds have passed.
    template <class Condition>
    bool IdleUntil(Condition condition)
    {
        for (int i = 0; i < 400 && !condition(); ++i) {
            EXPECT_EQ(Idle(), 0);
            usleep(5000);
        }
        return condition();
    }
    // A real click at a point of the host's window.
    void Click(int x, int y)
    {
        ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(parent), std::to_string(x), std::to_string(y),
                             "click", "1"}));
    }
    void PortEvent(uint32_t port, float value, uint32_t size = sizeof(float), uint32_t format = 0)
    {
        descriptor->port_event(ui, port, size, format, &value);
    }
    // The editor window's pixels in rect, as the server shows them.
    std::vector<unsigned long> Pixels(const CRect& rect)
    {
        XImage* image = XGetImage(host, static_cast<Window>(reinterpret_cast<uintptr_t>(widget)),
                                  static_cast<int>(rect.left), static_cast<int>(rect.top),
                                  static_cast<unsigned>(rect.getWidth()), static_cast<unsigned>(rect.getHeight()),
                                  AllPlanes, ZPixmap);
        std::vector<unsigned long> pixels;
        for (int y = 0; image && y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                pixels.push_back(XGetPixel(image, x, y));
            }
        }
        if (image) {
            XDestroyImage(image);
        }
        return pixels;
    }
    // Children of a window of the host's display.
    std::vector<Window> ChildrenOf(Window window)
    {
        Window root = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (XQueryTree(host, window, &root, &up, &children, &count)) {
            found.assign(children, children + count);
            XFree(children);
        }
        return found;
    }
    Lines Heard() { return std::exchange(heard, {}); }
    bool HeardLine(const std::string& line) const
    {
        return std::find(heard.begin(), heard.end(), line) != heard.end();
    }

    static void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto* test = static_cast<Lv2UiTest*>(controller);
        char line[64];
        float value = 0.0f;
        if (size == sizeof value && protocol == 0) {
            std::memcpy(&value, buffer, sizeof value);
        }
        std::snprintf(line, sizeof line, "write %u %.3f (%u, %u)", port, static_cast<double>(value), size, protocol);
        test->heard.push_back(line);
        // As a host does: the port takes the value for the instance's next run.
        if (port < test->instance.controls.size()) {
            test->instance.controls[port] = value;
        }
    }
    static void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
    {
        static_cast<Lv2UiTest*>(handle)->heard.push_back("touch " + std::to_string(port) + (grabbed ? " on" : " off"));
    }
    static int Resize(LV2UI_Feature_Handle handle, int width, int height)
    {
        static_cast<Lv2UiTest*>(handle)->heard.push_back("size " + std::to_string(width) + "x" +
                                                         std::to_string(height));
        return 0;
    }

    VirtualDisplay display;
    Lv2World world;
    Lv2UridMap urids;
    Lv2Instance instance{world, urids};
    Display* host = nullptr;
    Window parent = 0;
    void* module = nullptr;
    std::string bundle;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Resize resize{this, Resize};
    LV2UI_Touch touch{this, Touch};
    Lines heard;
};

TEST_F(Lv2UiTest, OpensInTheHostsWindowAndARealClickMovesItsPort)
{
    if (!ChooserProcess::installed("xdotool")) {
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    }
    ASSERT_NE(Open({}), nullptr);
    ASSERT_NE(idleInterface, nullptr);
    const auto editorWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    EXPECT_EQ(ChildrenOf(parent), std::vector<Window>{editorWindow});
    // The host learns the small window's size.
    EXPECT_EQ(Heard(), Lines{"size 620x468"});
    IdleAWhile();

    // The next-pattern button: pattern 1 becomes 2, the port's number, inside a gesture.
    const CRect next = LayoutFor(0).NextPatternButton;
    Click(static_cast<int>((next.left + next.right) / 2), static_cast<int>((next.top + next.bottom) / 2));
    ASSERT_TRUE(IdleUntil([&] { return HeardLine("touch 5 off"); })) << ::testing::PrintToString(heard);
    EXPECT_EQ(Heard(), (Lines{"touch 5 on", "write 5 2.000 (4, 0)", "touch 5 off"}));
    Engine& engine = instance.GetEngine();
    EXPECT_EQ(Relaxed(engine.GetExternalState()->CurrentPattern), 1);
    // The instance's next run takes the port's value as the pattern the editor already set.
    instance.Run(256);
    EXPECT_EQ(Relaxed(engine.GetExternalState()->CurrentPattern), 1);
    EXPECT_FLOAT_EQ(static_cast<Lv2Face*>(instance.Handle())->LastSeen(PATTERN), 2.0f);

    // "Large" from the "Window Size" menu asks the host for the large window's size.
    const CRect title = kTopMenus[3].Rect;
    const CRect list(title.left, title.bottom, title.left + 60, title.bottom + 40);
    const std::vector<unsigned long> closed = Pixels(list);
    Click(static_cast<int>(title.left + 10), 6);
    ASSERT_TRUE(IdleUntil([&] { return Pixels(list) != closed; })) << "the menu's list did not open";
    Click(static_cast<int>(title.left + 20), static_cast<int>(title.bottom + 3 + 14 + 7));
    ASSERT_TRUE(IdleUntil([&] { return HeardLine("size 780x588"); })) << ::testing::PrintToString(heard);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(host, editorWindow, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 780u);
    EXPECT_EQ(height, 588u);

    // Cleanup takes the editor's window out of the host's.
    Close();
    XSync(host, False);
    EXPECT_TRUE(ChildrenOf(parent).empty());
}

TEST_F(Lv2UiTest, TheDescriptionAsksForTheParentWindowAndTheInstance)
{
    LilvNode* ui = lilv_new_uri(world.world, descriptor->URI);
    LilvNode* required = lilv_new_uri(world.world, LV2_CORE__requiredFeature);
    LilvNode* extension = lilv_new_uri(world.world, LV2_CORE__extensionData);
    const auto uris = [&](LilvNode* predicate) {
        std::vector<std::string> found;
        LilvNodes* nodes = lilv_world_find_nodes(world.world, ui, predicate, nullptr);
        LILV_FOREACH (nodes, i, nodes) {
            found.emplace_back(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
        }
        lilv_nodes_free(nodes);
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(uris(required), (std::vector<std::string>{LV2_INSTANCE_ACCESS_URI, LV2_UI__parent}));
    EXPECT_EQ(uris(extension), std::vector<std::string>{LV2_UI__idleInterface});
    for (LilvNode* node : {ui, required, extension}) {
        lilv_node_free(node);
    }
}

TEST_F(Lv2UiTest, RefusedWithoutTheParentWindowOrTheInstanceAndOpenWithoutTheOptionalFeatures)
{
    struct Case {
        const char* name;
        Offer offer;
        const char* plugin;
        bool opens;
    } cases[] = {
        {"no parent window", {.parent = false}, kUri.c_str(), false},
        {"no instance access", {.instance = false}, kUri.c_str(), false},
        {"another plug-in's instance", {}, "urn:elsewhere:plugin", false},
        {"no resize and no touch", {.resize = false, .touch = false}, kUri.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Open(c.offer, c.plugin) != nullptr, c.opens);
        if (ui) {
            EXPECT_EQ(Idle(), 0);
        }
        Close();
        XSync(host, False);
        EXPECT_TRUE(ChildrenOf(parent).empty());
    }
    // Nothing was asked of a host that offered no resize.
    EXPECT_EQ(Heard(), Lines{});
}

TEST_F(Lv2UiTest, PortEventsTheInstanceHasNotSeenMoveTheEngineAndTheControls)
{
    ASSERT_NE(Open({}), nullptr);
    Engine& engine = instance.GetEngine();
    const ExternalStateData_v2& state = *engine.GetExternalState();
    const CRect slider = LayoutFor(0).InLevelSlider;
    IdleAWhile();
    const std::vector<unsigned long> before = Pixels(slider);
    ASSERT_FALSE(before.empty());

    // Values in the ports' own units: a level, the pattern's number, the shuffle type's choice.
    PortEvent(IN_LEVEL, 0.25f);
    PortEvent(PATTERN, 7.0f);
    PortEvent(SHUFFLE_TYPE, 1.0f);
    EXPECT_FLOAT_EQ(Relaxed(state.InLevel), 0.5f);
    EXPECT_EQ(Relaxed(state.CurrentPattern), 6);
    EXPECT_FLOAT_EQ(engine.getParameter(SHUFFLE_TYPE), 1.0f);
    // The in-level slider is drawn anew at its new place.
    EXPECT_TRUE(IdleUntil([&] { return Pixels(slider) != before; }));

    // The host repeats a value the instance has already taken while a restored state replaced
    // it: the engine keeps what the state gave.
    instance.controls[DRY_WET] = 0.3f;
    instance.Run(64);
    engine.setParameter(DRY_WET, 0.8f);
    PortEvent(DRY_WET, 0.3f);
    EXPECT_FLOAT_EQ(Relaxed(state.DryWet), 0.8f);

    // What is not a control's float changes nothing.
    const float outLevel = engine.getParameter(OUT_LEVEL);
    PortEvent(OUT_LEVEL, 0.1f, sizeof(double));
    PortEvent(OUT_LEVEL, 0.1f, sizeof(float), 1);
    PortEvent(OUT_LEVEL, std::nanf(""));
    PortEvent(lv2ports::kOutputLeft, 0.1f);
    PortEvent(lv2ports::kNumPorts + 3, 0.1f);
    EXPECT_FLOAT_EQ(engine.getParameter(OUT_LEVEL), outLevel);
    EXPECT_EQ(Heard(), Lines{"size 620x468"});
}

TEST_F(Lv2UiTest, APortEventDuringADragOfItsControlLeavesTheDragInCharge)
{
    if (!ChooserProcess::installed("xdotool")) {
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    }
    ASSERT_NE(Open({}), nullptr);
    const CRect mix = LayoutFor(0).MixControl;
    const std::string window = std::to_string(parent);
    const std::string y = std::to_string(static_cast<int>((mix.top + mix.bottom) / 2));
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(mix.left) + 100), y,
                         "mousedown", "1"}));
    ASSERT_TRUE(IdleUntil([&] { return HeardLine("touch 1 on"); })) << ::testing::PrintToString(heard);
    Engine& engine = instance.GetEngine();
    const float dragged = engine.getParameter(DRY_WET);
    PortEvent(DRY_WET, dragged < 0.5f ? 0.9f : 0.1f);
    EXPECT_FLOAT_EQ(engine.getParameter(DRY_WET), dragged);
    ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(mix.left) + 140), y,
                         "mouseup", "1"}));
    ASSERT_TRUE(IdleUntil([&] { return HeardLine("touch 1 off"); })) << ::testing::PrintToString(heard);
    // One grab and one release, however many times the editor brackets the drag.
    const Lines lines = Heard();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "touch 1 on"), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "touch 1 off"), 1);
    // After the drag the host's port events are news again.
    PortEvent(DRY_WET, 0.05f);
    EXPECT_FLOAT_EQ(engine.getParameter(DRY_WET), 0.05f);
}

}  // namespace lv2test
