#include "platform/trace.h"

#include <array>
#include <atomic>
#include <chrono>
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

constexpr size_t kLineCapacity = 256;
constexpr size_t kRingSlots = 512;

// Initial-exec keeps the flag in static TLS, so the audio thread's first access allocates nothing.
__attribute__((tls_model("initial-exec"))) thread_local bool onAudioThread = false;

// Bounded multi-producer ring (several instances may run on several audio threads), one consumer.
// A slot's sequence tells whose turn it is, so a record is published only once completely written.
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
        size_t position = head.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = slots[position % kRingSlots];
            const size_t sequence = slot.sequence.load(std::memory_order_acquire);
            const intptr_t difference = static_cast<intptr_t>(sequence) - static_cast<intptr_t>(position);
            if (difference == 0) {
                if (head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    std::vsnprintf(slot.text, kLineCapacity, format, args);
                    slot.sequence.store(position + 1, std::memory_order_release);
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

    // Consumer only: hands each published line to write, oldest first.
    template <typename Write>
    void Drain(Write write)
    {
        for (;;) {
            Slot& slot = slots[tail % kRingSlots];
            if (slot.sequence.load(std::memory_order_acquire) != tail + 1) {
                return;
            }
            write(slot.text);
            slot.sequence.store(tail + kRingSlots, std::memory_order_release);
            ++tail;
        }
    }

    std::atomic<unsigned long> dropped{0};

private:
    struct Slot {
        std::atomic<size_t> sequence;
        char text[kLineCapacity];
    };
    std::array<Slot, kRingSlots> slots;
    std::atomic<size_t> head{0};
    size_t tail = 0;
};

std::mutex fileMutex;  // never taken on an audio thread

void WriteLineLocked(const char* text)
{
    if (!tracefile) {
        if (!tracepath) {
            InitTracePath();
        }
        tracefile = std::fopen(tracepath, "a+");
        if (!tracefile) {
            return;  // dropped; the next line tries again
        }
    }
    char line[kLineCapacity + 2];
    const int length = std::snprintf(line, sizeof line, "%s\n", text);
    std::fwrite(line, 1, static_cast<size_t>(length), tracefile);
    std::fflush(tracefile);
}

// Writes the ring's lines to the file every few milliseconds, until the module is unloaded.
class RingWriter {
public:
    void EnsureRunning()
    {
        std::call_once(started, [this] { thread = std::thread([this] { Run(); }); });
    }

    ~RingWriter()
    {
        {
            std::lock_guard<std::mutex> lock(wakeMutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void Flush()
    {
        std::lock_guard<std::mutex> lock(fileMutex);
        ring.Drain(WriteLineLocked);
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

    std::once_flag started;
    std::thread thread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;
};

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
    } else {
        char text[kLineCapacity];
        std::vsnprintf(text, sizeof text, format, args);
        Writer().EnsureRunning();
        std::lock_guard<std::mutex> lock(fileMutex);
        WriteLineLocked(text);
    }
    va_end(args);
}

TraceScope::TraceScope(const char* name)
{
    std::snprintf(Name, sizeof Name, "%s", name);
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
