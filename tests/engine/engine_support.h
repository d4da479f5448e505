// Shared by the engine tests, the whole-plug-in tests and the engine benchmark: a state in which
// every voice sounds all the time, and a writer of small WAV files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "state/state.h"

// Every step of the current pattern set for all four sounds, notes as long as they get, with the
// feedback memory, comb, filter, compressor and both oscillators (noise and square) in use.
inline void MakeEveryVoiceSound(ExternalStateData_v2& state)
{
    PatternData_v2& pattern = state.getPattern();
    for (auto& row : pattern.Steps) {
        for (bool& step : row) {
            step = true;
        }
    }
    for (SoundData_v2& sound : state.Sounds) {
        sound.Length = 4000;
        sound.Level = 80;
        sound.OscLevel = 70;
        sound.OscType[0] = OSC_NOISE;
        sound.OscType[1] = OSC_SQUARE;
        sound.FeedBack = 50;
        sound.Comb = 60;
        sound.Filter = 40;
        sound.Compress = 50;
        sound.Solo = false;
        sound.Mute = false;
    }
    state.DryWet = 0.5f;
}

// A PCM WAV file: the canonical 44-byte header around the given data bytes, with an optional
// chunk placed between "fmt " and "data", and a data size field that may claim more than is there.
struct WavFile {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint16_t bits = 16;
    std::vector<uint8_t> data;
    std::vector<uint8_t> between;  // a whole chunk, tag and size included
    int64_t claimedSize = -1;  // the data size field; -1 for the real size

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        auto text = [&](const char* tag) {
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<uint8_t>(tag[i]));
            }
        };
        auto u16 = [&](uint32_t v) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        text("RIFF");
        u32(static_cast<uint32_t>(36 + between.size() + data.size()));
        text("WAVE");
        text("fmt ");
        u32(16);
        u16(format);
        u16(channels);
        u32(44100);
        u32(44100u * channels * bits / 8);
        u16(channels * bits / 8);
        u16(bits);
        bytes.insert(bytes.end(), between.begin(), between.end());
        text("data");
        u32(claimedSize < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(claimedSize));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    }

    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            if (!bytes.empty()) {
                std::fwrite(bytes.data(), 1, bytes.size(), file);
            }
            std::fclose(file);
        }
    }
    void Write(const std::string& path) const { Write(path, Bytes()); }
};
