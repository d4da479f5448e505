// Standard MIDI Files from outside: timing through tempo maps and frame-based divisions, and
// damaged files refused with a reason, never read past their end.
#include <gtest/gtest.h>

#include "host/midi_file.h"
#include "host/program_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes File(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks)
{
    Bytes file{'M',
               'T',
               'h',
               'd',
               0,
               0,
               0,
               6,
               0,
               static_cast<unsigned char>(format),
               0,
               static_cast<unsigned char>(tracks.size()),
               static_cast<unsigned char>(division >> 8),
               static_cast<unsigned char>(division)};
    for (const Bytes& events : tracks) {
        file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, static_cast<unsigned char>(events.size() >> 8),
                                 static_cast<unsigned char>(events.size())});
        file.insert(file.end(), events.begin(), events.end());
    }
    return file;
}

// Two tracks at 96 ticks per quarter: tempo 60 BPM from the start, 120 BPM from tick 96; a
// control at tick 48 (0.5 s), a pitch bend and a program change with running status at tick 192
// (1 s + 0.5 s), and an unknown chunk between the tracks.
Bytes TempoMapFile()
{
    Bytes file = File(
        1, 96,
        {{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00}});
    file.insert(file.end(), {'X', 'y', 'z', 'w', 0, 0, 0, 2, 0xAA, 0xBB});
    const Bytes second = File(
        1, 96,
        {{0x30, 0xB3, 0x01, 0x40, 0x81, 0x10, 0xE3, 0x00, 0x40, 0x00, 0xC3, 0x05, 0x00, 0x06, 0x00, 0xFF, 0x2F, 0x00}});
    file.insert(file.end(), second.begin() + 14, second.end());
    file[11] = 2;
    return file;
}

}  // namespace

TEST(RenderMidiFile, TempoMapPlacesEachMessageAtItsSample)
{
    std::vector<TimedMidiMessage> messages;
    std::string error;
    ASSERT_TRUE(ParseMidiFile(TempoMapFile(), 48000, messages, error)) << error;
    ASSERT_EQ(messages.size(), 4u);
    const struct {
        long long frame;
        uint8_t status, first, second;
    } expected[] = {
        {24000, 0xB3, 0x01, 0x40}, {72000, 0xE3, 0x00, 0x40}, {72000, 0xC3, 0x05, 0}, {72000, 0xC3, 0x06, 0}};
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(messages[i].frame, expected[i].frame) << i;
        EXPECT_EQ(messages[i].bytes[0], expected[i].status) << i;
        EXPECT_EQ(messages[i].bytes[1], expected[i].first) << i;
        EXPECT_EQ(messages[i].bytes[2], expected[i].second) << i;
    }
}

TEST(RenderMidiFile, FrameDivisionCountsTicksPerSecond)
{
    // 25 frames per second of 40 ticks: 1000 ticks a second; tick 250 is a quarter second.
    const Bytes file = File(0, 0xE728, {{0x81, 0x7A, 0xB0, 0x07, 0x10, 0x00, 0xFF, 0x2F, 0x00}});
    std::vector<TimedMidiMessage> messages;
    std::string error;
    ASSERT_TRUE(ParseMidiFile(file, 44100, messages, error)) << error;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].frame, 11025);
}

TEST(RenderMidiFile, DamagedFilesAreRefusedWithAReason)
{
    const struct {
        const char* what;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"format 2", File(2, 96, {{0x00, 0xFF, 0x2F, 0x00}}), "type 2"},
        {"no division", File(0, 0, {{0x00, 0xFF, 0x2F, 0x00}}), "time division"},
        {"number of five bytes", File(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0xB0, 0x07, 0x10}}), "inside an event"},
        {"data without status", File(0, 96, {{0x00, 0x07, 0x10}}), "without a status"},
        {"system message", File(0, 96, {{0x00, 0xF8}}), "system message"},
        {"meta past the track", File(0, 96, {{0x00, 0xFF, 0x01, 0x7F, 0x41}}), "meta event"},
        {"sysex past the track", File(0, 96, {{0x00, 0xF0, 0x7F, 0x01}}), "system-exclusive"},
        {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, "not a Standard MIDI File"},
    };
    for (const auto& c : cases) {
        std::vector<TimedMidiMessage> messages;
        std::string error;
        EXPECT_FALSE(ParseMidiFile(c.file, 44100, messages, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(RenderMidiFile, EveryCutOfAFileIsRefused)
{
    const Bytes whole = TempoMapFile();
    for (size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        std::vector<TimedMidiMessage> messages;
        std::string error;
        EXPECT_FALSE(ParseMidiFile(cut, 44100, messages, error)) << size << " bytes";
    }
}

TEST(RenderProgramFile, EveryCutOfAProgramFileIsRefused)
{
    ProgramFile program;
    program.pluginId = 0x546c766e;
    program.parameterCount = 50;
    program.name = "Groove";
    program.chunk.assign(100, 7);
    std::string error;
    const Bytes whole = ProgramFileImage(program);
    ASSERT_EQ(whole.size(), 160u);
    ProgramFile read;
    ASSERT_TRUE(ParseProgramFile(whole, read, error)) << error;
    EXPECT_EQ(read.name, "Groove");
    EXPECT_EQ(read.chunk, program.chunk);
    EXPECT_EQ(read.parameterCount, 50);
    for (size_t size = 0; size < whole.size(); ++size) {
        EXPECT_FALSE(ParseProgramFile(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)), read, error))
            << size << " bytes";
    }
}
