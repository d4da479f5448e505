#include "platform/trace.h"

#include <sys/stat.h>
#include <sys/uio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/folders.h"

FILE* tracefile = nullptr;
std::string tracepathstring;
const char* tracepath = nullptr;

namespace {

// Audio-thread lines take as many consecutive slots as their text needs; a line never wraps
// around the end, so the writer reads it in one piece.
constexpr size_t kSlotBytes = 128;
constexpr size_t kRingSlots = 1024;
constexpr size_t kLongestSpan = kRingSlots / 2;  // longer audio-thread lines are dropped whole

constexpr long kDefaultLogLimit = 8L << 20;
long logLimit = kDefaultLogLimit;  // under fileMutex

// Initial-exec keeps the flag in static TLS, so the audio thread's first access allocates nothing.
__attribute__((tls_model("initial-exec"))) thread_local bool onAudioThread = false;

// Bounded multi-producer ring (several instances may run on several audio threads), one consumer.
// A slot's sequence tells whose turn it is: a slot is free for position p when it holds p, and the
// first slot of a line holds p + 1 once the whole line is written. The consumer frees slots in
// order, so a line's last slot being free means all of its slots are.
class TraceRing {
public:
    TraceRing()
    {
        for (size_t i = 0; i < kRingSlots; ++i) {
            slots[i].sequence.store(i, std::memory_order_relaxed);
        }
    }

