/*
 * Checks how a MIDI map is saved to and loaded from its 208-byte file. Tests save a map and
 * inspect the raw bytes, or build an image by hand, write it and load it, so the layout is checked
 * apart from the code that reads and writes it. Failed loads must leave the map as it was,
 * out-of-range numbers must load as unassigned, and a failed save must keep the earlier file. Each
 * test works in its own folder, made before it and deleted after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "midi/midi_map_file.h"
#include "tests/support/full_disk.h"

namespace {

namespace fs = std::filesystem;

class MidiMapFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::path(::testing::TempDir()) /
                 ("tolvane-map-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, so that a test expecting a missing file
        // does not find one.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Path(const char* name) const { return (folder / name).string(); }

    // Gives an empty vector when the file cannot be opened, so callers check the size before they
    // index into the result.
    static std::vector<unsigned char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Stores the value low byte first whatever the machine's own byte order: 128 becomes 80 00 00
    // 00 in hex. Going through uint32_t keeps the shifts well defined for negative values, and -1
    // becomes four FF bytes. The caller must have sized the vector to hold offset + 4 bytes.
    static void PutInt(std::vector<unsigned char>& bytes, size_t offset, int32_t value)
    {
        const auto u = static_cast<uint32_t>(value);
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<unsigned char>(u >> (8 * i));
        }
    }
    static int32_t GetInt(const std::vector<unsigned char>& bytes, size_t offset)
    {
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) {
            u |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
        }
        return static_cast<int32_t>(u);
    }
    // Leaves Changed out, since loading sets it whatever the saved map held. Comparing member by
    // member also keeps padding bytes out of the result.
    static bool SameEntries(const ExternalMIDIMap_v2& a, const ExternalMIDIMap_v2& b)
    {
        return a.Channel == b.Channel && std::memcmp(a.GlobalControl, b.GlobalControl, sizeof a.GlobalControl) == 0 &&
               std::memcmp(a.SoundControl, b.SoundControl, sizeof a.SoundControl) == 0;
    }

    // Uses both ends of the valid range, 0 and 128, and the first and last sound entries, so a
    // shifted or shortened table would show. Entries not set here keep the default -1.
    static ExternalMIDIMap_v2 SampleMap()
    {
        ExternalMIDIMap_v2 map;
        map.Channel = 9;
        map.GlobalControl[0] = 0;
        map.GlobalControl[5] = 128;
        map.SoundControl[0][0] = 8;
        map.SoundControl[3][10] = 75;
        map.SoundControl[2][6] = 1;
        return map;
    }

    fs::path folder;
};

TEST_F(MidiMapFile, SavedImageIsTheLittleEndianRecordWithZeroPadding)
{
    ExternalMIDIMap_v2 map = SampleMap();
    map.MarkChanged();
    ASSERT_TRUE(SaveMidiMapFile(map, Path("a.tvm").c_str()));
    const auto bytes = Read(Path("a.tvm"));
    // The flag and its padding take 4 bytes, the channel 4, the six globals 24 and the sounds 4
    // rows of 11 * 4 = 44 bytes: 4 + 4 + 24 + 176 = 208.
    ASSERT_EQ(bytes.size(), 208u);
    EXPECT_EQ(bytes[0], 1);
    // The three padding bytes combine to 0 only if each of them is 0.
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(GetInt(bytes, 4), 9);
    EXPECT_EQ(GetInt(bytes, 8 + 4 * 0), 0);
    EXPECT_EQ(GetInt(bytes, 8 + 4 * 5), 128);
    EXPECT_EQ(GetInt(bytes, 8 + 4 * 1), -1);
    EXPECT_EQ(GetInt(bytes, 32 + 44 * 0 + 4 * 0), 8);
    // The last entry of the record: 32 + 132 + 40 = 204, so it fills bytes 204 to 207.
    EXPECT_EQ(GetInt(bytes, 32 + 44 * 3 + 4 * 10), 75);
    EXPECT_EQ(GetInt(bytes, 32 + 44 * 2 + 4 * 6), 1);

    map.Changed = false;
    ASSERT_TRUE(SaveMidiMapFile(map, Path("a.tvm").c_str()));  // truncates and rewrites
    const auto again = Read(Path("a.tvm"));
    ASSERT_EQ(again.size(), 208u);
    EXPECT_EQ(again[0], 0);
}

TEST_F(MidiMapFile, LoadingASavedMapGivesItBackMarkedChanged)
{
    const ExternalMIDIMap_v2 saved = SampleMap();
    ASSERT_TRUE(SaveMidiMapFile(saved, Path("round.tvm").c_str()));
    ExternalMIDIMap_v2 loaded;
    ASSERT_TRUE(LoadMidiMapFile(loaded, Path("round.tvm").c_str()));
    EXPECT_TRUE(SameEntries(loaded, saved));
    // The saved map was never marked changed, so the mark comes from the load itself; it tells the
    // plugin that the map needs compiling.
    EXPECT_TRUE(loaded.IsChanged());
}

TEST_F(MidiMapFile, LengthDecidesWhetherTheFileLoads)
{
    ASSERT_TRUE(SaveMidiMapFile(SampleMap(), Path("full.tvm").c_str()));
    const auto image = Read(Path("full.tvm"));

    auto shortImage = image;
    // One byte short of the record is already too short.
    shortImage.resize(207);
    Write(Path("short.tvm"), shortImage);
    Write(Path("empty.tvm"), {});
    auto longImage = image;
    // Extra bytes after the record are ignored; the filler 0xEE would spoil the entries if it were
    // read into them.
    longImage.resize(300, 0xEE);
    Write(Path("long.tvm"), longImage);

    const ExternalMIDIMap_v2 untouched;
    for (const char* name : {"short.tvm", "empty.tvm", "missing.tvm"}) {
        ExternalMIDIMap_v2 map;
        EXPECT_FALSE(LoadMidiMapFile(map, Path(name).c_str())) << name;
        EXPECT_TRUE(SameEntries(map, untouched)) << name;
        EXPECT_FALSE(map.IsChanged()) << name;
    }
    ExternalMIDIMap_v2 map;
    EXPECT_FALSE(LoadMidiMapFile(map, folder.string().c_str()));  // a folder reads nothing
    EXPECT_FALSE(map.IsChanged());

    ASSERT_TRUE(LoadMidiMapFile(map, Path("long.tvm").c_str()));
    EXPECT_TRUE(SameEntries(map, SampleMap()));
}

TEST_F(MidiMapFile, HostileNumbersLoadAsUnassigned)
{
    std::vector<unsigned char> bytes(208, 0);
    bytes[0] = 0xA5;  // not a valid bool: must never be read as one
    // The first channel past the valid range of 0 to 15.
    PutInt(bytes, 4, 16);
    const int32_t globals[] = {-1, -2, 129, 128, 0, INT32_MIN};
    for (int i = 0; i < 6; ++i) {
        PutInt(bytes, 8 + 4 * i, globals[i]);
    }
    for (int k = 0; k < 4; ++k) {
        for (int f = 0; f < 11; ++f) {
            // The values differ from entry to entry but all lie far above 128, the highest control
            // value.
            PutInt(bytes, 32 + 44 * k + 4 * f, INT32_MAX - f);
        }
    }
    // One valid entry among the bad ones, at byte 84, shows that entries are judged singly and a
    // bad neighbour does not void the row.
    PutInt(bytes, 32 + 44 * 1 + 4 * 2, 64);
    Write(Path("hostile.tvm"), bytes);

    ExternalMIDIMap_v2 map;
    ASSERT_TRUE(LoadMidiMapFile(map, Path("hostile.tvm").c_str()));
    EXPECT_EQ(map.Channel, -1);
    const int32_t expected[] = {-1, -1, -1, 128, 0, -1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(map.GlobalControl[i], expected[i]) << i;
    }
    for (int k = 0; k < 4; ++k) {
        for (int f = 0; f < 11; ++f) {
            EXPECT_EQ(map.SoundControl[k][f], k == 1 && f == 2 ? 64 : -1);
        }
    }
    EXPECT_TRUE(map.IsChanged());

    // The file is rewritten and loaded into the same map each time, so the channel must be
    // replaced on every load; -5 has to come out as -1.
    for (int32_t channel : {-1, -5, 15, 0}) {
        PutInt(bytes, 4, channel);
        Write(Path("hostile.tvm"), bytes);
        ASSERT_TRUE(LoadMidiMapFile(map, Path("hostile.tvm").c_str()));
        EXPECT_EQ(map.Channel, channel < 0 ? -1 : channel);
    }
}

TEST_F(MidiMapFile, SavingOntoAFullDiskFailsAndKeepsThePreviousFile)
{
    full_disk::FullDisk disk(folder.string() + "/disk");
    const std::string path = disk.Folder() + "/live.tvm";
    ExternalMIDIMap_v2 previous = SampleMap();
    ASSERT_TRUE(SaveMidiMapFile(previous, path.c_str()));
    const auto before = Read(path);
    ExternalMIDIMap_v2 changed = SampleMap();
    changed.Channel = 3;
    // Starts as true so that the test fails if the save never runs or does not report its failure.
    bool saved = true;
    disk.Full([&] { saved = SaveMidiMapFile(changed, path.c_str()); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read(path), before);
    // Only the map itself may remain: a temporary file left after the failed save would appear in
    // this set.
    EXPECT_EQ(disk.Names(), std::set<std::string>{"live.tvm"});
}

TEST_F(MidiMapFile, SavingWhereNoFileCanBeMadeFails)
{
    // The parent folders do not exist and saving does not create them. In the next line the path
    // names the folder itself, which cannot be replaced by a file.
    EXPECT_FALSE(SaveMidiMapFile(SampleMap(), Path("no/such/folder/map.tvm").c_str()));
    EXPECT_FALSE(SaveMidiMapFile(SampleMap(), folder.string().c_str()));
}

}  // namespace
