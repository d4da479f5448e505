// Texts kept in the fixed arrays of the controls. Any thread.
#pragma once

#include <cstddef>

// Copies text into a fixed array, cut to fit and terminated.
template <size_t N>
void CopyText(char (&target)[N], const char* text)
{
    size_t i = 0;
    for (; text && text[i] && i + 1 < N; ++i) {
        target[i] = text[i];
    }
    target[i] = 0;
}
