// Writes the rendered stereo audio through libsndfile, in the format the file name asks for, into
// a new file beside the target that replaces it only when the caller says so.
// Main thread of the render host.
#pragma once

#include <sndfile.h>

#include <string>

#include "host/render_options.h"
#include "platform/atomic_file.h"

class AudioFileWriter {
public:
    ~AudioFileWriter();

    // WAV, FLAC or AIFF by extension; false with error set when the file cannot be created.
    bool Open(const std::string& path, double sampleRate, SampleDepth depth, std::string& error);
    bool Write(const float* left, const float* right, int frames, std::string& error);
    // Completes the new file on the disk; the target is still untouched.
    bool Close(std::string& error);
    // The complete file, for its Replace; destroying the writer without it leaves the target alone.
    AtomicFile& Output() { return output; }

    static SampleDepth DefaultDepth(const std::string& path);  // float, or 24-bit for FLAC
    static const char* DepthName(SampleDepth depth);

private:
    AtomicFile output;
    SNDFILE* file = nullptr;
    std::string path;
    float interleaved[2 * 4096];
};
