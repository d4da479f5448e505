/*
 * Acts as the host: it sends effect opcodes to a test editor and checks the frame, the calls back
 * to the host and the typed text. The editor draws offscreen, which needs the default platform to
 * be set before the frame is opened.
 */
#include "gui/offscreen/offscreen_window.h"
#include "test_editor.h"

#include <gtest/gtest.h>

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFrame::setDefaultPlatform(PlatformType::kOffscreen);
        hostJournal().clear();
    }
    // The default platform is static, so it is put back for tests that run later in the same
    // process.
    void TearDown() override { CFrame::setDefaultPlatform(PlatformType::kX11Window); }

    // Any non-null window: offscreen frames draw into memory.
    void* window() { return &effect; }

    TestEffect effect;
};

TEST_F(EditorTest, HostOpcodesOpenIdleAndCloseTheFrame)
{
    ERect* rect = nullptr;
    ASSERT_EQ(effect.call(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, 300);
    EXPECT_EQ(rect->bottom, 200);
    // Several rounds show that the editor can be opened again after a close, with a frame that
    // paints anew.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(effect.call(effEditOpen, 0, 0, window()), 1);
        CFrame* frame = effect.testEditor()->getFrame();
        ASSERT_NE(frame, nullptr);
        effect.call(effEditIdle);
        auto* image = static_cast<OffscreenWindow*>(frame->getPlatformWindow());
        EXPECT_EQ(image->pixel(150, 150), (CColor{0, 0, 255, 255}));
        effect.call(effEditClose);
        EXPECT_EQ(effect.testEditor()->getFrame(), nullptr);
    }
}

TEST_F(EditorTest, GesturesReachTheHostWithTheControlsTag)
{
    effect.call(effEditOpen, 0, 0, window());
    OffscreenDriver input(*effect.testEditor()->getFrame());
    input.click(20, 20);
    EXPECT_EQ(hostJournal(), (std::vector<std::string>{"begin 5", "end 5"}));
    EXPECT_TRUE(effect.testEditor()->sizeWindow(780, 588));
    EXPECT_EQ(hostJournal().back(), "size 780x588");
    effect.call(effEditClose);
}

TEST_F(EditorTest, HostKeyOpcodesTypeIntoTheFocusedField)
{
    effect.call(effEditOpen, 0, 0, window());
    TestEditor* editor = effect.testEditor();
    OffscreenDriver input(*editor->getFrame());
    // No field has the focus yet, so the key is reported as unused and stays with the host.
    EXPECT_EQ(effect.call(effEditKeyDown, 'x'), 0);
    input.click(50, 70);
    ASSERT_TRUE(editor->field->isEditing());
    EXPECT_EQ(effect.call(effEditKeyDown, '!'), 1);
    EXPECT_EQ(effect.call(effEditKeyDown, 0, VKEY_RETURN), 1);
    // The field opened with its text selected, so the key replaced it.
    EXPECT_STREQ(editor->field->getText(), "!");
    effect.call(effEditClose);
}
