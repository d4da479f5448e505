// The outputs of a render, the same whichever plug-in standard played it: the audio file, written
// while the blocks render, the level meter of the summary, the picture and the saved state. Each
// goes into a new file, and the targets are replaced only once all of them are complete.
// Main thread of the render host.
#pragma once

#include <optional>
#include <string>

#include "host/audio_file_writer.h"
#include "host/pattern_grid.h"
#include "host/render.h"
#include "host/render_options.h"
#include "host/waveform_plot.h"
#include "platform/atomic_file.h"

class RenderOutput {
public:
    RenderOutput(const RenderOptions& options, long long frames);

    // Starts the audio file's new file; false with error set when a picture is asked for and
    // cannot be drawn. A new file that cannot be created is reported by Add or CloseAudio.
    bool Open(std::string& error);
    // Where the next block of at most frames frames may be rendered, so that Add copies nothing.
    void Place(int frames, float*& left, float*& right) { writer.Place(frames, left, right); }
    // One rendered block: written, metered when the summary is shown, gathered when a picture is
    // asked for. False with error set once a write has failed.
    bool Add(const float* left, const float* right, int frames, std::string& error);
    // Has the audio file completed on the disk while the caller goes on; no Add may follow.
    void FinishAudio();
    // After FinishAudio: waits until the audio file holds all its data, so that an output written
    // after it finds the audio's room on the disk taken, as it would had the audio file been
    // completed before it was begun.
    void AwaitAudioData() { writer.WaitForData(); }
    // Waits until the audio file is complete, and replaced when asked; false with error set when
    // it could not be written.
    bool CloseAudio(std::string& error);
    // The new file of --save-state, for the caller to write.
    AtomicFile& StateFile() { return stateFile; }
    // Draws the picture, when one is asked for, under title; pattern may be null.
    bool DrawPicture(const std::string& title, const PatternGrid* pattern, std::string& error);
    // Replaces every target with its complete new file.
    bool Replace(std::string& error);
    // Replaces them on the writer's thread once the audio file is complete, while the caller goes
    // on; CloseAudio then waits for that and reports its failure.
    void ReplaceWhenComplete();

    // The summary's lines on the audio: length, rate and format (then through), peak and RMS.
    void PrintAudioSummary(const std::string& through) const;

private:
    const RenderOptions& options;
    long long frames;
    SampleDepth depth;
    bool metering;
    AudioFileWriter writer;
    LevelMeter meter;
    std::optional<WaveformPlot> plot;  // only for a picture
    AtomicFile stateFile;
    AtomicFile pictureFile;
};
