#include "host/sound_libraries.h"

#include "platform/shared_library.h"

bool LoadSoundFileFunctions(const char* soname, SoundFileFunctions& functions, std::string& why)
{
    return SharedLibrary(soname, "audio file", why)
        .Find("sf_open", functions.open)
        .Find("sf_open_fd", functions.openDescriptor)
        .Find("sf_command", functions.command)
        .Find("sf_readf_float", functions.readFrames)
        .Find("sf_writef_float", functions.writeFrames)
        .Find("sf_close", functions.close)
        .Find("sf_strerror", functions.errorText)
        .Find("sf_error_number", functions.errorNumberText)
        .Complete();
}

bool LoadSampleRateFunctions(const char* soname, SampleRateFunctions& functions, std::string& why)
{
    return SharedLibrary(soname, "sample rate conversion", why)
        .Find("src_simple", functions.convert)
        .Find("src_strerror", functions.errorText)
        .Complete();
}

// Thread-safe: the first caller loads, any other waits for it.
const SoundFileFunctions* SoundFileLibrary(std::string& why)
{
    static const LoadedFunctions<SoundFileFunctions> library(
        [](SoundFileFunctions& functions, std::string& failure) {
            return LoadSoundFileFunctions("libsndfile.so.1", functions, failure);
        });
    return library.Get(why);
}

const SampleRateFunctions* SampleRateLibrary(std::string& why)
{
    static const LoadedFunctions<SampleRateFunctions> library(
        [](SampleRateFunctions& functions, std::string& failure) {
            return LoadSampleRateFunctions("libsamplerate.so.0", functions, failure);
        });
    return library.Get(why);
}
