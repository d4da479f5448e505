// The render loop: plays the input through a loaded plug-in block by block, as a host's audio
// thread does, moving the transport with the samples (a block ends where the transport jumps) and
// delivering MIDI at its sample.
// Main thread of the render host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/input_signal.h"
#include "host/midi_file.h"
#include "host/plugin_host.h"
#include "host/progress_bar.h"
#include "host/render_transport.h"

struct RenderOptions;

// The render's MIDI file (when one is given) and its input signal, read before the plug-in hears of
// anything; false with the error line when either cannot be read.
bool ReadRenderInputs(const RenderOptions& options, std::vector<TimedMidiMessage>& midi, InputSignal& input,
                      std::string& error);

struct RenderJob {
    long long frames = 0;
    int blockSize = 512;        // the largest block when blocks are random
    bool randomBlocks = false;  // sizes drawn from 1..blockSize
    unsigned seed = 1;
    const std::vector<TimedMidiMessage>* midi = nullptr;
    TransportPlan transport;  // its stopped blocks come before the frames and are not written
};

// Receives each rendered block; false stops the render.
using BlockSink = std::function<bool(const float* left, const float* right, int frames)>;
// Where the next block of at most frames frames is rendered: the two channels that are heard.
using BlockPlace = std::function<void(int frames, float*& left, float*& right)>;

// The plug-in must be prepared and resumed. Blocks are rendered where place puts them, or into
// buffers of the render's own without one. False when the sink stopped the render.
bool RenderBlocks(LoadedPlugin& plugin, PluginHost& host, InputSignal& input, const RenderJob& job,
                  const BlockSink& sink, ProgressBar& progress, const BlockPlace& place = {});

// A level as text in dBFS, "-inf dBFS" for silence.
std::string DecibelText(double level);

// Peak and RMS over both channels of everything rendered.
struct LevelMeter {
    void Add(const float* left, const float* right, int frames);
    double Peak() const { return peak; }
    double Rms() const;

    double peak = 0.0;
    double sumOfSquares = 0.0;
    long long samples = 0;
};
