/*
 * Relies on the GNU strerror_r, which returns the message and may leave the buffer unused.
 */
#include "platform/system_error.h"

#include <cstring>

std::string SystemErrorText(int code)
{
    char text[256];
    return strerror_r(code, text, sizeof text);
}
