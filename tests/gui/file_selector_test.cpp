/*
 * Runs file selectors against a test function, an empty PATH directory or small scripts in place
 * of the chooser, and checks what the receiver is told and when. A selector answers from the
 * frame's idle, not from run(), so the tests idle before they look at the receiver. By then the
 * helper has released the selector and its own hold on the receiver, which makes the reference
 * counts part of what is tested. The last tests use the chooser process directly.
 */
#include "gui/file_selector.h"
#include "gui/notice_view.h"
#include "gui_fixture.h"
#include "platform/chooser_process.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {
// A delegate that remembers what the selector told it; reference counted like the editor's.
class Receiver : public CBaseObject {
public:
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        // The sender may be any object, so the cast is checked before its file list is read.
        auto* selector = dynamic_cast<CNewFileSelector*>(sender);
        if (message == CNewFileSelector::kSelectEndMessage && selector) {
            ++ends;
            // The list is replaced each time, while the counter keeps growing, so a second
            // notification would still be noticed.
            files.clear();
            for (int32_t i = 0; i < selector->getNumSelectedFiles(); ++i) {
                files.push_back(selector->getSelectedFile(i));
            }
            return kMessageNotified;
        }
        return kMessageUnknown;
    }
    int ends = 0;
    std::vector<std::string> files;
};

// PATH for the test's lifetime.
class PathOverride {
public:
    // The old value is copied into a string, because the pointer from getenv() may not survive the
    // following setenv().
    explicit PathOverride(const std::string& path) : saved(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", saved.c_str(), 1); }

private:
    std::string saved;
};
}

class FileSelectorTest : public FrameTest {
protected:
    void TearDown() override
    {
        // The chooser is static and its function may refer to a test's locals, so it must not
        // outlast the test.
        CNewFileSelector::setTestChooser(nullptr);
        FrameTest::TearDown();
    }

    // Runs a selector like the editor does: it releases both right after run.
    Receiver* runSelector(CNewFileSelector::Style style)
    {
        auto* receiver = new Receiver;
        // A second reference for the test: the one from new is released below, and the caller must
        // call forget() on the returned receiver.
        receiver->remember();
        CNewFileSelector* selector = CNewFileSelector::create(frame, style);
        selector->setTitle("Load Sound");
        const CFileExtension extension("Tolvane sound", "tvs");
        selector->addFileExtension(extension);
        selector->setDefaultExtension(extension);
        selector->run(receiver);
        // The answer is still to come at this point, so from here on the selector and the receiver
        // stay alive only through references taken during run().
        selector->forget();
        receiver->forget();
        return receiver;
    }

    // Waits, idling, until the chooser has answered.
    void idleUntil(Receiver* receiver)
    {
        // Gives up after 500 rounds of 2 ms, about a second, so a chooser that never answers fails
        // the caller's checks instead of hanging the test.
        for (int i = 0; i < 500 && receiver->ends == 0; ++i) {
            frame->idle();
            usleep(2000);
        }
    }
};

TEST_F(FileSelectorTest, SeamAnswersOnTheNextIdleAndKeepsBothAliveUntilThen)
{
    FileChooserRequest asked;
    CNewFileSelector::setTestChooser([&asked](const FileChooserRequest& request) {
        asked = request;
        return std::vector<std::string>{"/tmp/kick.tvs"};
    });
    Receiver* receiver = runSelector(CNewFileSelector::kSelectFile);
    EXPECT_EQ(receiver->ends, 0);
    EXPECT_EQ(asked.title, "Load Sound");
    EXPECT_FALSE(asked.save);
    ASSERT_EQ(asked.extensions.size(), 1u);
    EXPECT_EQ(asked.extensions[0].extension, "tvs");
    frame->idle();
    EXPECT_EQ(receiver->ends, 1);
    EXPECT_EQ(receiver->files, (std::vector<std::string>{"/tmp/kick.tvs"}));
    // A further idle must not report the same answer again.
    frame->idle();
    EXPECT_EQ(receiver->ends, 1);
    receiver->forget();
}

TEST_F(FileSelectorTest, SavedNamesGetTheDefaultExtensionAndCancelsSelectNothing)
{
    CNewFileSelector::setTestChooser([](const FileChooserRequest&) { return std::vector<std::string>{"/tmp/snare"}; });
    Receiver* saved = runSelector(CNewFileSelector::kSelectSaveFile);
    frame->idle();
    // The chosen name has no extension, so "/tmp/snare" gets the default "tvs" appended.
    EXPECT_EQ(saved->files, (std::vector<std::string>{"/tmp/snare.tvs"}));
    saved->forget();

    CNewFileSelector::setTestChooser([](const FileChooserRequest&) { return std::vector<std::string>{}; });
    Receiver* cancelled = runSelector(CNewFileSelector::kSelectFile);
    frame->idle();
    // A cancel still notifies the receiver, once and with an empty list, so that it can tell the
    // end from a chooser still open.
    EXPECT_EQ(cancelled->ends, 1);
    EXPECT_TRUE(cancelled->files.empty());
    cancelled->forget();
}

