// The audio fed to the plug-in's inputs: a generated signal or an audio file, the same on both
// channels unless the file is stereo. Main thread of the render host.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/render_options.h"
#include "host/sound_libraries.h"

class InputSignal {
public:
    // Opens a file input now, so that an unreadable file is reported before anything is loaded;
    // false with error set. A file at another rate is converted to sampleRate.
    bool Open(const InputSpec& request, double sampleRate, unsigned seed, std::string& error);

    // Whether both channels are the same: every signal but a file, which may be stereo.
    bool Mono() const { return request.kind != InputKind::File; }
    // The next frames samples of each channel; right may be left itself when the signal is mono.
    void Fill(float* left, float* right, int frames);

private:
    InputSpec request;
    double sampleRate = 44100.0;
    long long position = 0;
    long long clicksGiven = 0;
    std::minstd_rand random;
    float pink[7] = {};
    std::vector<float> fileLeft;
    std::vector<float> fileRight;
    // Held while the input is, so that the writer of the render's output finds libsndfile loaded
    // rather than loading it again after the input had it unloaded.
    std::shared_ptr<const SoundFileFunctions> soundFile;
};
