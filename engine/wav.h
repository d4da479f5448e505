// A WAV sample slot of an oscillator: uncompressed PCM, 1 or 2 channels, 8 or 16 bits, read into
// per-channel floats. Loading runs on a host or GUI thread while the audio thread may play the slot.
#pragma once

#include <cstdint>

class StateGuard;

constexpr int32_t kMaxWavFrames = 176400;

// What a failed Load reports, one text per check.
extern const char* const kWavInvalidFile;
extern const char* const kWavCompressed;
extern const char* const kWavBadChannels;
extern const char* const kWavBadBits;
extern const char* const kWavNoDataTag;

class Wav {
public:
    Wav();
    ~Wav();
    Wav(const Wav&) = delete;
    Wav& operator=(const Wav&) = delete;

    // The guard under which a new sample replaces the playing one; none in a lone slot.
    void SetGuard(StateGuard* stateGuard) { guard = stateGuard; }

    // Host or GUI thread, never while holding the guard (the swap takes it): true when a sample
    // was read and installed. A failure leaves the slot as it was and, when failure is given,
    // points it at the text of the check that failed, or at null when the file cannot be opened.
    // A file that ends inside its data loads with the missing frames silent.
    bool Load(const char* path, const char** failure = nullptr);

    // Read by the audio thread only while Loaded.
    bool Loaded;
    int32_t NumChannels;  // 1 or 2
    int32_t NumFrames;  // 0..176400
    float* Data[2];  // only the first NumChannels allocated

private:
    StateGuard* guard = nullptr;
};
