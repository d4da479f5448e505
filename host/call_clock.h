// Times the host's calls into the plug-in. A render makes one or two a block, tens of thousands
// of them, so the clock must cost little beside the calls: on x86-64 with an invariant time-stamp
// counter it reads the counter (a third of the steady clock's cost on a virtual machine) and turns
// ticks into seconds at the rate the counter kept against the steady clock since the clock was
// made; elsewhere it reads the steady clock. Any thread; the ticks of one clock only.
#pragma once

#include <chrono>
#include <cstdint>

class CallClock {
public:
    CallClock();

    uint64_t Now() const
    {
#if defined(__x86_64__)
        if (counts) {
            return __builtin_ia32_rdtsc();
        }
#endif
        return SteadyNanoseconds();
    }
    // The ticks as seconds, at the rate measured from the clock's making to this call.
    double Seconds(uint64_t ticks) const;

private:
    static uint64_t SteadyNanoseconds();

    bool counts = false;  // reads the time-stamp counter, not the steady clock
    std::chrono::steady_clock::time_point madeAt;
    uint64_t madeAtTicks = 0;
};

// Adds the ticks from its making to its end to a total.
class TimedCall {
public:
    TimedCall(const CallClock& clock, uint64_t& total) : clock(clock), total(total), start(clock.Now()) {}
    ~TimedCall() { total += clock.Now() - start; }
    TimedCall(const TimedCall&) = delete;
    TimedCall& operator=(const TimedCall&) = delete;

private:
    const CallClock& clock;
    uint64_t& total;
    const uint64_t start;
};
