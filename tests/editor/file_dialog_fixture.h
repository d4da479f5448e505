// The editor opened offscreen with the desktop's chooser replaced by the toolkit's test seam:
// every request is recorded and answered with the paths the test gives (none for a cancel).
#pragma once

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/message_dialog.h"
#include "editor_fixture.h"
#include "gui/file_selector.h"
#include "controls/menus.h"
#include "gui/option_menu.h"

class FileDialogTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        CNewFileSelector::setTestChooser([this](const FileChooserRequest& request) {
            requests.push_back(request);
            if (answers.empty()) {
                return std::vector<std::string>{};
            }
            std::vector<std::string> answer = answers.front();
            answers.pop_front();
            return answer;
        });
        folder = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "dialogs" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        CNewFileSelector::setTestChooser(nullptr);
        EditorTest::TearDown();
    }
    std::string Path(const char* name) const { return (folder / name).string(); }
    // Chooses entry of a menu as the list would, then lets the chooser answer on the next idle.
    void choose(COptionMenu* menu, int entry)
    {
        menu->setCurrent(entry);
        editor().valueChanged(menu);
        idle();
    }
    MessageDialogFrame& dialog() const { return *editor().MessageDialog; }
    std::vector<uint8_t> stateBytes() const
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&state());
        return {bytes, bytes + sizeof(ExternalStateData_v2)};
    }
    static std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::vector<FileChooserRequest> requests;
    std::deque<std::vector<std::string>> answers;
    std::filesystem::path folder;
};
