// Single fields of the state that one thread writes while another reads them: read and written
// whole through std::atomic_ref, so no value tears and the records keep their byte layout.
// Relaxed order: a change takes effect at the next block that reads it; whole-state changes go
// through the state guard instead.
#pragma once

#include <atomic>
#include <cstddef>

template <typename T>
T Relaxed(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <typename T, typename V>
void SetRelaxed(T& field, V value)
{
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_relaxed);
}

// A count that says how many entries of an array a reader may use: the writer fills the entries
// first and then publishes the count with a release store; the reader loads it with acquire before
// it reads the entries.
template <typename T, typename V>
void SetReleased(T& field, V value)
{
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_release);
}

template <typename T>
T Acquired(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

// Text into a fixed array, cut to fit, one character at a time: a reader on another thread sees
// every character whole, and the array's last byte stays its terminator throughout.
template <size_t N>
void SetRelaxedText(char (&target)[N], const char* text)
{
    size_t i = 0;
    for (; text && text[i] && i + 1 < N; ++i) {
        SetRelaxed(target[i], text[i]);
    }
    for (; i < N; ++i) {
        SetRelaxed(target[i], '\0');
    }
}
