// A picture of a render: both channels' waveforms over time with the beat grid of the transport
// and, for a Tolvane state, the steps of its current pattern. Main thread of the render host.
#pragma once

#include <string>
#include <vector>

#include "host/pattern_grid.h"

// Where beats fall in the render: beat = startBeat + frame × bpm / (60 × sampleRate).
struct PlotTimeline {
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double startBeat = 0.0;
};

class WaveformPlot {
public:
    explicit WaveformPlot(long long totalFrames);

    // Takes the next frames of the render; keeps only each pixel column's extremes.
    void Add(const float* left, const float* right, int frames);

    // Writes the PNG through the drawing module beside the program, loaded on the first call; grid
    // may be null. False with error set when the file cannot be written or the module is missing.
    bool Write(const std::string& path, const std::string& title, const PlotTimeline& timeline, const PatternGrid* grid,
               std::string& error) const;

    static constexpr int kColumns = 1520;  // pixel columns of the waveform
    struct Column {
        float low = 0.0f;
        float high = 0.0f;
    };
    const std::vector<Column>& Channel(int c) const { return columns[c]; }
    long long TotalFrames() const { return totalFrames; }

private:
    long long totalFrames;
    long long added = 0;
    std::vector<Column> columns[2];
};
