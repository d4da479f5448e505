// Cairo, the X client and fontconfig, loaded when the toolkit first opens a window (on the screen
// or offscreen) rather than with the module: a plug-in loaded only to play, in a render or in a
// host's scan of its plug-ins, loads neither them nor the libraries beneath them. The toolkit
// calls their functions by their own names, which drawing_libraries.cpp defines, forwarding to the
// loaded libraries. Any thread; the libraries are loaded once, for good.
#pragma once

#include <string>

// True once all three are loaded, loading them at the first call; false with why set, naming
// the library that cannot be loaded or the function it lacks.
bool LoadDrawingLibraries(std::string& why);
