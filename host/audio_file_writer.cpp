#include "host/audio_file_writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <new>
#include <vector>

#include "host/data_flusher.h"
#include "platform/system_error.h"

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

// Maps the pages of a part before it is first rendered into, by a thread of the host: one by one,
// where the plug-in first writes, each would cost it a page fault of its own. A kernel without
// the request leaves them to those faults.
void Populate(void* pages, size_t bytes)
{
    madvise(pages, bytes, MADV_POPULATE_WRITE);
}

}  // namespace

AudioFileWriter::~AudioFileWriter()
{
    End(Ending::Abandon);
    if (file) {
        sound->close(file);
    }
    if (ring) {
        munmap(ring, ringBytes);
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

void AudioFileWriter::Open(const std::string& outputPath, double sampleRate, SampleDepth depth, long long frames)
{
    assert(!thread.joinable());
    path = outputPath;
    expectedFrames = frames;
    info = SF_INFO{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 2;
    info.format = ContainerFormat(path) | SampleFormat(depth);
    if (!ring) {
        ringBytes = kParts * kPartBytes;
        void* pages = mmap(nullptr, ringBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            throw std::bad_alloc();
        }
        ring = static_cast<float*>(pages);
        // The first part is rendered into at once; the thread maps the pages of the others.
        Populate(ring, kPartBytes);
    }
    handed = 0;
    filled = 0;
    published.store(0, std::memory_order_relaxed);
    written.store(0, std::memory_order_relaxed);
    failed.store(false, std::memory_order_relaxed);
    failure.clear();
    ending = Ending::None;
    next = Next::Waiting;
    then = nullptr;
    soundDone.store(false, std::memory_order_relaxed);
    thread = std::thread([this] { WriteOut(); });
}

float* AudioFileWriter::Part(unsigned part, int channel) const
{
    return ring + (static_cast<size_t>(part % kParts) * 2 + static_cast<size_t>(channel)) * kPartFrames;
}

void AudioFileWriter::Place(int frames, float*& left, float*& right)
{
    assert(frames >= 0);
    if (static_cast<size_t>(frames) > kPartFrames) {
        return;
    }
    if (kPartFrames - filled < static_cast<size_t>(frames)) {
        Publish();
    }
    if (filled == 0) {
        WaitForRoom();
    }
    left = Part(handed, 0) + filled;
    right = Part(handed, 1) + filled;
}

bool AudioFileWriter::Write(const float* left, const float* right, int frames, std::string& error)
{
    for (size_t done = 0; done < static_cast<size_t>(frames);) {
        if (filled == 0) {
            WaitForRoom();
        }
        const size_t count = std::min(kPartFrames - filled, static_cast<size_t>(frames) - done);
        // Frames rendered where Place put them are in place already.
        for (int c = 0; c < 2; ++c) {
            const float* from = (c == 0 ? left : right) + done;
            float* to = Part(handed, c) + filled;
            if (from != to) {
                std::copy_n(from, count, to);
            }
        }
        filled += count;
        done += count;
        if (filled == kPartFrames) {
            Publish();
        }
    }
    return !Failed(error);
}

void AudioFileWriter::Publish()
{
    if (filled == 0) {
        return;
    }
    partFrames[handed % kParts] = filled;
    published.store(++handed, std::memory_order_release);
    filled = 0;
}

void AudioFileWriter::WaitForRoom()
{
    WaitUntilWritten(handed - kParts + 1);
}

void AudioFileWriter::WaitUntilWritten(unsigned parts)
{
    // The thread drops the parts after a failure, so that this never waits for good.
    for (unsigned seen = written.load(std::memory_order_acquire); static_cast<int>(parts - seen) > 0;
         seen = written.load(std::memory_order_acquire)) {
        written.wait(seen, std::memory_order_acquire);
    }
}

void AudioFileWriter::ReleaseRing()
{
    // Until it has written a part, the thread may still be mapping the ring's pages; such a ring
    // goes with the writer.
    if (handed == 0) {
        return;
    }
    WaitUntilWritten(handed);
    munmap(ring, ringBytes);
    ring = nullptr;
}

bool AudioFileWriter::Failed(std::string& error) const
{
    if (!failed.load(std::memory_order_acquire)) {
        return false;
    }
    error = failure;
    return true;
}

void AudioFileWriter::Fail(const std::string& why)
{
    Report("cannot write " + path + ": " + why);
}

void AudioFileWriter::Report(const std::string& message)
{
    failure = message;
    failed.store(true, std::memory_order_release);
}

bool AudioFileWriter::OpenFile()
{
    if (output.Create(path) != SaveResult::Saved) {
        Fail(output.ErrorText());
        return false;
    }
    std::string why;
    sound = SoundFileLibrary(why);
    if (!sound) {
        Fail(why);
        return false;
    }
    file = sound->openDescriptor(output.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file) {
        Fail(sound->errorText(nullptr));
        return false;
    }
    // Integer files get values beyond full scale clipped, not wrapped.
    sound->command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

void AudioFileWriter::WriteOut()
{
    // Only the parts a render of known length will fill.
    const size_t parts = expectedFrames > 0 ? std::min<size_t>(kParts, ExpectedParts()) : kParts;
    if (parts > 1) {
        Populate(reinterpret_cast<char*>(ring) + kPartBytes, (parts - 1) * kPartBytes);
    }
    // A render too short to reach the last parts before its end has no flush beside it.
    std::optional<DataFlusher> flusher;
    if (OpenFile() && !NearEnd(0)) {
        flusher.emplace(output.Descriptor());
    }
    std::vector<float> interleaved(2 * kPartFrames);
    unsigned done = 0;
    long long framesDone = 0, framesSynced = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        // The thread looks for parts every millisecond rather than being woken for each:
        // waking a sleeping thread costs the rendering thread a system call and an interrupt to
        // another processor each time, some 20 microseconds on a virtual machine. Within the last
        // parts it looks ten times as often, so that the end finds it almost done.
        const bool nearEnd = NearEnd(framesDone);
        const auto interval = std::chrono::microseconds(nearEnd ? 100 : 1000);
        unsigned ready = published.load(std::memory_order_acquire);
        while (ready == done && ending == Ending::None) {
            work.wait_for(lock, interval);
            ready = published.load(std::memory_order_acquire);
        }
        if (ending == Ending::Abandon) {
            return;
        }
        if (ready == done) {
            lock.unlock();
            EndFlushes(flusher);
            CompleteFile();
            RunThen();
            return;
        }
        // Once the end is set every part is handed: the flush that completes the file takes these
        // to the disk with the rest.
        const bool last = ending == Ending::Complete;
        lock.unlock();
        framesDone += static_cast<long long>(WriteParts(done, ready, interleaved));
        done = ready;
        if (!last) {
            SyncBesideRender(framesDone, framesSynced, flusher);
        }
        lock.lock();
    }
}

size_t AudioFileWriter::ExpectedParts() const
{
    return (static_cast<size_t>(expectedFrames) + kPartFrames - 1) / kPartFrames;
}

bool AudioFileWriter::NearEnd(long long framesDone) const
{
    return expectedFrames > 0 && expectedFrames - framesDone <= static_cast<long long>(kParts / 2 * kPartFrames);
}

// The disk starts taking what is written at once, beside the render, and every half megabyte the
// file's data is made to last, by a thread of its own: a virtual disk takes some 15 ms to make
// 20 MB last, which would otherwise all fall to the flush before the rename, after the render, and
// up to several milliseconds for one half megabyte, for which this thread would leave the ring
// filling. Within the last parts none is begun: one under way when the render ends would hold the
// end for it, while the data written there is on its way to the disk already.
void AudioFileWriter::SyncBesideRender(long long framesDone, long long& framesSynced,
                                       std::optional<DataFlusher>& flusher)
{
    sync_file_range(output.Descriptor(), 0, 0, SYNC_FILE_RANGE_WRITE);
    if (!flusher) {
        return;
    }
    if (NearEnd(framesDone)) {
        flusher->Stop();
    } else if (framesDone - framesSynced >= kSyncFrames && !failed.load(std::memory_order_relaxed) &&
               flusher->Begin()) {
        framesSynced = framesDone;
    }
}

// A failed flush is the write's failure: the flush at the end could no longer see it.
void AudioFileWriter::EndFlushes(std::optional<DataFlusher>& flusher)
{
    if (!flusher) {
        return;
    }
    const int code = flusher->Finish();
    flusher.reset();
    if (code != 0 && !failed.load(std::memory_order_relaxed)) {
        Fail(SystemErrorText(code));
    }
}

size_t AudioFileWriter::WriteParts(unsigned from, unsigned to, std::vector<float>& interleaved)
{
    size_t all = 0;
    for (unsigned part = from; part != to; ++part) {
        const size_t frames = partFrames[part % kParts];
        all += frames;
        // After a failure the parts are dropped, so that the render is never kept waiting.
        if (!failed.load(std::memory_order_relaxed)) {
            const float* left = Part(part, 0);
            const float* right = Part(part, 1);
            for (size_t i = 0; i < frames; ++i) {
                interleaved[2 * i] = left[i];
                interleaved[2 * i + 1] = right[i];
            }
            const auto wanted = static_cast<sf_count_t>(frames);
            if (sound->writeFrames(file, interleaved.data(), wanted) != wanted) {
                Fail(sound->errorText(file));
            }
        }
        ReleaseIfLast(part);
        written.store(part + 1, std::memory_order_release);
        written.notify_one();
    }
    return all;
}

// A part whose place in the ring no later part of the render will take gives its pages back
// here, beside the render, rather than all of the ring's at once after it, where the main thread
// would wait for them. Before the part is counted written: the main thread cannot be filling that
// place again yet. The last two are left to the ring's release, so that the end of the render,
// whichever part it falls in, finds the thread with nothing more to do than to write. A render
// that cuts its parts short reuses a place given back, which only costs its pages again.
void AudioFileWriter::ReleaseIfLast(unsigned part)
{
    const size_t parts = ExpectedParts();
    if (part + kParts >= parts && part + 2 < parts) {
        madvise(Part(part, 0), kPartBytes, MADV_DONTNEED);
    }
}

void AudioFileWriter::CompleteFile()
{
    const int closing = file ? sound->close(file) : 0;
    file = nullptr;
    const std::string closingText = closing ? sound->errorNumberText(closing) : "";
    // The caller lets libsndfile go from here on, while this thread waits for the disk.
    soundDone.store(true, std::memory_order_release);
    soundDone.notify_one();
    if (failed.load(std::memory_order_relaxed)) {
        return;
    }
    if (closing) {
        Report("cannot finish " + path + ": " + closingText);
    } else if (output.Finish() != SaveResult::Saved) {
        Fail(output.ErrorText());
    }
}

void AudioFileWriter::RunThen()
{
    std::unique_lock<std::mutex> lock(mutex);
    work.wait(lock, [this] { return next != Next::Waiting || ending == Ending::Abandon; });
    if (next != Next::Then || ending == Ending::Abandon || failed.load(std::memory_order_relaxed)) {
        return;
    }
    lock.unlock();
    std::string why;
    if (!then(why)) {
        Report(why);
    }
}

void AudioFileWriter::Then(std::function<bool(std::string& error)> step)
{
    if (ending == Ending::None) {
        Finish();
    }
    const std::lock_guard<std::mutex> lock(mutex);
    then = std::move(step);
    next = Next::Then;
    work.notify_one();
}

void AudioFileWriter::End(Ending how)
{
    if (!thread.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ending = how;
    }
    work.notify_one();
    thread.join();
}

void AudioFileWriter::Finish()
{
    Publish();
    const std::lock_guard<std::mutex> lock(mutex);
    ending = Ending::Complete;
    work.notify_one();
}

void AudioFileWriter::WaitForData() const
{
    assert(ending != Ending::None);
    if (thread.joinable()) {
        soundDone.wait(false, std::memory_order_acquire);
    }
}

bool AudioFileWriter::Close(std::string& error)
{
    if (ending == Ending::None) {
        Finish();
    }
    if (thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (next == Next::Waiting) {
                next = Next::Nothing;
            }
        }
        work.notify_one();
        ReleaseRing();
        // Unloading libsndfile and the libraries beneath it takes a while of its own, done here
        // while the thread makes the file last rather than in the end of the process.
        WaitForData();
        sound.reset();
        thread.join();
    }
    if (Failed(error)) {
        output.Discard();
        return false;
    }
    return true;
}
