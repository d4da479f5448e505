#include "host/audio_file_writer.h"

#include <fcntl.h>
#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <cassert>
#include <chrono>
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
    StopThread();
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
    for (int c = 0; c < 2; ++c) {
        filling[c].resize(kBufferFrames);
        writing[c].resize(kBufferFrames);
    }
    interleaved.resize(2 * kChunkFrames);
    buffered = 0;
    pending = 0;
    stopping = false;
    failure.clear();
    thread = std::thread([this] { WriteOut(); });
    return true;
}

void AudioFileWriter::Place(int frames, float*& left, float*& right)
{
    assert(frames >= 0 && static_cast<size_t>(frames) <= kBufferFrames);
    if (kBufferFrames - buffered < static_cast<size_t>(frames)) {
        std::string failed;  // kept, and reported by the next Write that flushes
        Flush(failed);
    }
    left = filling[0].data() + buffered;
    right = filling[1].data() + buffered;
}

bool AudioFileWriter::Write(const float* left, const float* right, int frames, std::string& error)
{
    for (int done = 0; done < frames;) {
        const auto count = std::min(kBufferFrames - buffered, static_cast<size_t>(frames - done));
        // Frames rendered where Place put them are in place already.
        for (int c = 0; c < 2; ++c) {
            const float* from = (c == 0 ? left : right) + done;
            float* to = filling[c].data() + buffered;
            if (from != to) {
                std::copy_n(from, count, to);
            }
        }
        buffered += count;
        done += static_cast<int>(count);
        if (buffered == kBufferFrames && !Flush(error)) {
            return false;
        }
    }
    return true;
}

bool AudioFileWriter::Flush(std::string& error, bool wake)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (pending > 0) {
        // The thread has not come for the last part yet: no use waiting for its next look.
        work.notify_one();
        written.wait(lock, [this] { return pending == 0; });
    }
    if (!failure.empty()) {
        error = failure;
        buffered = 0;
        return false;
    }
    if (buffered > 0) {
        filling[0].swap(writing[0]);
        filling[1].swap(writing[1]);
        pending = buffered;
        buffered = 0;
        lock.unlock();
        if (wake) {
            work.notify_one();
        }
    }
    return true;
}

void AudioFileWriter::WriteOut()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // The thread looks for work every millisecond rather than being woken for each part:
        // waking a sleeping thread costs the rendering thread a system call and an interrupt to
        // another processor each time, some 20 microseconds on a virtual machine.
        while (pending == 0 && !stopping) {
            work.wait_for(lock, std::chrono::milliseconds(1));
        }
        if (pending == 0) {
            return;
        }
        const size_t frames = pending;
        lock.unlock();
        bool complete = true;
        for (size_t start = 0; start < frames && complete; start += kChunkFrames) {
            const size_t count = std::min(kChunkFrames, frames - start);
            for (size_t i = 0; i < count; ++i) {
                interleaved[2 * i] = writing[0][start + i];
                interleaved[2 * i + 1] = writing[1][start + i];
            }
            const auto wanted = static_cast<sf_count_t>(count);
            complete = sf_writef_float(file, interleaved.data(), wanted) == wanted;
        }
        // The disk starts taking what is written now, beside the render, so that the flush
        // before the rename waits only for the last part.
        sync_file_range(output.Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
        lock.lock();
        if (!complete && failure.empty()) {
            failure = "cannot write " + path + ": " + sf_strerror(file);
        }
        pending = 0;
        written.notify_one();
    }
}

void AudioFileWriter::StopThread()
{
    if (!thread.joinable()) {
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        written.wait(lock, [this] { return pending == 0; });
        stopping = true;
    }
    work.notify_one();
    thread.join();
}

bool AudioFileWriter::Close(std::string& error)
{
    bool written = Flush(error, true);
    StopThread();
    if (written && !failure.empty()) {
        error = failure;
        written = false;
    }
    const int closing = sf_close(file);
    file = nullptr;
    if (written && closing) {
        error = "cannot finish " + path + ": " + sf_error_number(closing);
        written = false;
    }
    if (!written) {
        output.Discard();
        return false;
    }
    if (output.Finish() != SaveResult::Saved) {
        error = "cannot write " + path + ": " + output.ErrorText();
        return false;
    }
    return true;
}
