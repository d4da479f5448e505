// The diagnostic trace log "tolvane_effects.log" on the user's desktop, always on.
// Any thread. Lines traced on an audio thread (one that called MarkAudioThread) go into a fixed
// lock-free ring that a writer thread empties; a full ring drops the line. Other threads write
// each line whole with one call and flush it.
#pragma once

#include <cstdio>
#include <string>

extern FILE* tracefile;
extern std::string tracepathstring;
extern const char* tracepath;

void InitTracePath();
void DoTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

class TraceScope {
public:
    explicit TraceScope(const char* name);
    ~TraceScope();

    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    static void* operator new(size_t) = delete;

private:
    char Name[64];
};

// Marks the calling thread as real-time for the rest of its life: hosts call parameter changes on
// their audio threads too, between blocks. Real-time safe; the audio entry points call it first.
void MarkAudioThread();

// Lines dropped because the ring was full, since the process started.
unsigned long TraceLinesDropped();

// Tests: writes out what the ring holds, closes the file and forgets the path, so that the
// next line looks the desktop folder up again; the calling thread is no longer marked real-time.
void ResetTraceForTesting();
