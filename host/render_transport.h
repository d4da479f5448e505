// The transport that tolvane-render plays, as DAWs do: blocks at the start position with the
// transport stopped, then playing at the tempo, with locates at given times and a loop. It says
// where each block starts and how long a block may be, so that a jump falls on a block start.
// Main thread of the render host.
#pragma once

#include <optional>
#include <vector>

struct TransportLocate {
    double beat = 0.0;      // where the transport jumps to, in quarter notes
    long long frame = 0;    // the output frame at which it does
};

struct TransportLoop {
    double start = 0.0;  // quarter notes; the first frame at or after end plays start
    double end = 0.0;
};

struct TransportPlan {
    double sampleRate = 44100.0;
    double tempo = 120.0;
    double startBeat = 0.0;
    int stoppedBlocks = 0;                // blocks before playing, not written to the output
    std::vector<TransportLocate> locates;  // in any order
    std::optional<TransportLoop> loop;
};

class RenderTransport {
public:
    explicit RenderTransport(const TransportPlan& plan);

    // The block about to run at output frame `done` (the frames written so far), wanting `frames`:
    // applies a jump due at `done`, then gives the frames the block may have without passing the next
    // jump. While stopped blocks remain, `done` is 0 and the block is one of them.
    int Begin(long long done, int frames);
    // The block has run: one stopped block fewer.
    void End();

    bool Stopped() const { return stoppedLeft > 0; }
    bool Playing() const { return !Stopped(); }
    double Beat() const { return beat; }    // quarter-note position of the block's first frame
    bool Moved() const { return moved; }    // the block starts, locates or loops the transport

private:
    // The first output frame at or after `from` whose position reaches the loop's end; -1 when none.
    long long LoopEndFrame(long long from) const;

    double beatsPerFrame;
    std::vector<TransportLocate> locates;  // by frame
    std::optional<TransportLoop> loop;
    int stoppedLeft;
    size_t nextLocate = 0;
    long long segmentFrame = 0;  // the output frame where the transport last started or jumped
    double segmentBeat;          // its position there
    double beat;
    bool moved = true;
};
