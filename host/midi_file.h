// Standard MIDI Files (type 0 and 1): their channel messages placed at the sample where the file's
// own tempo map puts them. Main thread of the render host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedMidiMessage {
    long long frame;  // sample from the start of the render
    uint8_t bytes[3];
};

// Channel messages in time order (ties keep track order); false with error set for a file that
// cannot be read or is not a type 0 or 1 Standard MIDI File.
bool ReadMidiFile(const std::string& path, double sampleRate, std::vector<TimedMidiMessage>& messages,
                  std::string& error);
bool ParseMidiFile(const std::vector<unsigned char>& bytes, double sampleRate, std::vector<TimedMidiMessage>& messages,
                   std::string& error);
