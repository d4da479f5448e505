// The diagnostic trace log "tolvane_effects.log" on the user's desktop, always on.
// Any thread. Lines traced on an audio thread (one that called MarkAudioThread) go into a fixed
// lock-free ring that a writer thread empties; a full ring drops the line, as it does an
// audio-thread line longer than 64 KiB. Other threads write each line whole, of any length, with
// one call. When the next line would take the log past 8 MiB, the log is renamed
// "tolvane_effects.log.1" (replacing an older one) and a new log starts with that line.
#pragma once

#include <cstdio>
#include <string>

extern FILE* tracefile;
extern std::string tracepathstring;
extern const char* tracepath;

void InitTracePath();
void DoTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "NAME() start" now and "NAME() end" when it goes. Scopes are named by literals in the
// code, so the name is kept, not copied, and never cut.
class TraceScope {
public:
    template <size_t N>
    explicit TraceScope(const char (&name)[N]) : Name(name)
    {
        Start();
    }
    ~TraceScope();

    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;
    static void* operator new(size_t) = delete;

private:
    void Start();

    const char* Name;
};

// Marks the calling thread as real-time for the rest of its life: hosts call parameter changes on
// their audio threads too, between blocks. Real-time safe; the audio entry points call it first.
void MarkAudioThread();

// Held by each plug-in instance for its life, after its last line: once the last is gone, the
// thread that writes the audio-thread lines writes what the ring holds and ends, unwaited for, so
// that no thread of the plug-in's is left to a host that keeps the module loaded. The next line
// traced off an audio thread starts it again.
class TraceUser {
public:
    TraceUser();
    ~TraceUser();
    TraceUser(const TraceUser&) = delete;
    TraceUser& operator=(const TraceUser&) = delete;
};

// Audio-thread lines dropped, the ring being full or the line too long, since the process started.
unsigned long TraceLinesDropped();

// Tests: the size past which the log starts anew (0 restores 8 MiB).
void SetTraceLogLimitForTesting(long bytes);

// Tests: writes out what the ring holds, closes the file and forgets the path, so that the
// next line looks the desktop folder up again; the calling thread is no longer marked real-time.
void ResetTraceForTesting();
