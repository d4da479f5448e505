// The message box and the about box in a 500 × 400 window.
#include "controls/buttons.h"
#include "controls/labels.h"
#include "editor/about_frame.h"
#include "editor/message_dialog.h"
#include "editor/settings.h"
#include "gui/frame.h"
#include "gui/offscreen/offscreen_window.h"
#include "gui/text_button.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace {
// Stands in for the code that asked a question and keeps each answer in order, so that a test can
// see both the text and the number of answers.
struct Receiver : CBaseObject {
    std::vector<std::string> answers;
    CMessageResult notify(CBaseObject*, IdStringPtr message) override
    {
        answers.emplace_back(message);
        return kMessageNotified;
    }
};
}  // namespace

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrame(CRect(0, 0, 500, 400), nullptr);
        ASSERT_TRUE(frame->open(nullptr, PlatformType::kOffscreen));
        // The driver is bound to a frame that exists only from here on, which is why it is held as
        // an optional.
        input.emplace(*frame);
        // Beneath the overlays: a check box that must never hear a click around them.
        below = new CheckBox(CRect(0, 0, 500, 400), nullptr, 4, "Below", nullptr, 0, false);
        frame->addView(below);
    }
    void TearDown() override
    {
        // The driver refers to the frame, so it has to go first. Releasing the frame then takes
        // the views added to it along.
        input.reset();
        frame->forget();
    }
    void clickOn(const CView* view)
    {
        const CRect r = view->getViewSize();
        input->click(r.left + r.getWidth() / 2, r.top + r.getHeight() / 2);
    }

    CFrame* frame = nullptr;
    CheckBox* below = nullptr;
    std::optional<OffscreenDriver> input;
};

TEST_F(DialogTest, TheMessageBoxIsLaidOutFromTheWindowSize)
{
    auto* dialog = new MessageDialogFrame(frame->getSize(), frame, nullptr);
    frame->addView(dialog);
    // The dialog starts hidden; one of the Show calls brings it up.
    EXPECT_FALSE(dialog->isVisible());
    // The box is 400 × 200 and centred: (500 − 400) / 2 = 50 and (400 − 200) / 2 = 100. The
    // message leaves 40 pixels free above and below, and the buttons, 80 × 30, begin 15 pixels
    // under the box.
    EXPECT_EQ(dialog->Box->getViewSize(), CRect(50, 100, 450, 300));
    EXPECT_EQ(dialog->Message->getViewSize(), CRect(50, 140, 450, 260));
    EXPECT_EQ(dialog->OkButton->getViewSize(), CRect(210, 315, 290, 345));
    EXPECT_EQ(dialog->OkButton->getMouseableArea(), CRect(210, 315, 290, 345));
    // The pair with its gap of 5 is 165 wide, so it starts at (500 − 165) / 2 = 167.5 and the
    // second button 85 further on. The half pixels are kept, not rounded.
    EXPECT_EQ(dialog->YesButton->getViewSize(), CRect(167.5, 315, 247.5, 345));
    EXPECT_EQ(dialog->NoButton->getViewSize(), CRect(252.5, 315, 332.5, 345));
    EXPECT_EQ(dialog->getBackgroundColor(), (CColor{9, 5, 60, 215}));

    // A larger window moves the box and the buttons; the box keeps its size.
    dialog->setViewSize(CRect(0, 0, 780, 588));
    EXPECT_EQ(dialog->Box->getViewSize(), CRect(190, 194, 590, 394));
    EXPECT_EQ(dialog->OkButton->getViewSize(), CRect(350, 409, 430, 439));
}

