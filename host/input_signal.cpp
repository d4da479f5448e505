/*
 * Produces the input signal block by block, either computed or copied from a file held in memory.
 * Open resets all running state and, for a file, loads it whole and converts its rate, so that
 * Fill does no file access. Fill carries on from where the last call ended: position, the click
 * count, the random generator and the pink filter memory all persist between blocks, which makes
 * the signal independent of how it is cut into blocks.
 */
#include "host/input_signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/input_file.h"
#include "host/sound_libraries.h"

namespace {

constexpr float kGeneratedLevel = 0.5f;

bool ReadAudioFile(const std::string& path, double targetRate, std::vector<float>& left, std::vector<float>& right,
                   std::shared_ptr<const SoundFileFunctions>& sound, std::string& error)
{
    if (!CheckInputFile(path, "cannot read audio file", error)) {
        return false;
    }
    std::string why;
    // The library goes into the caller's pointer, so it stays loaded after this function returns.
    sound = SoundFileLibrary(why);
    if (!sound) {
        error = "cannot read audio file " + path + ": " + why;
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sound->open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // No file handle exists after a failed open; libsndfile reports such an error for a null
        // handle.
        error = "cannot read audio file " + path + ": " + sound->errorText(nullptr);
        return false;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sound->readFrames(file, interleaved.data(), info.frames);
    sound->close(file);
    if (read != info.frames) {
        error = "cannot read audio file " + path + ": it ends early";
        return false;
    }
    const int channels = info.channels;
    // An empty file has nothing to convert and passes through as zero frames.
    if (info.samplerate != static_cast<int>(targetRate) && info.frames > 0) {
        const SampleRateFunctions* rates = SampleRateLibrary(why);
        if (!rates) {
            error = "cannot convert the rate of " + path + ": " + why;
            return false;
        }
        const double ratio = targetRate / info.samplerate;
        // Room for the frames the ratio predicts, rounded up, and 16 to spare: 1000 frames from
        // 22050 to 44100 Hz have ratio 2 and get 2016.
        std::vector<float> converted(static_cast<size_t>(std::ceil(static_cast<double>(info.frames) * ratio) + 16) *
                                     static_cast<size_t>(channels));
        SRC_DATA data{};
        data.data_in = interleaved.data();
        data.input_frames = info.frames;
        data.data_out = converted.data();
        data.output_frames = static_cast<long>(converted.size() / static_cast<size_t>(channels));
        data.src_ratio = ratio;
        if (const int failure = rates->convert(&data, SRC_SINC_BEST_QUALITY, channels)) {
            error = "cannot convert the rate of " + path + ": " + rates->errorText(failure);
            return false;
        }
        // The converter reports how many frames it really made; the unused rest must go, as the
        // frame count below is taken from the size.
        converted.resize(static_cast<size_t>(data.output_frames_gen) * static_cast<size_t>(channels));
        interleaved = std::move(converted);
    }
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    left.resize(frames);
    right.resize(frames);
    // A mono file feeds both channels; beyond two channels only the first two are heard.
    const int rightChannel = channels > 1 ? 1 : 0;
    for (size_t i = 0; i < frames; ++i) {
        left[i] = interleaved[i * static_cast<size_t>(channels)];
        right[i] = interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(rightChannel)];
    }
    return true;
}

}  // namespace

bool InputSignal::Open(const InputSpec& inputSpec, double rate, unsigned seed, std::string& error)
{
    request = inputSpec;
    sampleRate = rate;
    position = 0;
    random.seed(seed);
    clicksGiven = 0;
    std::fill(std::begin(pink), std::end(pink), 0.0f);
    fileLeft.clear();
    fileRight.clear();
    // Any kind but a file succeeds at once and leaves error untouched.
    return request.kind != InputKind::File || ReadAudioFile(request.path, rate, fileLeft, fileRight, soundFile, error);
}

