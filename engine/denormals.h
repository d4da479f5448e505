// Flush-to-zero and denormals-are-zero for one audio block: denormal arithmetic in the feedback
// and filter memories is many times slower than normal arithmetic. Restores the caller's mode on
// exit, since the host's own code may depend on it. Audio thread, real-time safe.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

class DenormalScope {
public:
    DenormalScope()
    {
#if defined(__SSE__) || defined(__x86_64__)
        saved = _mm_getcsr();
        _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
        uint64_t mode;
        __asm__ __volatile__("mrs %0, fpcr" : "=r"(mode));
        saved = mode;
        mode |= kFlushToZeroArm;
        __asm__ __volatile__("msr fpcr, %0" : : "r"(mode));
#endif
    }

    ~DenormalScope()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr(static_cast<unsigned int>(saved));
#elif defined(__aarch64__)
        const uint64_t mode = saved;
        __asm__ __volatile__("msr fpcr, %0" : : "r"(mode));
#endif
    }

    DenormalScope(const DenormalScope&) = delete;
    DenormalScope& operator=(const DenormalScope&) = delete;
    static void* operator new(size_t) = delete;

private:
    static constexpr unsigned int kFlushToZero = 0x8000;
    static constexpr unsigned int kDenormalsAreZero = 0x0040;
    static constexpr uint64_t kFlushToZeroArm = uint64_t{1} << 24;
    uint64_t saved = 0;
};
