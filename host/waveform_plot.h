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

    // Loads the drawing module beside the program, once; false with error set, naming the picture at
    // path, when it cannot be loaded.
    static bool LoadDrawing(const std::string& path, std::string& error);

    // Writes the PNG to file through the drawing module, which LoadDrawing loaded; grid may be null.
    // False when the file takes fewer bytes than given.
    bool Write(FILE* file, const std::string& title, const PlotTimeline& timeline, const PatternGrid* grid) const;

    // Frees the drawing library's process-wide font caches through the drawing module, loading it
    // when the plug-in drew with that library; call once, after the last picture.
    static void ReleaseCaches();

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
