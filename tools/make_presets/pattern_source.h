// Factory pattern sources: a small readable text format (described in the README) that becomes
// the state a factory pattern file holds. Build time and tests only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/state.h"

// Builds state from the text of a source; false with error set to "source:line: what" when the
// text is not valid or leaves a value outside its range. source names the text in messages.
bool ParsePatternSource(const std::string& text, const std::string& source, ExternalStateData_v2& state,
                        std::string& error);

// The program file of a state: the big-endian VST header, then the state image as its chunk.
std::vector<uint8_t> MakeProgramFile(const ExternalStateData_v2& state);
