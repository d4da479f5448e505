/*
 * Checks that saving a file either replaces the target completely or leaves the earlier content
 * untouched, with no temporary file behind. Most tests go through SaveFileAtomically, which takes
 * a path and a writer function and answers with a SaveResult. The last one uses AtomicFile step by
 * step: writing prepares the content, and only Replace makes it visible at the target. Folder
 * listings after a save show whether something was left over.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/full_disk.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The text is captured by value because the returned function outlives the temporary strings
// passed in. The writer reports failure when fwrite takes fewer bytes than asked; short texts may
// sit in the stream's buffer, so a full disk may only show once the file is flushed.
std::function<bool(FILE*)> Writing(const std::string& text)
{
    return [text](FILE* file) { return std::fwrite(text.data(), 1, text.size(), file) == text.size(); };
}

class AtomicSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::string(TOLVANE_BINARY_DIR) + "/test-home/atomic/" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        // Leftovers are cleared here and not after the test, so the files of the last run stay
        // available for inspection.
        fs::remove_all(folder);
        fs::create_directories(folder);
        target = folder + "/song.tvs";
        std::ofstream(target, std::ios::binary) << "previous content";
    }
    std::string folder;
    std::string target;
};

}  // namespace

TEST_F(AtomicSave, ReplacesTheTargetWholeKeepingItsPermissions)
{
    chmod(target.c_str(), 0640);
    EXPECT_EQ(SaveFileAtomically(target, Writing("new content")), SaveResult::Saved);
    EXPECT_EQ(Read(target), "new content");
    struct stat info {};
    stat(target.c_str(), &info);
    // The mask drops the file type and keeps the permission bits, which must be those set on the
    // old file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A new file gets what any other program's new file would get.
    const std::string fresh = folder + "/fresh.tvs";
    // Created the ordinary way for comparison, so the check holds under whatever umask the tests
    // run with.
    const std::string plain = folder + "/plain";
    std::ofstream(plain) << "";
    EXPECT_EQ(SaveFileAtomically(fresh, Writing("x")), SaveResult::Saved);
    struct stat freshInfo {};
    struct stat plainInfo {};
    stat(fresh.c_str(), &freshInfo);
    stat(plain.c_str(), &plainInfo);
    EXPECT_EQ(freshInfo.st_mode, plainInfo.st_mode);
    EXPECT_EQ(full_disk::NamesIn(folder), (std::set<std::string>{"song.tvs", "fresh.tvs", "plain"}));
}

TEST_F(AtomicSave, ALinkStaysALinkAndTheFileItNamesIsReplaced)
{
    const std::string link = folder + "/link.tvs";
    // The link's text is relative and is resolved from the link's own folder, not from the working
    // directory.
    fs::create_symlink("song.tvs", link);
    EXPECT_EQ(SaveFileAtomically(link, Writing("through the link")), SaveResult::Saved);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(target), "through the link");
}

TEST_F(AtomicSave, FailuresLeaveThePreviousFileAndNothingElse)
{
    const struct {
        const char* name;
        std::string path;
        std::function<bool(FILE*)> write;
        SaveResult result;
    } cases[] = {
        {"the writer gives up half-way", target,
         [](FILE* file) {
             // Leaves partial output behind before reporting failure, so the target would hold
             // "half" if it were written directly.
             std::fputs("half", file);
             return false;
         },
         SaveResult::CannotWrite},
        {"no folder", folder + "/none/song.tvs", Writing("x"), SaveResult::CannotCreate},
        {"a folder in the way", folder, Writing("x"), SaveResult::CannotCreate},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveFileAtomically(c.path, c.write), c.result) << c.name;
        EXPECT_EQ(Read(target), "previous content") << c.name;
        EXPECT_EQ(full_disk::NamesIn(folder), std::set<std::string>{"song.tvs"}) << c.name;
    }
}

TEST(AtomicSaveDisk, AFullDiskKeepsThePreviousFileByteForByte)
{
    full_disk::FullDisk disk(std::string(TOLVANE_BINARY_DIR) + "/test-home/atomic/full");
    const std::string path = disk.Folder() + "/map.tvm";
    std::ofstream(path, std::ios::binary) << "previous map";
    SaveResult result = SaveResult::Saved;
    // 100000 bytes are far more than the earlier content. The result starts as Saved, so a save
    // that never ran could not pass for a failed one.
    disk.Full([&] { result = SaveFileAtomically(path, Writing(std::string(100000, 'n'))); });
    EXPECT_EQ(result, SaveResult::CannotWrite) << (disk.Mounted() ? "tmpfs" : "file-size limit");
    EXPECT_EQ(Read(path), "previous map");
    EXPECT_EQ(disk.Names(), std::set<std::string>{"map.tvm"});
}

// A device cannot be saved by renaming a new file over it, as that would replace the device node
// with a regular file; the character-file checks guard against this. On Linux /dev/full can be
// opened but fails writes for lack of space, while /dev/null accepts them.
TEST(AtomicSaveDisk, ADeviceIsWrittenInPlaceAndItsFailureReported)
{
    EXPECT_EQ(SaveFileAtomically("/dev/full", Writing("x")), SaveResult::CannotWrite);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(SaveFileAtomically("/dev/null", Writing("x")), SaveResult::Saved);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(AtomicSave, InStepsNoTargetChangesUntilItsReplace)
{
    const std::string second = folder + "/second.fxp";
    {
        AtomicFile first;
        AtomicFile other;
        ASSERT_EQ(first.Write(target, Writing("first")), SaveResult::Saved);
        ASSERT_EQ(other.Write(second, Writing("second")), SaveResult::Saved);
        EXPECT_EQ(Read(target), "previous content");
        EXPECT_FALSE(fs::exists(second));
        EXPECT_TRUE(first.Replace());
        EXPECT_EQ(Read(target), "first");
    }
    // Both files were written, but only the first was replaced. Leaving the block destroys the
    // other one, which must take its unfinished file with it.
    EXPECT_FALSE(fs::exists(second)) << "a file that was never replaced goes with its owner";
    EXPECT_EQ(full_disk::NamesIn(folder), std::set<std::string>{"song.tvs"});

    // Descriptor writers (audio libraries) share the same steps.
    AtomicFile described;
    // With a descriptor the caller does the writing, so the single Write becomes Create, the
    // caller's own writes, then Finish; Replace still comes last.
    ASSERT_EQ(described.Create(second), SaveResult::Saved);
    ASSERT_EQ(write(described.Descriptor(), "fd", 2), 2);
    EXPECT_EQ(described.Finish(), SaveResult::Saved);
    EXPECT_TRUE(described.Replace());
    EXPECT_EQ(Read(second), "fd");
}
