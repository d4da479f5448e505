// A system error number as the system words it, for messages. Any thread.
#pragma once

#include <string>

std::string SystemErrorText(int code);
