// The drawing of a waveform plot, built as a module of its own that the render host loads only
// when a picture is asked for: the drawing library and the fonts it brings are many libraries that a
// render without a picture would otherwise load at every start.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "host/waveform_plot.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kLeft = 64;  // room for the lane labels
constexpr int kRight = 16;
constexpr int kPlotWidth = WaveformPlot::kColumns;
// One column of the plot's data takes one pixel, so the margins must leave exactly kColumns: 1600
// - 64 - 16 = 1520.
static_assert(kLeft + kPlotWidth + kRight == kWidth);
constexpr int kTitleHeight = 36;
constexpr int kLaneHeight = 200;
constexpr int kLaneGap = 12;
constexpr int kStepRowHeight = 28;
constexpr int kAxisHeight = 28;
// The lanes start at 36 and 248, and the step rows below them at 460.
constexpr int kLaneTop[2] = {kTitleHeight, kTitleHeight + kLaneHeight + kLaneGap};
constexpr int kStepsTop = kTitleHeight + 2 * (kLaneHeight + kLaneGap);

struct Colour {
    double r, g, b;
};
constexpr Colour kBackground{0.11, 0.12, 0.14};
constexpr Colour kLaneBackground{0.16, 0.17, 0.20};
constexpr Colour kWave[2] = {{0.45, 0.78, 0.95}, {0.95, 0.62, 0.42}};
constexpr Colour kText{0.85, 0.86, 0.88};
// By user sound number 1..4, which is state sound index 3..0.
constexpr Colour kSoundColour[kNumSounds] = {
    {0.93, 0.45, 0.30}, {0.35, 0.80, 0.62}, {0.62, 0.52, 0.95}, {0.90, 0.82, 0.35}};

void SetColour(cairo_t* cr, Colour c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// y is the baseline of the text, not its top. The text colour stays set afterwards, so callers
// choose their own colour before they draw again.
void Text(cairo_t* cr, double x, double y, const std::string& text, double size = 13.0)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    SetColour(cr, kText);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// The half pixel centres the line on a pixel column: x = 100.3 becomes 100.5 and fills column 100,
// where a whole number would blur it over two.
void VerticalLine(cairo_t* cr, double x, double top, double bottom, double alpha)
{
    const double crisp = std::floor(x) + 0.5;
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, alpha);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, crisp, top);
    cairo_line_to(cr, crisp, bottom);
    cairo_stroke(cr);
}

}  // namespace

