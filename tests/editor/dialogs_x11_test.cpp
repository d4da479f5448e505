// The file dialogs and the map editor in a real window under a virtual X server: the desktop's
// chooser (zenity) answered by typing, and a map made by real clicks, heard in a render.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "controls/menus.h"
#include "editor/layout.h"
#include "editor/midi_mapping_frame.h"
#include "gui/menu_popup.h"
#include "gui/text_button.h"
#include "editor_x11_fixture.h"
#include "tests/engine/persistence_fixture.h"

namespace {
// Runs a program and waits for it (at most a minute); its output, or nothing when it failed.
std::optional<std::string> RunProgram(const std::vector<std::string>& argv)
{
    ChooserProcess program;
    if (!program.start(argv)) {
        return std::nullopt;
    }
    for (int i = 0; i < 6000 && !program.poll(); ++i) {
        usleep(10000);
    }
    if (program.running() || program.exitStatus() != 0) {
        return std::nullopt;
    }
    return program.output();
}

Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The samples of a float WAV file from second 1 on (both channels, interleaved).
std::vector<float> SamplesFromSecondOne(const Bytes& file)
{
    static constexpr char kData[] = {'d', 'a', 't', 'a'};
    const auto data = std::search(file.begin(), file.end(), std::begin(kData), std::end(kData));
    const size_t start = static_cast<size_t>(data - file.begin()) + 8 + 44100 * 2 * sizeof(float);
    if (data == file.end() || start > file.size()) {
        return {};
    }
    std::vector<float> samples((file.size() - start) / sizeof(float));
    std::memcpy(samples.data(), file.data() + start, samples.size() * sizeof(float));
    return samples;
}
}  // namespace

class DialogsX11Test : public EditorX11Test {
protected:
    void SetUp() override
    {
        EditorX11Test::SetUp();
        if (!host) {
            return;
        }
        folder = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "dialogs-x11" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    MenuPopup* openList() const { return dynamic_cast<MenuPopup*>(editor().getFrame()->getOverlay()); }
    // A real click in the middle of a frame rectangle.
    void clickAt(const CRect& r) { click(static_cast<int>(r.left + r.getWidth() / 2), static_cast<int>(r.top + r.getHeight() / 2)); }
    void clickView(const CView* view)
    {
        CPoint corner(view->getViewSize().left, view->getViewSize().top);
        view->getParentView()->localToFrame(corner);
        clickAt(CRect(corner.x, corner.y, corner.x + view->getViewSize().getWidth(),
                      corner.y + view->getViewSize().getHeight()));
    }
    // Clicks the view, waits for its list and clicks entry in it.
    void choose(const CView* view, int entry)
    {
        clickView(view);
        ASSERT_TRUE(idleUntil([&] { return openList() != nullptr; }));
        clickAt(openList()->entryRect(entry));
        ASSERT_TRUE(idleUntil([&] { return openList() == nullptr; }));
    }

    std::filesystem::path folder;
};

TEST_F(DialogsX11Test, TheSaveDialogIsAWindowAnsweredByTypingAPath)
{
    if (!ChooserProcess::installed("zenity")) {
        GTEST_SKIP() << "zenity is not installed (Debian package zenity)";
    }
    openInParent();
    SetRelaxed(state().SelectedSound, 1);
    CRect soundTitle = kTopMenus[1].Rect;
    clickAt(soundTitle);
    ASSERT_TRUE(idleUntil([&] { return openList() != nullptr; }));
    clickAt(openList()->entryRect(3));  // "Save sound parameters"

    // The chooser starts as a process of its own: found by its title among the display's windows.
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        idle();
        if (auto found = RunProgram({"xdotool", "search", "--name", "SAVE SOUND PARAMETERS"})) {
            window = found->substr(0, found->find('\n'));
        }
        usleep(100000);
    }
    ASSERT_FALSE(window.empty()) << "no chooser window appeared";
    const std::filesystem::path target = folder / "typed.tvs";
    ASSERT_TRUE(Xdotool({"windowfocus", "--sync", window}));
    ASSERT_TRUE(Xdotool({"key", "--clearmodifiers", "ctrl+a"}));
    ASSERT_TRUE(Xdotool({"type", "--delay", "10", target.string()}));
    // The first Return may only take the chooser's completion of the typed name.
    for (int i = 0; i < 4 && !std::filesystem::exists(target); ++i) {
        Xdotool({"windowfocus", "--sync", window});
        Xdotool({"key", "Return"});
        idleUntil([&] { return std::filesystem::exists(target); });
    }
    ASSERT_TRUE(std::filesystem::exists(target));
    const auto* sound = reinterpret_cast<const uint8_t*>(&state().Sounds[1]);
    EXPECT_EQ(FileBytes(target), Bytes(sound, sound + sizeof(SoundData_v2)));
    close();
}

TEST_F(DialogsX11Test, AMapMadeByRealClicksDrivesItsParameterInARender)
{
    openInParent();
    CRect midiTitle = kTopMenus[2].Rect;
    clickAt(midiTitle);
    ASSERT_TRUE(idleUntil([&] { return openList() != nullptr; }));
    clickAt(openList()->entryRect(0));  // "Edit Midi Automation Map"
    MidiMappingFrame* panel = editor().MidiMapFrame;
    ASSERT_TRUE(idleUntil([&] { return panel->isVisible(); }));
    choose(panel->ChannelMenu, 1);                   // MIDI channel 1
    choose(panel->SoundFrames[0]->Menus[0], 2 + 7);  // SOUND 1 "volume": "7 Vol"
    clickView(panel->OkButton);
    ASSERT_TRUE(idleUntil([&] { return !panel->isVisible(); }));
    EXPECT_EQ(state().MIDIMap.Channel, 0);
    EXPECT_EQ(state().MIDIMap.SoundControl[0][0], 8);

    // The state as the host saves it, and a MIDI file that turns controller 7 to 0 in the second
    // block (a block that compiles a new map drops its events).
    void* chunk = nullptr;
    const int32_t size = plugin->GetEngine().getChunk(&chunk, false);
    const std::string program = (folder / "mapped.fxp").string();
    WriteFile(program, ProgramFile(Bytes(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size)));
    const std::string midi = (folder / "volume.mid").string();
    WriteFile(midi, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 8,
                     0x03, 0xB0, 7, 0, 0x00, 0xFF, 0x2F, 0x00});
    const auto render = [&](const char* name, std::vector<std::string> options) {
        std::vector<std::string> argv{TOLVANE_RENDER_PROGRAM, "--plugin", std::string(TOLVANE_BUNDLE_DIR) + "/Tolvane.so",
                                      "--state", program, "--seconds", "2", "--quiet"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back((folder / name).string());
        EXPECT_TRUE(RunProgram(argv).has_value()) << name;
        return FileBytes(folder / name);
    };
    // From the controller on, the render is the one with sound 1 silenced from the start.
    const std::vector<float> driven = SamplesFromSecondOne(render("driven.wav", {"--midi", midi}));
    const std::vector<float> silenced = SamplesFromSecondOne(render("silenced.wav", {"--set", "Snd1 Level=0"}));
    const std::vector<float> untouched = SamplesFromSecondOne(render("untouched.wav", {}));
    ASSERT_EQ(driven.size(), 44100u * 2);
    EXPECT_EQ(driven, silenced);
    EXPECT_NE(driven, untouched);
    close();
}
