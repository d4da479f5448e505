/*
 * Translates between .fxp bytes and a ProgramFile. Both forms share the same big-endian header up
 * to the program name; after it the chunk form has a size and the chunk, and the list form has its
 * float values directly. ParseProgramFile checks each length against the bytes at hand before
 * reading, and ProgramFileImage builds the layout in the same order. WriteProgramFile passes that
 * image to an AtomicFile, whose Replace is left to the caller.
 */
#include "host/program_file.h"

#include <cstdio>
#include <cstring>

#include "state/program_file_format.h"

namespace {

// Does no bounds check, so the caller must make sure of four bytes at offset. Each byte is widened
// before shifting, so a top byte of 0x80 or more does not overflow a signed int. Bytes 00 00 01 02
// give 258.
uint32_t ReadBigEndian(const std::vector<unsigned char>& bytes, size_t offset)
{
    return (uint32_t{bytes[offset]} << 24) | (uint32_t{bytes[offset + 1]} << 16) | (uint32_t{bytes[offset + 2]} << 8) |
           uint32_t{bytes[offset + 3]};
}

void AppendBigEndian(std::vector<unsigned char>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

std::string ProgramName(const std::vector<unsigned char>& bytes)
{
    const char* name = reinterpret_cast<const char*>(bytes.data() + fxp::kProgramNameOffset);
    return std::string(name, strnlen(name, fxp::kProgramNameSize));
}

}  // namespace

bool ParseProgramFile(const std::vector<unsigned char>& bytes, ProgramFile& program, std::string& error)
{
    // The smallest size accepted leaves out the four-byte chunk size, which the list form does not
    // have. It covers each header field read below up to the name.
    if (bytes.size() < fxp::kHeaderSize - 4 || static_cast<int32_t>(ReadBigEndian(bytes, 0)) != fxp::kChunkMagic) {
        error = "not a VST program file";
        return false;
    }
    const auto kind = static_cast<int32_t>(ReadBigEndian(bytes, 8));
    if (kind == fxp::kOpaqueBankMagic || kind == fxp::kParameterBankMagic) {
        error = "a bank file, not a program file";
        return false;
    }
    if (kind != fxp::kOpaqueProgramMagic && kind != fxp::kParameterProgramMagic) {
        error = "not a VST program file";
        return false;
    }
    // Filled in apart and moved out at the end, so a failed parse leaves the caller's program
    // unchanged.
    ProgramFile read;
    read.pluginId = static_cast<int32_t>(ReadBigEndian(bytes, 16));
    read.pluginVersion = static_cast<int32_t>(ReadBigEndian(bytes, 20));
    read.name = ProgramName(bytes);
    read.opaque = kind == fxp::kOpaqueProgramMagic;
    read.parameterCount = static_cast<int32_t>(ReadBigEndian(bytes, 24));
    // Read as unsigned, a negative count becomes a huge one, which the length check of the list
    // form then refuses.
    const size_t count = static_cast<uint32_t>(read.parameterCount);
    if (read.opaque) {
        const size_t size = bytes.size() >= fxp::kHeaderSize ? ReadBigEndian(bytes, fxp::kChunkSizeOffset) : 0;
        // Comparing with the bytes left after the header avoids a sum that could overflow. Bytes
        // beyond the stated chunk are ignored.
        if (bytes.size() < fxp::kHeaderSize || size > bytes.size() - fxp::kHeaderSize) {
            error = "the program file is cut short";
            return false;
        }
        read.chunk.assign(bytes.begin() + fxp::kHeaderSize, bytes.begin() + static_cast<long>(fxp::kHeaderSize + size));
    } else {
        const size_t valuesOffset = fxp::kChunkSizeOffset;
        // Dividing the space rather than multiplying the count rules out overflow. With 40 bytes
        // left, 10 values pass and 11 are refused.
        if (count > (bytes.size() - valuesOffset) / 4) {
            error = "the program file is cut short";
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const uint32_t bits = ReadBigEndian(bytes, valuesOffset + 4 * i);
            float value;
            // The file holds the float's bit pattern, so the bits are copied, not converted as a
            // number.
            std::memcpy(&value, &bits, sizeof value);
            read.parameters.push_back(value);
        }
    }
    program = std::move(read);
    return true;
}

std::vector<unsigned char> ProgramFileImage(const ProgramFile& program)
{
    std::vector<unsigned char> bytes;
    AppendBigEndian(bytes, static_cast<uint32_t>(fxp::kChunkMagic));
    AppendBigEndian(bytes, 0);  // byte size, known at the end
    AppendBigEndian(bytes,
                    static_cast<uint32_t>(program.opaque ? fxp::kOpaqueProgramMagic : fxp::kParameterProgramMagic));
    AppendBigEndian(bytes, 1);
    AppendBigEndian(bytes, static_cast<uint32_t>(program.pluginId));
    AppendBigEndian(bytes, static_cast<uint32_t>(program.pluginVersion));
    // The list form takes its count from the vector, so it matches the values written even if
    // parameterCount differs.
    AppendBigEndian(bytes, static_cast<uint32_t>(program.opaque ? program.parameterCount : program.parameters.size()));
    char name[fxp::kProgramNameSize] = {};
    // Cuts a long name to leave room for the terminator. The zeroed array pads a short one,
    // keeping the field at its fixed size.
    std::snprintf(name, sizeof name, "%s", program.name.c_str());
    bytes.insert(bytes.end(), name, name + sizeof name);
    if (program.opaque) {
        AppendBigEndian(bytes, static_cast<uint32_t>(program.chunk.size()));
        bytes.insert(bytes.end(), program.chunk.begin(), program.chunk.end());
    } else {
        for (float value : program.parameters) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            AppendBigEndian(bytes, bits);
        }
    }
    // The size field does not count the magic or itself, the first 8 bytes: an image of 100 bytes
    // stores 92.
    const uint32_t byteSize = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<unsigned char>(byteSize >> (24 - 8 * i));
    }
    return bytes;
}

bool WriteProgramFile(AtomicFile& file, const std::string& path, const ProgramFile& program, std::string& error)
{
    const std::vector<unsigned char> bytes = ProgramFileImage(program);
    // A short fwrite makes the callback return false, so a partly written file is not taken for a
    // saved one.
    if (file.Write(path, [&](FILE* out) { return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size(); }) !=
        SaveResult::Saved) {
        error = "cannot write " + path + ": " + file.ErrorText();
        return false;
    }
    return true;
}