TEST_F(FileSelectorTest, WithoutAChooserTheUserIsToldInTheWindow)
{
    // No program can be found in this directory, so the selector has to show its notice in the
    // frame.
    PathOverride path("/nonexistent");
    Receiver* receiver = runSelector(CNewFileSelector::kSelectFile);
    auto* notice = dynamic_cast<NoticeView*>(frame->getOverlay());
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->getText().find("zenity"), std::string::npos);
    frame->idle();
    EXPECT_EQ(receiver->ends, 1);
    EXPECT_TRUE(receiver->files.empty());
    input->click(100, 100);
    EXPECT_EQ(frame->getOverlay(), nullptr);
    receiver->forget();
}

TEST_F(FileSelectorTest, RealChooserProcessIsReadWithoutBlocking)
{
    // A stand-in chooser that answers like the desktop's one after a short pause.
    const std::filesystem::path bin = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "fake-chooser";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "zenity");
        // The script pauses, appends its arguments to a file beside itself, one per line, and then
        // prints the path that counts as the user's choice.
        script << "#!/bin/sh\nsleep 0.1\nfor a in \"$@\"; do echo \"$a\" >> \"$0.args\"; done\necho /tmp/hat.tvs\n";
    }
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    // The script only appends, so arguments from an earlier run would otherwise satisfy the checks
    // below.
    std::filesystem::remove(bin / "zenity.args");
    // The script's directory comes first so that it wins over an installed zenity; the others are
    // needed for sleep.
    PathOverride path(bin.string() + ":/usr/bin:/bin");

    Receiver* receiver = runSelector(CNewFileSelector::kSelectFile);
    frame->idle();
    // The script is still in its pause, so an idle that waited for it would already have delivered
    // an answer.
    EXPECT_EQ(receiver->ends, 0);
    idleUntil(receiver);
    EXPECT_EQ(receiver->files, (std::vector<std::string>{"/tmp/hat.tvs"}));
    std::ifstream args(bin / "zenity.args");
    std::string all((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("--title=Load Sound"), std::string::npos);
    EXPECT_NE(all.find("--file-filter=Tolvane sound | *.tvs"), std::string::npos);
    receiver->forget();
}

TEST_F(FileSelectorTest, ClosingTheWindowWhileAChooserRunsEndsItUntold)
{
    const std::filesystem::path bin = std::filesystem::path(TOLVANE_BINARY_DIR) / "test-home" / "slow-chooser";
    std::filesystem::create_directories(bin);
    {
        std::ofstream script(bin / "zenity");
        // With exec the shell becomes the sleep, so ending the started process leaves no child
        // behind.
        script << "#!/bin/sh\nexec sleep 30\n";
    }
    std::filesystem::permissions(bin / "zenity", std::filesystem::perms::owner_all);
    PathOverride path(bin.string() + ":/usr/bin:/bin");
    Receiver* receiver = runSelector(CNewFileSelector::kSelectFile);
    frame->idle();
    // The input driver was made from this frame and has to go before it.
    input.reset();
    frame->forget();
    // A small replacement, so that the fixture's teardown again finds a frame and a driver to
    // release.
    frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    input.emplace(*frame);
    EXPECT_EQ(receiver->ends, 0);
    // Just the test's reference is left, so the closed window has let go of its selector and
    // thereby of the receiver.
    EXPECT_EQ(receiver->getNbReference(), 1);
    receiver->forget();
}

TEST(ChooserProcess, EndsAndReapsAChooserStillRunning)
{
    pid_t pid = 0;
    {
        ChooserProcess process;
        ASSERT_TRUE(process.start({"sleep", "30"}));
        EXPECT_FALSE(process.poll());
        // Copied out because the process object is destroyed at the end of this block, and its
        // destructor is what the test is about.
        pid = process.pid();
    }
    // Signal 0 merely asks whether the process exists. A killed child that nobody waited for would
    // still be found, so ESRCH proves that it was reaped as well.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ChooserProcess, CollectsOutputAndExitStatus)
{
    ChooserProcess process;
    ASSERT_TRUE(process.start({"/bin/sh", "-c", "printf 'a\\nb\\n'; exit 3"}));
    // Polls for about a second at most. The output and the exit status are read once poll() has
    // reported the end.
    for (int i = 0; i < 1000 && !process.poll(); ++i) {
        usleep(1000);
    }
    EXPECT_EQ(process.output(), "a\nb\n");
    EXPECT_EQ(process.exitStatus(), 3);
    EXPECT_FALSE(ChooserProcess::installed("no-such-chooser-here"));
}
