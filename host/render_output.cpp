/*
 * Passes each rendered block to the audio writer, and on the way to the level meter and the
 * picture when they are wanted. Open comes first, then Add for each block, then FinishAudio;
 * CloseAudio waits for the result. The new files reach their targets through Replace, called
 * directly or run by the writer after ReplaceWhenComplete.
 */
#include "host/render_output.h"

#include <cstdio>
#include <utility>

// Keeps a reference to the options, not a copy, so the caller's object must outlive this one.
RenderOutput::RenderOutput(const RenderOptions& renderOptions, long long renderFrames)
    : options(renderOptions),
      frames(renderFrames),
      depth(renderOptions.depth.value_or(AudioFileWriter::DefaultDepth(renderOptions.output))),
      metering(!renderOptions.quiet)  // its figures are only in the summary
{
    if (!renderOptions.plotPath.empty()) {
        plot.emplace(renderFrames);
    }
}

bool RenderOutput::Open(std::string& error)
{
    // A missing drawing module is found before any time is spent rendering.
    if (plot && !WaveformPlot::LoadDrawing(options.plotPath, error)) {
        return false;
    }
    writer.Open(options.output, options.sampleRate, depth, frames);
    return true;
}

bool RenderOutput::Add(const float* left, const float* right, int count, std::string& error)
{
    if (metering) {
        meter.Add(left, right, count);
    }
    if (plot) {
        plot->Add(left, right, count);
    }
    return writer.Write(left, right, count, error);
}

void RenderOutput::FinishAudio()
{
    writer.Finish();
}

bool RenderOutput::CloseAudio(std::string& error)
{
    return writer.Close(error);
}

bool RenderOutput::DrawPicture(const std::string& title, const PatternGrid* pattern, std::string& error)
{
    if (!plot) {
        return true;
    }
    const PlotTimeline timeline{options.sampleRate, options.bpm, options.startBeat};
    const SaveResult drawn =
        pictureFile.Write(options.plotPath, [&](FILE* out) { return plot->Write(out, title, timeline, pattern); });
    // Comes before the result is checked, so the caches go whether or not the picture was written.
    WaveformPlot::ReleaseCaches();
    if (drawn != SaveResult::Saved) {
        error = "cannot write " + options.plotPath + ": " + pictureFile.ErrorText();
        return false;
    }
    return true;
}

bool RenderOutput::Replace(std::string& error)
{
    // The loop stops at the first failure, so targets earlier in this order are already replaced
    // by then.
    const std::pair<AtomicFile*, const std::string*> outputs[] = {
        {&writer.Output(), &options.output}, {&stateFile, &options.saveStatePath}, {&pictureFile, &options.plotPath}};
    for (const auto& [file, path] : outputs) {
        if (!file->Replace()) {
            error = "cannot write " + *path + ": " + file->ErrorText();
            return false;
        }
    }
    return true;
}

void RenderOutput::ReplaceWhenComplete()
{
    // The callback captures this: the object must stay alive, and the state and picture files
    // complete and untouched, until CloseAudio has returned.
    writer.Then([this](std::string& error) { return Replace(error); });
}

void RenderOutput::PrintAudioSummary(const std::string& through) const
{
    std::printf("%s: %.3f s, %.0f Hz, stereo, %s%s\n", options.output.c_str(),
                static_cast<double>(frames) / options.sampleRate, options.sampleRate,
                AudioFileWriter::DepthName(depth), through.c_str());
    // Add does not feed the meter in a quiet render, so these levels mean something only without
    // --quiet.
    std::printf("  peak %s, RMS %s\n", DecibelText(meter.Peak()).c_str(), DecibelText(meter.Rms()).c_str());
}
