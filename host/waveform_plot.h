// A picture of a render: both channels' waveforms over time with the beat grid of the transport
// and, for a Tolvane state, the steps of its current pattern. Main thread of the render host.
#pragma once

#include <cstdio>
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

    // Writes the PNG to file; grid may be null. False when the file takes fewer bytes than given.
    bool Write(FILE* file, const std::string& title, const PlotTimeline& timeline, const PatternGrid* grid) const;

    // Frees the drawing library's process-wide font caches; call once, after the last picture.
    static void ReleaseCaches();

private:
    struct Column {
        float low = 0.0f;
        float high = 0.0f;
    };
    long long totalFrames;
    long long added = 0;
    std::vector<Column> columns[2];
};
