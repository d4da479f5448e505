#include "presets/patch_import.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/base_dll.h"
#include "engine/legacy_state.h"
#include "engine/trace.h"
#include "vst/aeffect.h"

namespace {

constexpr const char* kCannotOpen = "Can't find the specified file";
constexpr const char* kNotAPatch = "This is not a valid VST patch file";
constexpr const char* kNotOurs = "This is not an Tolvane patch file";

// The header's integers are big-endian.
int32_t BigEndianAt(const uint8_t* bytes, size_t offset)
{
    const uint8_t* b = bytes + offset;
    return static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                                (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]));
}

// Checks in the order that decides which message a file failing several checks shows. A file
// that ends before its header or its declared chunk is complete counts as no valid patch file.
const char* ReadPatch(FILE* file, std::unique_ptr<uint8_t[]>& chunk, int32_t& chunkSize)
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
    chunkSize = BigEndianAt(header, fxp::kChunkSizeOffset);
    if (static_cast<size_t>(chunkSize) != kLegacyStateSize && static_cast<size_t>(chunkSize) != kStateSize) {
        return kNotOurs;
    }
    chunk = std::make_unique<uint8_t[]>(static_cast<size_t>(chunkSize));
    if (std::fread(chunk.get(), 1, static_cast<size_t>(chunkSize), file) != static_cast<size_t>(chunkSize)) {
        return kNotAPatch;
    }
    return nullptr;
}

}  // namespace

const char* ImportLegacyPatch(BaseDLL& plugin, const char* path)
{
    TraceScope scope("importLegacyPatch");
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        DoTrace("importLegacyPatch() %s", kCannotOpen);
        return kCannotOpen;
    }
    std::unique_ptr<uint8_t[]> chunk;
    int32_t chunkSize = 0;
    const char* failure = ReadPatch(file, chunk, chunkSize);
    std::fclose(file);
    if (failure) {
        DoTrace("importLegacyPatch() %s", failure);
        return failure;
    }
    plugin.setChunk(chunk.get(), chunkSize, false);
    return nullptr;
}
