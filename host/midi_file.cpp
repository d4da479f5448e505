/*
 * Turns the bytes of a Standard MIDI File into channel messages stamped with sample frames.
 * ParseMidiFile walks the chunks and has ReadTrack decode each track into messages and tempo
 * changes at absolute ticks. Both lists are then merged by tick, because a tempo change in one
 * track governs the others as well. A last pass converts ticks to seconds and then to frames, and
 * ReadMidiFile adds the file reading and puts the path into parse errors.
 */
#include "host/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/input_file.h"

namespace {

constexpr double kDefaultMicrosecondsPerQuarter = 500000.0;  // 120 beats per minute

// The tick counts from the start of the track. Bytes a short message does not use stay 0.
struct TickedMessage {
    uint32_t tick;
    uint8_t bytes[3];
};

struct TempoChange {
    uint32_t tick;
    double microsecondsPerQuarter;
};

// Reads one track's bytes; every read is checked against the end of the track.
class TrackReader {
public:
    // Holds pointers only, so the file's bytes must outlive the reader.
    TrackReader(const unsigned char* begin, const unsigned char* end) : at(begin), end(end) {}

    bool AtEnd() const { return at >= end; }
    bool Byte(uint8_t& value)
    {
        if (at >= end) {
            return false;
        }
        value = *at++;
        return true;
    }
    bool Number(uint32_t& value)  // variable-length quantity, at most four bytes
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t byte;
            if (!Byte(byte)) {
                return false;
            }
            // Each byte adds seven bits and its top bit says that another follows: 0x81 0x48 gives
            // 1 * 128 + 72 = 200. A fourth byte that still asks for more makes the read fail.
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) {
                return true;
            }
        }
        return false;
    }
    bool Skip(uint32_t count, const unsigned char** skipped = nullptr)
    {
        // Compares with the bytes left instead of advancing first, so a huge count cannot carry
        // the pointer past the end.
        if (count > static_cast<size_t>(end - at)) {
            return false;
        }
        if (skipped) {
            *skipped = at;
        }
        at += count;
        return true;
    }

private:
    const unsigned char* at;
    const unsigned char* end;
};

