// An offscreen frame with injected input, and recorders for what listeners and the editor hear.
#pragma once

#include "gui/bitmap.h"
#include "gui/draw_context.h"
#include "gui/control.h"
#include "gui/frame.h"
#include "gui/offscreen/offscreen_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// Stands in for the editor that a frame reports gestures to, keeping them as text such as "begin
// 7".
struct RecordingEditor : VSTGUIEditorInterface {
    std::vector<std::string> events;
    void beginEdit(int32_t index) override { events.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { events.push_back("end " + std::to_string(index)); }
};

struct RecordingListener : IControlListener {
    std::vector<std::string> events;
    void valueChanged(CControl* control) override
    {
        events.push_back("changed " + std::to_string(control->getTag()));
    }
    void controlBeginEdit(CControl* control) override { events.push_back("begin " + std::to_string(control->getTag())); }
    void controlEndEdit(CControl* control) override { events.push_back("end " + std::to_string(control->getTag())); }
    int count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events) {
            // The comparison yields 0 or 1, so the sum is the number of equal entries.
            n += e == event;
        }
        return n;
    }
};

class FrameTest : public ::testing::Test {
protected:
    explicit FrameTest(CCoord width = 200, CCoord height = 200) : width(width), height(height) {}

    void SetUp() override
    {
        toolkit::init(std::string(TOLVANE_BUNDLE_DIR) + "/resources");
        frame = new CFrame(CRect(0, 0, width, height), &editor);
        // Without an open frame the driver would have nothing to work on, so a failure here ends
        // the set-up before it is made.
        ASSERT_TRUE(frame->open(nullptr, PlatformType::kOffscreen));
        input.emplace(*frame);
    }

    void TearDown() override
    {
        // The driver is tied to the frame and must be gone before the frame's reference is
        // released.
        input.reset();
        frame->forget();
    }

    // Adds a view to the frame and draws everything.
    template <class View>
    View* add(View* view)
    {
        frame->addView(view);
        frame->idle();
        return view;
    }

    CColor pixel(int x, int y) const { return input->pixel(x, y); }

    CCoord width;
    CCoord height;
    RecordingEditor editor;
    CFrame* frame = nullptr;
    // Optional because the driver needs an existing frame, which is created only in SetUp().
    std::optional<OffscreenDriver> input;
};

// Lets failed comparisons print a colour. The casts make the components appear as numbers, since
// byte-sized ones would be printed as characters.
inline std::ostream& operator<<(std::ostream& out, const CColor& c)
{
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