namespace {

bool Draw(const WaveformPlot& plot, FILE* file, const std::string& title, const PlotTimeline& timeline,
          const PatternGrid* grid)
{
    const int height = kStepsTop + (grid ? kNumSounds * kStepRowHeight + kLaneGap : 0) + kAxisHeight;
    // cairo answers a failed creation with an object in an error state, not null; the PNG call at
    // the end then reports it. The context is declared after the surface so that it is released
    // first.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, height), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();
    SetColour(cr, kBackground);
    cairo_paint(cr);
    Text(cr, kLeft, 24, title, 15.0);

    // Waveforms: each column from its lowest to its highest sample, full scale filling the lane.
    for (int c = 0; c < 2; ++c) {
        SetColour(cr, kLaneBackground);
        cairo_rectangle(cr, kLeft, kLaneTop[c], kPlotWidth, kLaneHeight);
        cairo_fill(cr);
        Text(cr, 8, kLaneTop[c] + kLaneHeight / 2.0 + 5, c == 0 ? "left" : "right");
        const double middle = kLaneTop[c] + kLaneHeight / 2.0;
        // Full scale reaches 98 pixels from the middle, 2 short of the lane's edge.
        const double scale = kLaneHeight / 2.0 - 2.0;
        SetColour(cr, kWave[c]);
        cairo_set_line_width(cr, 1.0);
        for (int x = 0; x < kPlotWidth; ++x) {
            const WaveformPlot::Column& column = plot.Channel(c)[static_cast<size_t>(x)];
            const double top = middle - column.high * scale;
            // y grows downwards. The minimum of one pixel keeps silence visible: a high and low of
            // 0 give a line from the middle to one pixel below.
            const double bottom = std::max(top + 1.0, middle - column.low * scale);
            cairo_move_to(cr, kLeft + x + 0.5, top);
            cairo_line_to(cr, kLeft + x + 0.5, bottom);
        }
        cairo_stroke(cr);
    }

    // Beat lines from the transport; with a pattern, its steps and its start in its own time.
    const bool patternTime = grid && !grid->hostSync;
    const double bpm = patternTime ? grid->bpm : timeline.bpm;
    const double firstBeat = patternTime ? 0.0 : timeline.startBeat;
    // At 120 quarter notes a minute and 44100 Hz a beat is 22050 frames; a plot of 705600 frames
    // (32 beats) across 1520 pixels gives it 47.5 pixels.
    const double framesPerBeat = 60.0 * timeline.sampleRate / bpm;
    const double pixelsPerFrame = static_cast<double>(kPlotWidth) / static_cast<double>(plot.TotalFrames());
    // Without a pattern a step is a beat and a bar has 4; with one, a bar is the pattern's whole
    // length.
    const int stepsPerBeat = grid ? grid->stepsPerBeat : 1;
    const int stepsPerBar = grid ? grid->Length() : 4;
    const double pixelsPerStep = framesPerBeat / stepsPerBeat * pixelsPerFrame;
    const double linesBottom = grid ? kStepsTop + kNumSounds * kStepRowHeight : kStepsTop - kLaneGap;
    const auto stepX = [&](long long step) {
        return kLeft + (static_cast<double>(step) / stepsPerBeat - firstBeat) * framesPerBeat * pixelsPerFrame;
    };
    if (grid) {
        for (int row = 0; row < kNumSounds; ++row) {
            Text(cr, 8, kStepsTop + row * kStepRowHeight + kStepRowHeight / 2.0 + 5, "Snd" + std::to_string(row + 1));
        }
    }
    // Keeps lines, bar numbers and step boxes out of the side margins. The row names stand left of
    // the plot, so they must be drawn before this.
    cairo_rectangle(cr, kLeft, 0, kPlotWidth, height);
    cairo_clip(cr);
    int barsLabelled = 0;
    // Starts at the first step on or after firstBeat, step 6 for beat 1.5 with 4 steps to a beat;
    // the 1e-9 stops a rounding error from skipping it. Only the break ends the loop, so x must
    // grow with each step.
    for (auto step = static_cast<long long>(std::ceil(firstBeat * stepsPerBeat - 1e-9));; ++step) {
        const double x = stepX(step);
        if (x >= kLeft + kPlotWidth) {
            break;
        }
        // The % operator keeps the sign of step, which is negative before beat 0: in a bar of 16,
        // step -1 gives 15. inBar indexes the pattern below, so it may not be negative.
        const long long inBar = ((step % stepsPerBar) + stepsPerBar) % stepsPerBar;
        if (inBar == 0) {
            VerticalLine(cr, x, kTitleHeight, linesBottom, 0.55);
            // Labels every nth bar, n being how many whole bars fit into 60 pixels, at least 1:
            // bars 10 pixels wide get every sixth number, bars of 190 pixels every one.
            if (barsLabelled++ % std::max(1, static_cast<int>(60.0 / (pixelsPerStep * stepsPerBar))) == 0) {
                Text(cr, x + 3, linesBottom + 18, std::to_string(step / stepsPerBar + 1), 11.0);
            }
        } else if (step % stepsPerBeat == 0 && pixelsPerStep * stepsPerBeat >= 4.0) {
            VerticalLine(cr, x, kTitleHeight, linesBottom, 0.22);
        } else if (pixelsPerStep >= 6.0) {
            VerticalLine(cr, x, kTitleHeight, linesBottom, 0.08);
        }
        if (!grid) {
            continue;
        }
        for (int sound = 0; sound < kNumSounds; ++sound) {
            if (grid->steps[sound][inBar]) {
                // Sound index 0 goes into the bottom row, so that the boxes match the row names.
                const int row = kNumSounds - 1 - sound;
                SetColour(cr, kSoundColour[row]);
                cairo_rectangle(cr, x + 1, kStepsTop + row * kStepRowHeight + 3, std::max(1.0, pixelsPerStep - 2),
                                kStepRowHeight - 6);
                cairo_fill(cr);
            }
        }
    }
    cairo_surface_flush(surface.get());
    // cairo hands over the PNG piece by piece; a short write becomes an error status, which makes
    // Draw return false.
    const auto put = [](void* out, const unsigned char* data, unsigned int length) {
        return std::fwrite(data, 1, length, static_cast<FILE*>(out)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_WRITE_ERROR;
    };
    return cairo_surface_write_to_png_stream(surface.get(), put, file) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

// C linkage and default visibility let the host find this by its plain name. Such a lookup checks
// no types, so host and module must be built with the same headers.
extern "C" [[gnu::visibility("default")]] bool TolvaneDrawWaveformPlot(const WaveformPlot& plot, FILE* file,
                                                                      const std::string& title,
                                                                      const PlotTimeline& timeline,
                                                                      const PatternGrid* grid)
{
    return Draw(plot, file, title, timeline, grid);
}

// The drawing library's process-wide font caches, whoever in the process drew with it.
extern "C" [[gnu::visibility("default")]] void TolvaneReleaseDrawingCaches()
{
    // Comes before FcFini, as cairo's font caches hold fontconfig data. It needs the process's
    // cairo objects gone; those of Draw are released when it returns.
    cairo_debug_reset_static_data();
    FcFini();
}