uint32_t BigEndian(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Frames per second (29 stands for 29.97) times ticks per frame.
double SmpteTicksPerSecond(uint32_t division)
{
    // The high byte is a negative frame rate in two's complement. For 0xE728 it is 0xE7, or -25,
    // which with 0x28 gives 25 * 40 = 1000 ticks per second.
    const int framesPerSecond = -static_cast<int8_t>(division >> 8);
    return (framesPerSecond == 29 ? 29.97 : framesPerSecond) * (division & 0xFF);
}

int DataBytes(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Takes the reader by value and appends to both lists. Running status and tick are local, so each
// track starts afresh. A track without an end marker is accepted if it stops between events.
bool ReadTrack(TrackReader track, std::vector<TickedMessage>& messages, std::vector<TempoChange>& tempos,
               std::string& error)
{
    uint32_t tick = 0;
    uint8_t runningStatus = 0;
    while (!track.AtEnd()) {
        uint32_t delta;
        uint8_t first;
        if (!track.Number(delta) || !track.Byte(first)) {
            error = "a track ends inside an event";
            return false;
        }
        // Deltas of meta and system-exclusive events count too; leaving them out would shift the
        // messages after them.
        tick += delta;
        if (first == 0xFF) {
            uint8_t type;
            uint32_t length;
            const unsigned char* data = nullptr;
            if (!track.Byte(type) || !track.Number(length) || !track.Skip(length, &data)) {
                error = "a meta event runs past its track";
                return false;
            }
            // A tempo of zero is ignored and the previous one stays. The bytes 07 A1 20 give
            // 500000 microseconds per quarter.
            if (type == 0x51 && length == 3 && BigEndian(data, 3) > 0) {
                tempos.push_back({tick, static_cast<double>(BigEndian(data, 3))});
            }
            if (type == 0x2F) {
                return true;
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            uint32_t length;
            if (!track.Number(length) || !track.Skip(length)) {
                error = "a system-exclusive event runs past its track";
                return false;
            }
            // System-exclusive data cancels running status, so the next channel message must bring
            // its own status byte.
            runningStatus = 0;
            continue;
        }
        TickedMessage message{tick, {0, 0, 0}};
        int dataIndex = 1;
        if (first & 0x80) {
            if (first >= 0xF0) {
                error = "a system message where a channel message belongs";
                return false;
            }
            runningStatus = first;
        } else if (runningStatus) {
            message.bytes[1] = first;  // running status: this byte is already data
            dataIndex = 2;
        } else {
            error = "a data byte without a status";
            return false;
        }
        message.bytes[0] = runningStatus;
        // Reads the data bytes still missing. After 90 3C 40, an event starting with 3E keeps
        // status 90, has 3E as its first data byte and reads one more. A program change under
        // running status is already complete, so the loop does not run.
        for (; dataIndex <= DataBytes(runningStatus); ++dataIndex) {
            if (!track.Byte(message.bytes[dataIndex])) {
                error = "a track ends inside an event";
                return false;
            }
        }
        messages.push_back(message);
    }
    return true;
}

}  // namespace

// out is cleared only after the last check, so a failed parse leaves it as it was.
bool ParseMidiFile(const std::vector<unsigned char>& bytes, double sampleRate, std::vector<TimedMidiMessage>& out,
                   std::string& error)
{
    if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0 || BigEndian(&bytes[4], 4) < 6) {
        error = "not a Standard MIDI File";
        return false;
    }
    const uint32_t format = BigEndian(&bytes[8], 2);
    const uint32_t trackCount = BigEndian(&bytes[10], 2);
    const uint32_t division = BigEndian(&bytes[12], 2);
    if (format > 1) {
        error = "a type " + std::to_string(format) + " MIDI file; only types 0 and 1 are played";
        return false;
    }
    if (division == 0) {
        error = "the MIDI file gives no time division";
        return false;
    }
    std::vector<TickedMessage> messages;
    std::vector<TempoChange> tempos;
    // Uses the header's stated length, which may exceed the usual 6 bytes, to find the first
    // track.
    size_t at = 8 + BigEndian(&bytes[4], 4);
    for (uint32_t found = 0; found < trackCount;) {
        // The first test must come first: with at beyond the end, the unsigned subtraction would
        // wrap to a huge number.
        if (at > bytes.size() || bytes.size() - at < 8) {
            error = "the MIDI file holds fewer tracks than its header says";
            return false;
        }
        const uint32_t length = BigEndian(&bytes[at + 4], 4);
        if (length > bytes.size() - at - 8) {
            error = "a track runs past the end of the MIDI file";
            return false;
        }
        if (std::memcmp(&bytes[at], "MTrk", 4) == 0) {
            TrackReader track(&bytes[at + 8], &bytes[at + 8] + length);
            std::vector<TickedMessage> trackMessages;
            if (!ReadTrack(track, trackMessages, tempos, error)) {
                return false;
            }
            messages.insert(messages.end(), trackMessages.begin(), trackMessages.end());
            // Only track chunks count towards the header's number, so other chunks in between do
            // not use it up.
            ++found;
        }
        at += 8 + length;  // chunks of other kinds are skipped, as the format asks
    }
    // Stable, so messages on the same tick keep their order, such as a note-off before the next
    // note-on.
    std::stable_sort(messages.begin(), messages.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.tick < b.tick; });

    // Seconds of a tick: frames-per-second timing, or quarter notes through the tempo map.
    const bool smpte = division & 0x8000;
    const double ticksPerSecond = smpte ? SmpteTicksPerSecond(division) : 0.0;
    // The sign bit makes the frame rate at least 1 here, so this catches zero ticks per frame.
    if (smpte && ticksPerSecond <= 0.0) {
        error = "the MIDI file gives no time division";
        return false;
    }
    size_t nextTempo = 0;
    uint32_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
    out.clear();
    for (const TickedMessage& message : messages) {
        double seconds;
        if (smpte) {
            seconds = message.tick / ticksPerSecond;
        } else {
            for (; nextTempo < tempos.size() && tempos[nextTempo].tick <= message.tick; ++nextTempo) {
                // Closes the segment at its old tempo, so it must run before the tick and tempo
                // are updated. With division 480, 500000 up to tick 960 and 250000 after it, tick
                // 1440 falls at 1.0 + 0.25 = 1.25 seconds, frame 60000 at 48000 Hz.
                segmentSeconds += (tempos[nextTempo].tick - segmentTick) * microsecondsPerQuarter * 1e-6 / division;
                segmentTick = tempos[nextTempo].tick;
                microsecondsPerQuarter = tempos[nextTempo].microsecondsPerQuarter;
            }
            seconds = segmentSeconds + (message.tick - segmentTick) * microsecondsPerQuarter * 1e-6 / division;
        }
        // Rounded once from absolute time, so errors do not add up from message to message and the
        // tick order is kept.
        TimedMidiMessage timed{std::llround(seconds * sampleRate), {}};
        std::memcpy(timed.bytes, message.bytes, sizeof timed.bytes);
        out.push_back(timed);
    }
    return true;
}

bool ReadMidiFile(const std::string& path, double sampleRate, std::vector<TimedMidiMessage>& messages,
                  std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!ReadInputFile(path, "cannot read MIDI file", bytes, error)) {
        return false;
    }
    if (!ParseMidiFile(bytes, sampleRate, messages, error)) {
        error = "bad MIDI file " + path + ": " + error;
        return false;
    }
    return true;
}
