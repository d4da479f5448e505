// The cost of one trace line: on a host thread, formatted and written to the log with one call
// (the size and identity checks that keep the log bounded included); on an audio thread, formatted
// into the ring only. The log goes to a folder of the benchmark's own and starts anew at 8 MiB, so
// the host-thread figure includes its renames.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>
#include <thread>

#include "platform/trace.h"

namespace {

void UseScratchHome()
{
    static const bool ready = [] {
        char folder[] = "/tmp/tolvane-bench-trace-XXXXXX";
        setenv("HOME", mkdtemp(folder), 1);
        unsetenv("XDG_CONFIG_HOME");
        ResetTraceForTesting();
        return true;
    }();
    benchmark::DoNotOptimize(ready);
}

void HostThreadLine(benchmark::State& run)
{
    UseScratchHome();
    for (auto _ : run) {
        DoTrace("BaseDLL::getParameter() start index = %d, %p", 7, static_cast<void*>(&run));
    }
}
BENCHMARK(HostThreadLine);

void AudioThreadLine(benchmark::State& run)
{
    UseScratchHome();
    // Marking is for life, so the audio side runs on a thread of its own.
    std::thread audio([&] {
        MarkAudioThread();
        for (auto _ : run) {
            DoTrace("BaseDLL::setParameter() start index = %d, value = %f", 7, 0.5);
        }
    });
    audio.join();
    ResetTraceForTesting();
}
BENCHMARK(AudioThreadLine);

}  // namespace
