// Parameter display texts: maxLen counts characters, the buffer needs maxLen + 1. Any thread,
// real-time safe.
#pragma once

#include <cstdint>

// Integer part, a point, then truncated fraction digits up to maxLen characters in all, sign
// included; a value above 99999999, below -9999999 or not a number leaves the text unchanged.
void FloatToText(float value, char* text, int32_t maxLen);
// "-oo" for 0 or less, else FloatToText of 20 log10(value).
void DecibelsToText(float value, char* text, int32_t maxLen);
