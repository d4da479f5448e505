// libsndfile and libsamplerate, loaded when first used rather than with the program: a render does
// not wait for them and the codec libraries beneath libsndfile before it starts, and the writer's
// thread loads them while the first blocks render. Any thread. libsamplerate is loaded once, for
// good; libsndfile only while it is held, so that a render unloads it, and the codec libraries
// beneath it, while it waits for the disk, not in the end of the process.
#pragma once

#include <samplerate.h>
#include <sndfile.h>

#include <memory>
#include <string>

// The functions of libsndfile the host calls.
struct SoundFileFunctions {
    decltype(&sf_open) open = nullptr;
    decltype(&sf_open_fd) openDescriptor = nullptr;
    decltype(&sf_command) command = nullptr;
    decltype(&sf_readf_float) readFrames = nullptr;
    decltype(&sf_writef_float) writeFrames = nullptr;
    decltype(&sf_close) close = nullptr;
    decltype(&sf_strerror) errorText = nullptr;
    decltype(&sf_error_number) errorNumberText = nullptr;
};

// The functions of libsamplerate the host calls.
struct SampleRateFunctions {
    decltype(&src_simple) convert = nullptr;
    decltype(&src_strerror) errorText = nullptr;
};

// libsndfile's functions while held: the first holder loads the library and the last one to let go
// unloads it (the library and those beneath it register nothing with the process that would
// outlive them); null with why set when it cannot be loaded.
std::shared_ptr<const SoundFileFunctions> SoundFileLibrary(std::string& why);
// The loaded library's functions; null with why set when it cannot be loaded, the same each call.
const SampleRateFunctions* SampleRateLibrary(std::string& why);

// Loads the library of that file name and fills functions from it; false with why set, saying
// which library cannot be loaded or lacks which function. SoundFileLibrary and SampleRateLibrary
// call them with the names Debian gives the libraries. Given held, the library is kept only until
// CloseSharedLibrary(*held), else for good.
bool LoadSoundFileFunctions(const char* soname, SoundFileFunctions& functions, std::string& why,
                            void** held = nullptr);
bool LoadSampleRateFunctions(const char* soname, SampleRateFunctions& functions, std::string& why);
