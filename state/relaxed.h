// Single fields of the state that one thread writes while another reads them: read and written
// whole through std::atomic_ref, so no value tears and the records keep their byte layout.
// Relaxed order: a change takes effect at the next block that reads it; whole-state changes go
// through the state guard instead.
#pragma once

#include <atomic>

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
