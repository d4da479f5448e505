#include "state/relaxed.h"

// Out of line, so that the words are accessed only here: the records' own field types never meet
// these four-byte views in one function.
void CopyWordsRelaxed(void* destination, const void* source, size_t bytes)
{
    auto* to = static_cast<uint32_t*>(destination);
    auto* from = static_cast<uint32_t*>(const_cast<void*>(source));
    for (size_t i = 0; i < bytes / 4; ++i) {
        const uint32_t word = std::atomic_ref<uint32_t>(from[i]).load(std::memory_order_relaxed);
        std::atomic_ref<uint32_t>(to[i]).store(word, std::memory_order_relaxed);
    }
}
