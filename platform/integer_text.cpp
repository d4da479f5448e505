#include "platform/integer_text.h"

void myitoa(int value, char* buffer)
{
    // Work on the magnitude as unsigned so that the lowest int has one.
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0) {
        *buffer++ = '-';
        magnitude = 0u - magnitude;
    }
    unsigned power = 1;
    int digits = 1;
    while (magnitude / power >= 10) {
        power *= 10;
        ++digits;
    }
    for (int i = 0; i < digits; ++i) {
        *buffer++ = static_cast<char>('0' + (magnitude / power) % 10);
        power /= 10;
    }
    *buffer = 0;
}
