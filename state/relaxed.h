// Single fields of the state that one thread writes while another reads them: read and written
// whole through std::atomic_ref, so no value tears and the records keep their byte layout.
// Relaxed order: a change takes effect at the next block that reads it; whole-state changes go
// through the state guard instead.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// A count published after the entries it covers: the writer stores the entries, then the count
// with release; a reader that takes the count with acquire sees every entry it covers.
template <typename T>
T Acquired(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}

template <typename T, typename V>
void SetReleased(T& field, V value)
{
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_release);
}

// A record copied while other threads may write or read single fields of it (a parameter, a MIDI
// controller, the tempo the host set): four-byte words through relaxed atomics, so that the copy
// races with no single-field access and no four-byte field tears. Every multi-byte field of the
// records is four bytes on a four-byte boundary, so no field spans two words. Any thread but the
// audio thread; loaders copy into the live state only under the state guard.
void CopyWordsRelaxed(void* destination, const void* source, size_t bytes);

template <typename T>
void CopyRelaxed(T& destination, const T& source)
{
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) >= 4 && sizeof(T) % 4 == 0);
    CopyWordsRelaxed(&destination, &source, sizeof(T));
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
