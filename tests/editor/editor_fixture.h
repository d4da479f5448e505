// The plug-in instance with its editor opened offscreen, driven through the binary interface as a
// host drives it, with a journal of what the host heard.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "engine/engine.h"
#include "gui/frame.h"
#include "gui/offscreen/offscreen_window.h"
#include "state/relaxed.h"
#include "vst/base_dll.h"

// What the host heard: "automate I V" (V to three decimals), "begin I", "end I", "size WxH".
inline std::vector<std::string>& HostJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

inline intptr_t JournalHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float opt)
{
    char line[64];
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case audioMasterAutomate:
        std::snprintf(line, sizeof line, "automate %d %.3f", index, static_cast<double>(opt));
        break;
    case audioMasterBeginEdit:
        std::snprintf(line, sizeof line, "begin %d", index);
        break;
    case audioMasterEndEdit:
        std::snprintf(line, sizeof line, "end %d", index);
        break;
    case audioMasterSizeWindow:
        std::snprintf(line, sizeof line, "size %dx%d", index, static_cast<int>(value));
        break;
    default:
        return 0;
    }
    HostJournal().push_back(line);
    return 1;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFrame::setDefaultPlatform(PlatformType::kOffscreen);
        HostJournal().clear();
        plugin = static_cast<BaseDLL*>(createEffectInstance(JournalHost));
        effect = plugin->getAeffect();
    }
    void TearDown() override
    {
        input.reset();
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
        CFrame::setDefaultPlatform(PlatformType::kX11Window);
    }

    Editor& editor() const { return *static_cast<Editor*>(plugin->getEditor()); }
    ExternalStateData_v2& state() const { return *plugin->GetEngine().GetExternalState(); }
    intptr_t call(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void open()
    {
        ASSERT_EQ(call(effEditOpen), 1);
        input.emplace(*editor().getFrame());
        idle();
    }
    void close()
    {
        input.reset();
        call(effEditClose);
    }
    void idle() { call(effEditIdle); }
    // The journal since the last call.
    std::vector<std::string> heard()
    {
        std::vector<std::string> lines;
        lines.swap(HostJournal());
        return lines;
    }
    // A click in the middle of a view.
    void clickOn(const CView* view, int32_t buttons = kLButton)
    {
        const CRect r = view->getViewSize();
        input->click(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2, buttons);
    }

    BaseDLL* plugin = nullptr;
    AEffect* effect = nullptr;
    std::optional<OffscreenDriver> input;
};

using Lines = std::vector<std::string>;
