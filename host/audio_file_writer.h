// Writes the rendered stereo audio through libsndfile, in the format the file name asks for, into
// a new file beside the target that replaces it only when the caller says so.
// Main thread of the render host.
#pragma once

#include <sndfile.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/render_options.h"
#include "platform/atomic_file.h"

class AudioFileWriter {
public:
    ~AudioFileWriter();

    // WAV, FLAC or AIFF by extension; false with error set when the file cannot be created.
    bool Open(const std::string& path, double sampleRate, SampleDepth depth, std::string& error);
    // Frames gathered before a write: the largest block, 256 KiB a channel.
    static constexpr size_t kBufferFrames = 65536;
    // Room for the next frames frames (at most kBufferFrames) of each channel, where the caller
    // may render them before handing them to Write, which then copies nothing.
    void Place(int frames, float*& left, float*& right);
    // Gathers the frames into large writes, not one per block, which a thread of the writer's own
    // does while the next frames are rendered. False with error set once a write has failed.
    bool Write(const float* left, const float* right, int frames, std::string& error);
    // Writes the rest and completes the new file on the disk; the target is still untouched.
    bool Close(std::string& error);
    // The complete file, for its Replace; destroying the writer without it leaves the target alone.
    AtomicFile& Output() { return output; }

    static SampleDepth DefaultDepth(const std::string& path);  // float, or 24-bit for FLAC
    static const char* DepthName(SampleDepth depth);

private:
    // Hands the gathered frames to the thread, once it has written the ones before, waking it
    // when asked to; after a failed write they are dropped.
    bool Flush(std::string& error, bool wake = false);
    void WriteOut();
    void StopThread();

    AtomicFile output;
    SNDFILE* file = nullptr;
    std::string path;
    static constexpr size_t kChunkFrames = 4096;  // interleaved and written at a time
    // Gathered a channel each, where the blocks are rendered or copied; the thread interleaves.
    std::vector<float> filling[2];
    size_t buffered = 0;  // frames in filling
    std::thread thread;
    std::mutex mutex;
    std::condition_variable work;     // the thread waits for a part to write
    std::condition_variable written;  // a part was written
    std::vector<float> writing[2];   // being written by the thread
    size_t pending = 0;              // frames in writing not yet written
    std::vector<float> interleaved;  // the thread's own, a chunk long
    bool stopping = false;
    std::string failure;  // the first write that failed
};
