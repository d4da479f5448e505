/*
 * Reads a PCM WAV file into float channels and swaps them into the slot the audio thread plays.
 * Load walks the file once from front to back: it checks the header fields in order, searches for
 * the data tag, allocates the channels and has ReadFrames convert the samples. The slot is
 * untouched until then, so a failure can simply return. Reading and allocation come before the
 * guard is taken and freeing after it is released, which keeps the hold down to a few assignments.
 */
#include "engine/wav.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/dsp_util.h"
#include "engine/state_guard.h"

// A const at namespace scope is local to its file unless declared extern first, so these
// definitions need the header included above to be visible elsewhere.
const char* const kWavInvalidFile = "oo la la!\nInvalid .WAV File!";
const char* const kWavCompressed = "oo la la!\nCan't load compressed .WAV Files!";
const char* const kWavBadChannels = "oo la la!\n.WAV file has an invalid number of channels!";
const char* const kWavBadBits = "oo la la!\n.WAV file has an invalid number of bits!";
const char* const kWavNoDataTag = "oo la la!\nCan't find data segment tag!";

namespace {

// Counted in bytes from just after the bit depth field, so it bounds the rest of the format chunk
// and whatever stands before the data together.
constexpr int kDataTagSearchLimit = 10240;

// Sequential little-endian reads from a file it owns; every read says whether the bytes were there.
class ByteReader {
public:
    // A null path leaves the file null just as a failed open does; the reads do not test for that,
    // so IsOpen must be asked first.
    explicit ByteReader(const char* path) : file(path ? std::fopen(path, "rb") : nullptr) {}
    ~ByteReader()
    {
        if (file) {
            std::fclose(file);
        }
    }
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    bool IsOpen() const { return file != nullptr; }
    size_t Read(void* bytes, size_t count) { return std::fread(bytes, 1, count, file); }
    // Reads the bytes instead of seeking, because a seek past the end of a file can succeed while
    // a short read shows at once that bytes are missing.
    bool Skip(size_t count)
    {
        unsigned char ignored[16];
        while (count > 0) {
            const size_t part = count < sizeof ignored ? count : sizeof ignored;
            if (Read(ignored, part) != part) {
                return false;
            }
            count -= part;
        }
        return true;
    }
    bool Tag(const char* expected)
    {
        char tag[4];
        return Read(tag, 4) == 4 && std::memcmp(tag, expected, 4) == 0;
    }
    bool U16(uint32_t& value)
    {
        unsigned char b[2];
        if (Read(b, 2) != 2) {
            return false;
        }
        // Putting the value together from bytes makes it independent of the machine's byte order:
        // 0x10 0x00 gives 16.
        value = b[0] | (uint32_t{b[1]} << 8);
        return true;
    }
    bool U32(uint32_t& value)
    {
        unsigned char b[4];
        if (Read(b, 4) != 4) {
            return false;
        }
        value = b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
        return true;
    }
    // The byte read, or -1 at the end of the file.
    int Byte() { return std::fgetc(file); }

private:
    FILE* file;
};

// Byte-wise search as older files expect it: a mismatch restarts the match at the next byte.
bool FindDataTag(ByteReader& reader)
{
    static const char tag[] = "data";
    int matched = 0;
    for (int i = 0; i < kDataTagSearchLimit; ++i) {
        const int byte = reader.Byte();
        if (byte < 0) {
            return false;
        }
        matched = byte == tag[matched] ? matched + 1 : 0;
        if (matched == 4) {
            return true;
        }
    }
    return false;
}

float Limit(float value)
{
    return MYMAX(-1.0f, MYMIN(1.0f, value));
}

// Converts the frames the file holds; frames past its end stay silent.
void ReadFrames(ByteReader& reader, float* const* data, int channels, int bits, int32_t frames)
{
    const int frameBytes = channels * bits / 8;
    unsigned char buffer[4096];
    const int32_t framesPerRead = static_cast<int32_t>(sizeof buffer) / frameBytes;
    int32_t frame = 0;
    while (frame < frames) {
        const int32_t wanted = MYMIN(framesPerRead, frames - frame);
        // The division drops a frame cut off by the end of the file: with 4 stereo 16-bit frames
        // wanted and 14 bytes read, 3 frames count and 2 bytes are left unused.
        const int32_t got = static_cast<int32_t>(reader.Read(buffer, static_cast<size_t>(wanted * frameBytes)) /
                                                 static_cast<size_t>(frameBytes));
        const unsigned char* byte = buffer;
        for (int32_t f = 0; f < got; ++f, ++frame) {
            for (int c = 0; c < channels; ++c) {
                if (bits == 8) {
                    // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and
                    // 255 gives about 0.992.
                    data[c][frame] = Limit(static_cast<float>(byte[0]) / 128.0f - 1.0f);
                    byte += 1;
                } else {
                    const int16_t value = static_cast<int16_t>(byte[0] | (byte[1] << 8));
                    data[c][frame] = Limit(static_cast<float>(value) / 32768.0f);
                    byte += 2;
                }
            }
        }
        if (got < wanted) {
            break;
        }
    }
    for (int c = 0; c < channels; ++c) {
        std::memset(data[c] + frame, 0, sizeof(float) * static_cast<size_t>(frames - frame));
    }
}

bool Fail(const char** failure, const char* text)
{
    if (failure) {
        *failure = text;
    }
    return false;
}

}  // namespace