void InputSignal::Fill(float* left, float* right, int frames)
{
    const auto count = static_cast<size_t>(frames);
    // Each kind as a loop of its own over the block, so that silence and a file are block copies.
    switch (request.kind) {
    case InputKind::File: {
        const auto length = static_cast<long long>(fileLeft.size());
        // How much of the block the file still covers, from none to all. With 1000 frames in the
        // file, position 900 and a block of 256, 100 frames are copied and 156 are silence. Past
        // the end the difference is negative and clamps to 0.
        const auto inside = static_cast<size_t>(std::clamp(length - position, 0LL, static_cast<long long>(frames)));
        const auto from = static_cast<size_t>(std::min(position, length));
        std::copy_n(fileLeft.begin() + static_cast<std::ptrdiff_t>(from), inside, left);
        std::copy_n(fileRight.begin() + static_cast<std::ptrdiff_t>(from), inside, right);
        std::fill(left + inside, left + count, 0.0f);
        std::fill(right + inside, right + count, 0.0f);
        break;
    }
    case InputKind::White: {
        std::uniform_real_distribution<float> white(-1.0f, 1.0f);
        for (size_t i = 0; i < count; ++i) {
            left[i] = kGeneratedLevel * white(random);
        }
        break;
    }
    case InputKind::Pink: {
        // Sum of first-order filtered white noise, flat to within a fraction of a decibel per octave.
        std::uniform_real_distribution<float> whiteNoise(-1.0f, 1.0f);
        for (size_t i = 0; i < count; ++i) {
            const float white = whiteNoise(random);
            pink[0] = 0.99886f * pink[0] + white * 0.0555179f;
            pink[1] = 0.99332f * pink[1] + white * 0.0750759f;
            pink[2] = 0.96900f * pink[2] + white * 0.1538520f;
            pink[3] = 0.86650f * pink[3] + white * 0.3104856f;
            pink[4] = 0.55000f * pink[4] + white * 0.5329522f;
            pink[5] = -0.7616f * pink[5] - white * 0.0168980f;
            // pink[6] still holds the share of the previous sample's noise here, since it is
            // renewed only after the sum; swapping the two lines would remove that delay of one
            // sample.
            const float sum = pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + white * 0.5362f;
            pink[6] = white * 0.115926f;
            left[i] = kGeneratedLevel * sum * 0.2f;
        }
        break;
    }
    case InputKind::Sine:
        for (size_t i = 0; i < count; ++i) {
            // The phase comes from the absolute sample number, not from a running sum, so no
            // rounding error builds up. At 441 Hz and 44100 samples a second, sample 25 is a
            // quarter turn and gives the peak of 0.5.
            const auto n = static_cast<double>(position + static_cast<long long>(i));
            left[i] = kGeneratedLevel * static_cast<float>(std::sin(2.0 * std::numbers::pi * request.rate * n / sampleRate));
        }
        break;
    case InputKind::Clicks: {
        // A click on the first sample at or after each beat, so clicks never drift.
        std::fill(left, left + count, 0.0f);
        const double samplesPerClick = 60.0 * sampleRate / request.rate;
        for (;;) {
            // Each click is placed from its own number rather than from the one before. At 130 a
            // minute and 44100 Hz the spacing is about 20353.85 samples: click 1 falls on 20354
            // and click 7 on 142477, where adding up rounded steps would give 142478.
            const auto click = static_cast<long long>(std::ceil(static_cast<double>(clicksGiven) * samplesPerClick));
            // A click beyond this block is not counted yet, so the next call finds it again.
            if (click >= position + frames) {
                break;
            }
            if (click >= position) {
                left[click - position] = 1.0f;
            }
            ++clicksGiven;
        }
        break;
    }
    case InputKind::Silence:
        std::fill(left, left + count, 0.0f);
        break;
    }
    // A file has filled both channels itself; for the rest, left and right may be the same buffer,
    // which needs no copy.
    if (request.kind != InputKind::File && right != left) {
        std::copy_n(left, count, right);
    }
    position += frames;
}
