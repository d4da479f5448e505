// Writes the rendered stereo audio through libsndfile, in the format the file name asks for.
// Main thread of the render host.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

#include "host/render_options.h"

class AudioFileWriter {
public:
    ~AudioFileWriter();

    // WAV, FLAC or AIFF by extension; false with error set when the file cannot be created.
    bool Open(const std::string& path, double sampleRate, SampleDepth depth, std::string& error);
    // Gathers the frames and writes them out in large writes, not one per block; the rest at Close.
    bool Write(const float* left, const float* right, int frames, std::string& error);
    bool Close(std::string& error);

    static SampleDepth DefaultDepth(const std::string& path);  // float, or 24-bit for FLAC
    static const char* DepthName(SampleDepth depth);

private:
    SNDFILE* file = nullptr;
    std::string path;
    bool Flush(std::string& error);

    static constexpr size_t kBufferFrames = 65536;  // half a megabyte of stereo floats
    std::vector<float> interleaved;
    size_t buffered = 0;  // frames
};