TEST_F(DialogTest, EachAnswerReachesTheReceiverOnceAndClicksAroundReachNothing)
{
    auto* dialog = new MessageDialogFrame(frame->getSize(), frame, nullptr);
    frame->addView(dialog);
    Receiver receiver;
    dialog->ShowYesNoMessage("Locate it?", &receiver);
    EXPECT_FALSE(dialog->OkButton->isVisible());
    EXPECT_TRUE(dialog->YesButton->isVisible());
    // The points cover the corners around the box, the message itself and the button row beside
    // the buttons. The dialog has to swallow them all.
    for (const CPoint at : {CPoint(10, 10), CPoint(250, 200), CPoint(480, 380), CPoint(100, 330)}) {
        input->click(at.x, at.y);
    }
    EXPECT_FALSE(below->MyGetValue());
    EXPECT_TRUE(receiver.answers.empty());
    clickOn(dialog->NoButton);
    EXPECT_EQ(receiver.answers, (std::vector<std::string>{"kMsgNoButtonClicked"}));
    EXPECT_FALSE(dialog->isVisible());
    // The receiver is forgotten once it has its answer, so a later message can't reach it unless
    // it is passed again.
    EXPECT_EQ(dialog->Receiver, nullptr);

    // A null receiver is allowed: the button just closes the dialog, and the list of answers stays
    // at one.
    dialog->ShowOkMessage("First line\nSecond\nThird", nullptr);
    EXPECT_EQ(dialog->Message->Lines, (std::vector<std::string>{"First line", "Second", "Third"}));
    clickOn(dialog->OkButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(receiver.answers.size(), 1u);

    dialog->ShowYesNoMessage("Again?", &receiver);
    clickOn(dialog->YesButton);
    EXPECT_EQ(receiver.answers.back(), "kMsgYesButtonClicked");
    dialog->ShowOkMessage("Done", &receiver);
    clickOn(dialog->OkButton);
    EXPECT_EQ(receiver.answers.back(), "kMsgOkButtonClicked");
    EXPECT_EQ(receiver.answers.size(), 3u);
    EXPECT_FALSE(ShowQuestionDialog("Locate it?", "Tolvane"));
}

TEST_F(DialogTest, TheAboutBoxIsLaidOutAndItsLinkOpensTheAddress)
{
    auto* about = new AboutFrame(frame->getSize(), frame, nullptr);
    frame->addView(about);
    // Title, credits and link fill the box from top to bottom without gaps, in strips of 40, 120
    // and 40 pixels.
    EXPECT_EQ(about->Box->getViewSize(), CRect(50, 100, 450, 300));
    EXPECT_EQ(about->Title->getViewSize(), CRect(50, 100, 450, 140));
    EXPECT_EQ(about->Credits->getViewSize(), CRect(50, 140, 450, 260));
    EXPECT_EQ(about->Link->getViewSize(), CRect(50, 260, 450, 300));
    EXPECT_EQ(about->Link->getMouseableArea(), CRect(50, 260, 450, 300));
    EXPECT_EQ(about->OkButton->getViewSize(), CRect(210, 315, 290, 345));
    EXPECT_STREQ(about->Title->getText(), "Tolvane VST plug-in v3.0.0");
    EXPECT_STREQ(about->Link->getText(), kProductWebAddress);
    // The title's font is the shared very big one, bold for every user from now on.
    EXPECT_EQ(about->Title->getFont(), kNormalFontVeryBig);
    EXPECT_EQ(kNormalFontVeryBig->getStyle() & kBoldFace, kBoldFace);

    // The platform service opens the address with the desktop's opener: a stand-in on PATH
    // writes down what it was given.
    const std::string bin = std::string(TOLVANE_BINARY_DIR) + "/test-home/fake-opener";
    const std::string log = bin + "/opened.txt";
    // A log from an earlier run is removed, or its address could pass for the one opened now.
    std::system(("mkdir -p '" + bin + "' && rm -f '" + log + "'").c_str());
    // The stream is a temporary and is closed at the end of the statement, so the script is
    // complete before it is made executable and run. It writes one argument to a line, and the
    // first line is what the test reads.
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log << "'\n";
    std::system(("chmod +x '" + bin + "/xdg-open'").c_str());
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The directory goes in front of the old PATH so that the script is found before a real
    // opener. The old value is put back right after the click to keep later tests unaffected.
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    about->setVisible(true);
    input->click(60, 295);  // the far left of the link's strip, away from its text
    setenv("PATH", path.c_str(), 1);
    std::string opened;
    // The script runs as a process of its own, so the log may appear late; the loop waits up to
    // 200 × 10 ms, about two seconds, and leaves as soon as a line is there.
    for (int i = 0; i < 200 && opened.empty(); ++i) {
        usleep(10000);
        std::ifstream file(log);
        std::getline(file, opened);
    }
    EXPECT_EQ(opened, kProductWebAddress);
    // Following the link leaves the box open, and a click beside it is swallowed; the button is
    // what closes it.
    EXPECT_TRUE(about->isVisible());
    input->click(20, 20);
    EXPECT_FALSE(below->MyGetValue());
    clickOn(about->OkButton);
    EXPECT_FALSE(about->isVisible());
}
