// Writes the rendered stereo audio through libsndfile, in the format the file name asks for, into
// a new file beside the target that replaces it only when the caller says so.
// Main thread of the render host, which a thread of the writer's own serves.
#pragma once

#include <sndfile.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/data_flusher.h"
#include "host/render_options.h"
#include "host/sound_libraries.h"
#include "platform/atomic_file.h"

class AudioFileWriter {
public:
    AudioFileWriter() = default;
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // WAV, FLAC or AIFF by extension. The writer's thread creates the new file, loads libsndfile
    // and opens the file through it while the first blocks are gathered, so that a failure to do
    // so is reported by the next Write or by Close. frames, when known, is the length to come,
    // near whose end the thread looks for parts more often, so that little is left at Finish.
    void Open(const std::string& path, double sampleRate, SampleDepth depth, long long frames = 0);
    // The frames are gathered in a ring of parts, each written whole by the writer's thread.
    static constexpr size_t kPartFrames = 8192;  // 32 KiB a channel
    static constexpr unsigned kParts = 32;
    static constexpr size_t kPartBytes = 2 * kPartFrames * sizeof(float);
    // Room for the next frames frames of each channel, where the caller may render them before
    // handing them to Write, which then copies nothing. A block longer than a part stays where
    // left and right already point.
    void Place(int frames, float*& left, float*& right);
    // Gathers the frames into parts, each handed to the writer's thread once full, which writes
    // it while the next frames are rendered. False with error set once a write has failed.
    bool Write(const float* left, const float* right, int frames, std::string& error);
    // Hands the rest to the writer's thread, which completes the new file on the disk while the
    // caller goes on; no Place or Write may follow.
    void Finish();
    // After Finish: waits until the thread has written every part and closed the file through
    // libsndfile, so that the new file holds all its data, not yet made to last.
    void WaitForData() const;
    // Once the new file is complete, and unless a step failed, the writer's thread runs then (the
    // replacing of the targets) while the caller goes on; Close reports its failure as its own.
    void Then(std::function<bool(std::string& error)> then);
    // Finishes, if not yet done, and waits until the new file is complete and any Then has run;
    // the target is untouched unless that replaced it. False with error set when any step failed,
    // and the new file is then removed.
    bool Close(std::string& error);
    // The complete file, for its Replace; destroying the writer without it leaves the target alone.
    AtomicFile& Output() { return output; }

    static SampleDepth DefaultDepth(const std::string& path);  // float, or 24-bit for FLAC
    static const char* DepthName(SampleDepth depth);

private:
    enum class Ending { None, Complete, Abandon };
    enum class Next { Waiting, Then, Nothing };  // after a complete file

    float* Part(unsigned part, int channel) const;
    // Hands the part being filled to the thread.
    void Publish();
    // Waits, which a normal render never does, while every part is still to be written.
    void WaitForRoom();
    void WaitUntilWritten(unsigned parts);  // the count of parts handed, as the thread counts them
    // Once the thread has written every part, while it completes the file: releasing the ring's
    // pages takes a while of its own.
    void ReleaseRing();
    bool Failed(std::string& error) const;
    // The thread: creates and opens the file, writes each part handed to it, in order, and
    // completes the file.
    void WriteOut();
    bool OpenFile();
    // Writes the parts in [from, to); the frames in them.
    size_t WriteParts(unsigned from, unsigned to, std::vector<float>& interleaved);
    size_t ExpectedParts() const;              // of a render of known length
    bool NearEnd(long long framesDone) const;  // within the last half of the ring's worth
    void ReleaseIfLast(unsigned part);
    void SyncBesideRender(long long framesDone, long long& framesSynced, std::optional<DataFlusher>& flusher);
    void EndFlushes(std::optional<DataFlusher>& flusher);
    static constexpr long long kSyncFrames = 8 * static_cast<long long>(kPartFrames);  // 512 KiB of a float file
    void CompleteFile();
    void RunThen();
    // The first failure, for the main thread: a write's, with the file named, or a whole message.
    void Fail(const std::string& why);
    void Report(const std::string& message);
    void End(Ending how);

    AtomicFile output;
    std::string path;
    long long expectedFrames = 0;  // 0: not known
    SF_INFO info{};
    std::shared_ptr<const SoundFileFunctions> sound;  // the thread's until soundDone
    std::atomic<bool> soundDone{false};                // the thread has closed the file through it
    SNDFILE* file = nullptr;                           // the thread's until it ends
    float* ring = nullptr;                             // kParts parts, each a channel after the other
    size_t ringBytes = 0;
    size_t partFrames[kParts] = {};  // frames in each handed part, which a block that did not fit cuts short
    unsigned handed = 0;             // parts handed to the thread, counted by the main thread
    size_t filled = 0;               // frames in the part being filled
    std::atomic<unsigned> published{0};  // handed, for the thread
    std::atomic<unsigned> written{0};    // parts written (or dropped after a failure) by the thread
    std::atomic<bool> failed{false};
    std::string failure;  // the first failure, set by the thread before failed
    std::thread thread;
    std::mutex mutex;
    std::condition_variable work;  // wakes the thread to end
    Ending ending = Ending::None;
    Next next = Next::Waiting;
    std::function<bool(std::string& error)> then;
};
