#include "host/call_clock.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// A counter that ticks at one rate whatever the processor's speed and sleep, the same on every
// core: the processor says so in the power-management leaf. Asked once, since a virtual machine
// answers the question through its hypervisor, in tens of microseconds.
bool HasInvariantCounter()
{
#if defined(__x86_64__)
    static const bool invariant = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx) && (edx & (1u << 8)) != 0;
    }();
    return invariant;
#else
    return false;
#endif
}

}  // namespace

CallClock::CallClock() : counts(HasInvariantCounter()), madeAt(std::chrono::steady_clock::now()), madeAtTicks(Now())
{
}

uint64_t CallClock::SteadyNanoseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

double CallClock::Seconds(uint64_t ticks) const
{
    if (!counts) {
        return static_cast<double>(ticks) * 1e-9;
    }
    const uint64_t elapsedTicks = Now() - madeAtTicks;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - madeAt).count();
    return elapsedTicks == 0 ? 0.0 : static_cast<double>(ticks) * elapsed / static_cast<double>(elapsedTicks);
}