Wav::Wav() : Loaded(false), NumChannels(0), NumFrames(0), Data{nullptr, nullptr} {}

Wav::~Wav()
{
    delete[] Data[0];
    delete[] Data[1];
}

bool Wav::Load(const char* path, const char** failure)
{
    ByteReader reader(path);
    if (!reader.IsOpen()) {
        return Fail(failure, nullptr);
    }
    uint32_t formatSize, format, channels, bits;
    if (!reader.Tag("RIFF") || !reader.Skip(4) || !reader.Tag("WAVE") || !reader.Tag("fmt ") ||
        !reader.U32(formatSize)) {
        return Fail(failure, kWavInvalidFile);
    }
    if (!reader.U16(format)) {
        return Fail(failure, kWavInvalidFile);
    }
    if (format != 1) {
        return Fail(failure, kWavCompressed);
    }
    if (!reader.U16(channels)) {
        return Fail(failure, kWavInvalidFile);
    }
    if (channels != 1 && channels != 2) {
        return Fail(failure, kWavBadChannels);
    }
    // Sample rate, byte rate and block alignment are passed over, so the file's rate does not
    // affect the load.
    if (!reader.Skip(4 + 6) || !reader.U16(bits)) {
        return Fail(failure, kWavInvalidFile);
    }
    if (bits != 8 && bits != 16) {
        return Fail(failure, kWavBadBits);
    }
    // The format chunk's stated size is not used to find the data; the search crosses extra format
    // bytes and other chunks on its way.
    if (!FindDataTag(reader)) {
        return Fail(failure, kWavNoDataTag);
    }
    uint32_t dataSize;
    if (!reader.U32(dataSize)) {
        return Fail(failure, kWavInvalidFile);
    }
    // Widened to 64 bits because the bit count overflows 32 bits from 512 MiB on. 1000 bytes of
    // 16-bit stereo give 8000 / 32 = 250 frames.
    const uint64_t fileFrames = uint64_t{dataSize} * 8 / (channels * bits);
    const int32_t frames = static_cast<int32_t>(fileFrames < kMaxWavFrames ? fileFrames : kMaxWavFrames);

    float* fresh[2] = {nullptr, nullptr};
    for (uint32_t c = 0; c < channels; ++c) {
        fresh[c] = new (std::nothrow) float[static_cast<size_t>(frames)];
        if (!fresh[c]) {
            delete[] fresh[0];
            return Fail(failure, kWavInvalidFile);
        }
    }
    ReadFrames(reader, fresh, static_cast<int>(channels), static_cast<int>(bits), frames);

    // The buffers replaced are taken inside the hold that replaces them, so that each is freed
    // by the one load that took it out.
    float* old[2];
    {
        if (guard) {
            guard->Lock();
        }
        old[0] = Data[0];
        old[1] = Data[1];
        // For a mono file fresh[1] is null, so a second channel left from a stereo sample is taken
        // out too.
        Data[0] = fresh[0];
        Data[1] = fresh[1];
        NumChannels = static_cast<int32_t>(channels);
        NumFrames = frames;
        Loaded = true;
        if (guard) {
            guard->Unlock();
        }
    }
    delete[] old[0];
    delete[] old[1];
    return true;
}
