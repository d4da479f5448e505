#include "host/audio_file_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string LowerExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

int ContainerFormat(const std::string& path)
{
    const std::string extension = LowerExtension(path);
    return extension == ".flac" ? SF_FORMAT_FLAC : extension == ".wav" ? SF_FORMAT_WAV : SF_FORMAT_AIFF;
}

int SampleFormat(SampleDepth depth)
{
    return depth == SampleDepth::Pcm16   ? SF_FORMAT_PCM_16
           : depth == SampleDepth::Pcm24 ? SF_FORMAT_PCM_24
                                         : SF_FORMAT_FLOAT;
}

}  // namespace

AudioFileWriter::~AudioFileWriter()
{
    if (file) {
        sf_close(file);
    }
}

SampleDepth AudioFileWriter::DefaultDepth(const std::string& path)
{
    return ContainerFormat(path) == SF_FORMAT_FLAC ? SampleDepth::Pcm24 : SampleDepth::Float;
}

const char* AudioFileWriter::DepthName(SampleDepth depth)
{
    return depth == SampleDepth::Pcm16 ? "16-bit" : depth == SampleDepth::Pcm24 ? "24-bit" : "32-bit float";
}

bool AudioFileWriter::Open(const std::string& outputPath, double sampleRate, SampleDepth depth, std::string& error)
{
    path = outputPath;
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format = ContainerFormat(path) | SampleFormat(depth);
    if (output.Create(path) != SaveResult::Saved) {
        error = "cannot write " + path + ": " + output.ErrorText();
        return false;
    }
    file = sf_open_fd(output.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        output.Discard();
        return false;
    }
    // Integer files get values beyond full scale clipped, not wrapped.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool AudioFileWriter::Write(const float* left, const float* right, int frames, std::string& error)
{
    constexpr int kChunk = static_cast<int>(sizeof interleaved / sizeof interleaved[0] / 2);
    for (int done = 0; done < frames;) {
        const int count = std::min(kChunk, frames - done);
        for (int i = 0; i < count; ++i) {
            interleaved[2 * i] = left[done + i];
            interleaved[2 * i + 1] = right[done + i];
        }
        if (sf_writef_float(file, interleaved, count) != count) {
            error = "cannot write " + path + ": " + sf_strerror(file);
            return false;
        }
        done += count;
    }
    return true;
}

bool AudioFileWriter::Close(std::string& error)
{
    const int failure = sf_close(file);
    file = nullptr;
    if (failure) {
        error = "cannot finish " + path + ": " + sf_error_number(failure);
        output.Discard();
        return false;
    }
    if (output.Finish() != SaveResult::Saved) {
        error = "cannot write " + path + ": " + output.ErrorText();
        return false;
    }
    return true;
}
