// The one guard for whole-state replacements (chunk, factory pattern, sound file, factory sound,
// randomize, paste, WAV swap). The audio callback tries it at the start of each block and never
// waits: while a loader holds it, that block plays the dry input. Loaders read their files first
// and hold it only while they copy.
#pragma once

#include <atomic>
#include <thread>

class StateGuard {
public:
    // Audio thread: true when the block may use the state; pair with LeaveAudio.
    bool TryEnterAudio() { return !held.exchange(true, std::memory_order_acquire); }
    void LeaveAudio() { held.store(false, std::memory_order_release); }

    // Loader threads: waits for the audio block in flight (if any) to finish.
    void Lock()
    {
        while (held.exchange(true, std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    void Unlock() { held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held{false};
};

// Loader side, for one scope.
class StateGuardLock {
public:
    explicit StateGuardLock(StateGuard& guard) : guard(guard) { guard.Lock(); }
    ~StateGuardLock() { guard.Unlock(); }
    StateGuardLock(const StateGuardLock&) = delete;
    StateGuardLock& operator=(const StateGuardLock&) = delete;

private:
    StateGuard& guard;
};
