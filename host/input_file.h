// The render host's input files: each failure is one message that names the file and says what is
// wrong with it. Main thread.
#pragma once

#include <string>
#include <vector>

// False, with error "FAILURE PATH: REASON", when path is missing, a folder, cannot be opened or is
// an empty file. failure says what was being done, e.g. "cannot read MIDI file".
bool CheckInputFile(const std::string& path, const std::string& failure, std::string& error);

// Reads the whole file after the same checks; a read that fails part-way is an error too.
bool ReadInputFile(const std::string& path, const std::string& failure, std::vector<unsigned char>& bytes,
                   std::string& error);
