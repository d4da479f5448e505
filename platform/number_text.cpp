/*
 * Formats parameter values in a local buffer, then copies at most maxLen characters to the
 * caller's.
 */
#include "platform/number_text.h"

#include <cmath>
#include <cstdio>

void FloatToText(float value, char* text, int32_t maxLen)
{
    double v = value;
    if (!std::isfinite(v) || v > 99999999.0 || v < -9999999.0) {
        return;
    }
    const bool negative = v < 0;
    const double magnitude = std::fabs(v);
    const double whole = std::floor(magnitude);

    char digits[32];
    int length = std::snprintf(digits, sizeof digits, "%s%.0f.", negative ? "-" : "", whole);
    const int fractionDigits = maxLen - length;
    if (fractionDigits > 0) {
        // Scaling and flooring truncates, and the zero padding keeps leading zeros: 1.0625 with
        // maxLen 6 leaves 4 digits after "1.", 625 is printed as "0625", giving "1.0625".
        const double fraction = std::floor((magnitude - whole) * std::pow(10.0, fractionDigits));
        std::snprintf(digits + length, sizeof digits - static_cast<size_t>(length), "%0*.0f", fractionDigits,
                      fraction);
    }
    // A long integer part is cut here: 12345 with maxLen 4 gives "1234".
    std::snprintf(text, static_cast<size_t>(maxLen) + 1, "%s", digits);
}

void DecibelsToText(float value, char* text, int32_t maxLen)
{
    if (value <= 0.0f) {
        std::snprintf(text, static_cast<size_t>(maxLen) + 1, "%s", "-oo");
        return;
    }
    // For example, 0.5 is about -6.0206 dB, shown as "-6.020" with maxLen 6.
    FloatToText(static_cast<float>(20.0 * std::log10(static_cast<double>(value))), text, maxLen);
}
