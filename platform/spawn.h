// Starting helper programs without a shell. GUI or host thread; never waits for the program.
#pragma once

#include <string>
#include <vector>

// Runs argv[0] (looked up in PATH) with the given arguments, detached: the call returns at once
// and leaves no zombie process behind. False when the program could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);
