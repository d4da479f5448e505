/*
 * Reads a VST program file and yields the state chunk behind its header, or a message saying why
 * it could not. ReadLegacyPatch opens and closes the file and traces a failure; in between,
 * ReadPatch checks the header and reads the chunk. Two chunk sizes pass, that of the legacy state
 * and that of the current one, so the length tells the caller which layout it got.
 */
#include "presets/patch_import.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "state/legacy_state.h"
#include "platform/trace.h"
#include "state/program_file_format.h"

namespace {

constexpr const char* kCannotOpen = "Can't find the specified file";
constexpr const char* kNotAPatch = "This is not a valid VST patch file";
constexpr const char* kNotOurs = "This is not an Tolvane patch file";

// The header's integers are big-endian.
int32_t BigEndianAt(const uint8_t* bytes, size_t offset)
{
    const uint8_t* b = bytes + offset;
    // The bytes 00 00 16 80 give 0x1680, which is 5760.
    return static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                                (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]));
}

// Checks in the order that decides which message a file failing several checks shows. A file
// that ends before its header or its declared chunk is complete counts as no valid patch file.
const char* ReadPatch(FILE* file, std::vector<uint8_t>& chunk)
{
    uint8_t header[fxp::kHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        return kNotAPatch;
    }
    if (BigEndianAt(header, 0) != fxp::kChunkMagic || BigEndianAt(header, 8) != fxp::kOpaqueProgramMagic) {
        return kNotAPatch;
    }
    if (BigEndianAt(header, 16) != FourCharCode("Tlvn")) {
        return kNotOurs;
    }
    const int32_t chunkSize = BigEndianAt(header, fxp::kChunkSizeOffset);
    // A negative size becomes a huge size_t and matches neither constant, so the resize below gets
    // one of the two known sizes.
    if (static_cast<size_t>(chunkSize) != kLegacyStateSize && static_cast<size_t>(chunkSize) != kStateSize) {
        return kNotOurs;
    }
    // A short read leaves the chunk resized and partly filled, so its content counts only when
    // null is returned.
    chunk.resize(static_cast<size_t>(chunkSize));
    if (std::fread(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
        return kNotAPatch;
    }
    return nullptr;
}

}  // namespace

const char* ReadLegacyPatch(const char* path, std::vector<uint8_t>& chunk)
{
    TraceScope scope("importLegacyPatch");
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        DoTrace("importLegacyPatch() %s", kCannotOpen);
        return kCannotOpen;
    }
    const char* failure = ReadPatch(file, chunk);
    std::fclose(file);
    if (failure) {
        DoTrace("importLegacyPatch() %s", failure);
        return failure;
    }
    return nullptr;
}