    bool Push(const char* format, va_list args)
    {
        va_list measuring;
        va_copy(measuring, args);
        const int length = std::vsnprintf(nullptr, 0, format, measuring);
        va_end(measuring);
        // vsnprintf also writes the terminator.
        const size_t span = length < 0 ? 0 : (static_cast<size_t>(length) + kSlotBytes) / kSlotBytes;
        if (span == 0 || span > kLongestSpan) {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        size_t position = head.load(std::memory_order_relaxed);
        for (;;) {
            const size_t offset = position % kRingSlots;
            const size_t skip = offset + span > kRingSlots ? kRingSlots - offset : 0;
            const size_t last = position + skip + span - 1;
            const size_t sequence = slots[last % kRingSlots].sequence.load(std::memory_order_acquire);
            const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(last);
            if (difference == 0) {
                if (head.compare_exchange_weak(position, last + 1, std::memory_order_relaxed)) {
                    if (skip > 0) {
                        Publish(position, skip, -1);
                    }
                    const size_t start = position + skip;
                    std::vsnprintf(&text[(start % kRingSlots) * kSlotBytes], span * kSlotBytes, format, args);
                    Publish(start, span, length);
                    return true;
                }
            } else if (difference < 0) {
                dropped.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else {
                position = head.load(std::memory_order_relaxed);
            }
        }
    }

    // Consumer only: hands the published lines to write, oldest first, all at once, and frees their
    // slots once written. A line takes one slot at least, so one pass finds all the ring holds.
    template <typename WriteLines>
    void Drain(WriteLines write)
    {
        std::array<iovec, kRingSlots> lines;
        size_t count = 0;
        size_t end = tail;
        for (;;) {
            const Slot& first = slots[end % kRingSlots];
            if (first.sequence.load(std::memory_order_acquire) != end + 1) {
                break;
            }
            if (first.length >= 0) {
                lines[count++] = {&text[(end % kRingSlots) * kSlotBytes], static_cast<size_t>(first.length)};
            }
            end += first.span;
        }
        if (count > 0) {
            write(lines.data(), count);
        }
        for (; tail != end; ++tail) {
            slots[tail % kRingSlots].sequence.store(tail + kRingSlots, std::memory_order_release);
        }
    }

    std::atomic<unsigned long> dropped{0};

private:
    struct Slot {
        std::atomic<size_t> sequence;
        size_t span = 0;  // slots taken, this one included
        int length = 0;   // characters of the line; -1 for slots skipped at the end of the ring
    };

    void Publish(size_t position, size_t span, int length)
    {
        Slot& slot = slots[position % kRingSlots];
        slot.span = span;
        slot.length = length;
        slot.sequence.store(position + 1, std::memory_order_release);
    }

    std::array<Slot, kRingSlots> slots;
    std::array<char, kRingSlots * kSlotBytes> text;
    std::atomic<size_t> head{0};
    size_t tail = 0;
};

std::mutex fileMutex;  // never taken on an audio thread

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The open log's size, reopening it when another process has moved it away.
bool OpenLogLocked(struct stat& open)
{
    if (tracefile) {
        struct stat named {};
        if (fstat(fileno(tracefile), &open) == 0 && stat(tracepath, &named) == 0 && SameFile(open, named)) {
            return true;
        }
        std::fclose(tracefile);
        tracefile = nullptr;
    }
    if (!tracepath) {
        InitTracePath();
    }
    tracefile = std::fopen(tracepath, "a+");
    return tracefile && fstat(fileno(tracefile), &open) == 0;  // when not, the line is dropped
}

// A line that would carry the log past its limit starts a new one: the full log becomes the
// ".1" file, replacing an older one, so that the two never hold more than twice the limit.
// Each call writes whole lines, so that lines of other processes appending to the same log never
// cut into them, and as many as one call takes.
void WriteLinesLocked(const iovec* lines, size_t count)
{
    struct stat open {};
    if (!OpenLogLocked(open)) {
        return;
    }
    long size = open.st_size;
    std::array<iovec, IOV_MAX> parts;
    size_t used = 0;
    const auto writeParts = [&] {
        if (used > 0) {
            [[maybe_unused]] const ssize_t written = writev(fileno(tracefile), parts.data(), static_cast<int>(used));
            used = 0;
        }
    };
    for (size_t i = 0; i < count; ++i) {
        const long length = static_cast<long>(lines[i].iov_len);
        if (size > 0 && size + length + 1 > logLimit) {
            writeParts();
            std::rename(tracepath, (tracepathstring + ".1").c_str());
            if (!OpenLogLocked(open)) {
                return;
            }
            size = open.st_size;
        }
        if (used + 2 > parts.size()) {
            writeParts();
        }
        parts[used++] = lines[i];
        parts[used++] = {const_cast<char*>("\n"), 1};
        size += length + 1;
    }
    writeParts();
}

// Writes the ring's lines to the file every few milliseconds, from the first line traced off an
// audio thread until no instance is left or the module is unloaded.
class RingWriter {
public:
    void EnsureRunning()
    {
        if (running.load(std::memory_order_acquire)) {
            return;
        }
        const std::lock_guard<std::mutex> lock(runMutex);
        if (running.load(std::memory_order_relaxed)) {
            return;
        }
        if (thread.joinable()) {
            thread.join();  // ended by End, or on its way
        }
        stopping = false;
        thread = std::thread([this] { Run(); });
        running.store(true, std::memory_order_release);
    }

    // The thread writes what the ring holds and ends, without being waited for: waking a thread
    // that sleeps can take a virtual machine a tenth of a millisecond and more, which its ending
    // then spends beside whatever the caller does next.
    void End()
    {
        const std::lock_guard<std::mutex> lock(runMutex);
        if (!running.load(std::memory_order_relaxed)) {
            return;
        }
        running.store(false, std::memory_order_relaxed);
        {
            const std::lock_guard<std::mutex> wakeLock(wakeMutex);
            stopping = true;
        }
        wake.notify_one();
    }

    // The last lines are written here, rather than by the thread once woken, so that the unload
    // waits only for the thread to end.
    ~RingWriter()
    {
        Flush();
        End();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void Flush()
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        ring.Drain(WriteLinesLocked);
    }

    TraceRing ring;

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(wakeMutex);
        while (!stopping) {
            wake.wait_for(lock, std::chrono::milliseconds(20));
            Flush();
        }
    }

    std::atomic<bool> running{false};
    std::mutex runMutex;  // starting and ending the thread
    std::thread thread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;  // under wakeMutex, or runMutex while no thread runs
};

std::atomic<int> traceUsers{0};  // plug-in instances alive

RingWriter& Writer()
{
    static RingWriter writer;
    return writer;
}

}  // namespace

void InitTracePath()
{
    tracepathstring = DesktopFolder() + "/tolvane_effects.log";
    tracepath = tracepathstring.c_str();
}

void DoTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (onAudioThread) {
        Writer().ring.Push(format, args);
        va_end(args);
        return;
    }
    va_list again;
    va_copy(again, args);
    char text[512];
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string longer;
    if (length >= static_cast<int>(sizeof text)) {
        longer.resize(static_cast<size_t>(length));
        std::vsnprintf(longer.data(), longer.size() + 1, format, again);
    }
    va_end(again);
    if (length < 0) {
        return;
    }
    Writer().EnsureRunning();
    std::lock_guard<std::mutex> lock(fileMutex);
    const iovec line{longer.empty() ? text : longer.data(), static_cast<size_t>(length)};
    WriteLinesLocked(&line, 1);
}

TraceUser::TraceUser()
{
    traceUsers.fetch_add(1, std::memory_order_relaxed);
}

TraceUser::~TraceUser()
{
    if (traceUsers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        Writer().End();
    }
}

void TraceScope::Start()
{
    DoTrace("%s() start", Name);
}

TraceScope::~TraceScope()
{
    DoTrace("%s() end", Name);
}

void MarkAudioThread()
{
    onAudioThread = true;
}

unsigned long TraceLinesDropped()
{
    return Writer().ring.dropped.load(std::memory_order_relaxed);
}

void SetTraceLogLimitForTesting(long bytes)
{
    std::lock_guard<std::mutex> lock(fileMutex);
    logLimit = bytes > 0 ? bytes : kDefaultLogLimit;
}

void ResetTraceForTesting()
{
    Writer().Flush();
    std::lock_guard<std::mutex> lock(fileMutex);
    if (tracefile) {
        std::fclose(tracefile);
        tracefile = nullptr;
    }
    tracepath = nullptr;
    tracepathstring.clear();
    onAudioThread = false;
}
