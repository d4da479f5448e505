/*
 * Splits a render into blocks that end where the next jump falls. Begin and End must bracket each
 * block: Begin applies the jumps due and works out the position, End counts off a stopped block
 * and clears the moved flag. Positions are counted from the last start or jump.
 */
#include "host/render_transport.h"

#include <algorithm>
#include <cmath>

RenderTransport::RenderTransport(const TransportPlan& plan)
    : beatsPerFrame(plan.tempo / (60.0 * plan.sampleRate)),
      locates(plan.locates),
      loop(plan.loop),
      stoppedLeft(std::max(0, plan.stoppedBlocks)),
      segmentBeat(plan.startBeat),
      beat(plan.startBeat)
{
    // Stable, so of several locates at one frame the last one given wins, as Begin applies them in
    // order.
    std::stable_sort(locates.begin(), locates.end(),
                     [](const TransportLocate& a, const TransportLocate& b) { return a.frame < b.frame; });
}

int RenderTransport::Begin(long long done, int frames)
{
    if (Stopped()) {
        beat = segmentBeat;
        return frames;
    }
    moved = done == 0;  // the first playing block starts the transport
    while (nextLocate < locates.size() && locates[nextLocate].frame <= done) {
        segmentFrame = done;
        segmentBeat = locates[nextLocate++].beat;
        moved = true;
    }
    // Tested after the locates, so a locate onto the loop's end or past it is not looped back.
    if (LoopEndFrame(segmentFrame) == done) {
        segmentFrame = done;
        segmentBeat = loop->start;
        moved = true;
    }
    beat = segmentBeat + static_cast<double>(done - segmentFrame) * beatsPerFrame;

    long long next = done + frames;
    if (nextLocate < locates.size()) {
        next = std::min(next, locates[nextLocate].frame);
    }
    if (const long long end = LoopEndFrame(done + 1); end >= 0) {
        next = std::min(next, end);
    }
    return static_cast<int>(std::max(1LL, next - done));
}

void RenderTransport::End()
{
    if (stoppedLeft > 0) {
        --stoppedLeft;
    }
    moved = false;
}

// At 120 quarter notes a minute and 48000 Hz a beat is 24000 frames, so a loop end 4 beats past
// the segment's start falls 96000 frames after it. The 1e-9 keeps a rounding error just above a
// whole number from adding a frame.
long long RenderTransport::LoopEndFrame(long long from) const
{
    if (!loop || segmentBeat >= loop->end) {
        return -1;
    }
    // Counted from the segment's start, so that no rounding carries over from one block to the next.
    const long long end = segmentFrame + static_cast<long long>(std::ceil((loop->end - segmentBeat) / beatsPerFrame - 1e-9));
    return end >= from ? end : -1;
}
