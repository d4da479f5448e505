// The render host's factory patterns: found by index, file name or stored name, the first in
// index order, read whole; a missing or damaged file gives the line that names what is wrong.
#include <cstring>
#include <fstream>

#include "host/factory_patterns.h"
#include "tests/host/render_test_harness.h"

using namespace render_test;

namespace {

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the
// bytes are written out before anything reads the file.
void Put(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A resources folder where pattern 0 ("Snappy.fxp") stores the name "Think", pattern 9
// ("Think.fxp") stores "Nine", pattern 3 is cut short and every other file is missing.
class FactoryPatterns : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FactoryPatternsPresent()) {
            GTEST_SKIP() << "needs the factory pattern files";
        }
        folder = Scratch("resources");
        // Files left by an earlier run could fill places that the tests expect to be missing.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // This stored name equals the file name of pattern 9 without its extension, so the key
        // think has two candidates and the index order must decide.
        snappy = Named(FileBytes(kResources + "/Snappy.fxp"), "Think");
        Put(folder + "/Snappy.fxp", snappy);
        Put(folder + "/Think.fxp", Named(FileBytes(kResources + "/Think.fxp"), "Nine"));
        const auto growly = FileBytes(kResources + "/Growly.fxp");
        // 5000 bytes hold the whole 60-byte header, name included, but only part of the state
        // behind it.
        Put(folder + "/Growly.fxp", std::vector<unsigned char>(growly.begin(), growly.begin() + 5000));
    }

    // The name field takes bytes 28 to 55. It is cleared first so that a shorter name leaves no
    // tail of the old one, and name must fit in its 28 bytes. The vector is passed by value, so
    // the caller's bytes stay as they were.
    static std::vector<unsigned char> Named(std::vector<unsigned char> bytes, const char* name)
    {
        std::memset(bytes.data() + 28, 0, 28);
        std::memcpy(bytes.data() + 28, name, std::strlen(name));
        return bytes;
    }

    std::string folder;
    std::vector<unsigned char> snappy;
};

}  // namespace

TEST_F(FactoryPatterns, KeysFindTheFirstMatchInIndexOrderWithItsWholeState)
{
    const struct {
        const char* key;
        // Case is ignored, and think stops at pattern 0's stored name before it reaches pattern 9.
        // With its extension the key fits only a file name, so Think.fxp gives 9.
        int index;
    } cases[] = {{"0", 0}, {"think", 0}, {"SNAPPY.fxp", 0}, {"Think.fxp", 9}, {"nine", 9}, {"9", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<FactoryPattern> pattern = FindFactoryPattern(folder, c.key);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->index, c.index);
        ASSERT_TRUE(pattern->present);
        EXPECT_EQ(pattern->name, c.index == 0 ? "Think" : "Nine");
        ASSERT_EQ(pattern->chunk.size(), 100000u);
        if (c.index == 0) {
            // The state follows the 60-byte header: 60 + 100000 makes the full 100060 bytes.
            EXPECT_TRUE(std::equal(pattern->chunk.begin(), pattern->chunk.end(), snappy.begin() + 60));
        }
    }
    // Indexes run from 0 to 15, so 16 is just past the end, and 0x1 is not read as the number 1.
    for (const char* key : {"16", "-1", "Nonesuch", "", "0x1"}) {
        EXPECT_FALSE(FindFactoryPattern(folder, key)) << key;
    }
}

TEST_F(FactoryPatterns, AMissingOrCutFileIsFoundButNotPresentAndSaysWhy)
{
    const struct {
        const char* key;
        const char* why;
    } cases[] = {{"3", "Growly.fxp: it is cut short (5000 of 100060 bytes)"},
                 {"growly", "Growly.fxp: it is cut short (5000 of 100060 bytes)"},
                 {"4", "Sweet.fxp: no such file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<FactoryPattern> pattern = FindFactoryPattern(folder, c.key);
        // A pattern with an unreadable file is still a match, unlike an unknown key, which gives
        // no result at all. The match carries what the message needs to name the file.
        ASSERT_TRUE(pattern);
        EXPECT_FALSE(pattern->present);
        EXPECT_TRUE(pattern->chunk.empty());
        EXPECT_EQ(WhyFactoryPatternIsMissing(*pattern, folder),
                  "cannot read factory pattern " + folder + "/" + c.why);
    }
}

TEST_F(FactoryPatterns, TheListHoldsEveryFileWithItsNameAndNoState)
{
    const std::vector<FactoryPattern> list = ListFactoryPatterns(folder);
    ASSERT_EQ(list.size(), 16u);
    for (const FactoryPattern& pattern : list) {
        SCOPED_TRACE(pattern.index);
        // The pointer difference is the element's place in the list, so a missing or cut file must
        // keep its slot and only lose its name.
        EXPECT_EQ(pattern.index, &pattern - list.data());
        EXPECT_EQ(pattern.present, pattern.index == 0 || pattern.index == 9);
        EXPECT_EQ(pattern.name, pattern.index == 0 ? "Think" : pattern.index == 9 ? "Nine" : "");
        EXPECT_TRUE(pattern.chunk.empty());
    }
    EXPECT_EQ(list[15].fileName, "Gliss Bliss.fxp");
}
