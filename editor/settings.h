// The editor's fixed texts that are ours to choose. Any thread.
#pragma once

// The product's web site: shown in the about box and opened by a click on it.
inline constexpr const char* kProductWebAddress = "https://tolvane.org/";
