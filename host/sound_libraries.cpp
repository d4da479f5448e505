#include "host/sound_libraries.h"

#include <dlfcn.h>

namespace {

// A library opened by its file name, whose functions are looked up one after the other; the first
// failure is kept in why and the lookups after it do nothing.
class Library {
public:
    Library(const char* soname, const char* what, std::string& why) : soname(soname), what(what), why(why)
    {
        // Kept for good: the libraries beneath libsndfile keep process-wide state.
        handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) {
            const char* reason = dlerror();
            Fail(" cannot be loaded" + (reason ? std::string(": ") + reason : std::string()));
        }
    }

    template <typename Function>
    Library& Find(const char* name, Function& function)
    {
        if (handle) {
            if (void* address = dlsym(handle, name)) {
                function = reinterpret_cast<Function>(address);
            } else {
                Fail(std::string(" has no ") + name);
            }
        }
        return *this;
    }

    bool Complete() const { return handle != nullptr; }

private:
    void Fail(const std::string& reason)
    {
        why = std::string("the ") + what + " library " + soname + reason;
        handle = nullptr;
    }

    const char* soname;
    const char* what;
    std::string& why;
    void* handle = nullptr;
};

// A library's functions, or why they cannot be had, found when it is made.
template <typename Functions>
class Loaded {
public:
    Loaded(bool (*load)(const char*, Functions&, std::string&), const char* soname)
        : complete(load(soname, functions, failure))
    {
    }

    const Functions* Get(std::string& why) const
    {
        if (!complete) {
            why = failure;
            return nullptr;
        }
        return &functions;
    }

private:
    Functions functions;
    std::string failure;
    bool complete;
};

}  // namespace

bool LoadSoundFileFunctions(const char* soname, SoundFileFunctions& functions, std::string& why)
{
    return Library(soname, "audio file", why)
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
    return Library(soname, "sample rate conversion", why)
        .Find("src_simple", functions.convert)
        .Find("src_strerror", functions.errorText)
        .Complete();
}

// Thread-safe: the first caller loads, any other waits for it.
const SoundFileFunctions* SoundFileLibrary(std::string& why)
{
    static const Loaded<SoundFileFunctions> library(LoadSoundFileFunctions, "libsndfile.so.1");
    return library.Get(why);
}

const SampleRateFunctions* SampleRateLibrary(std::string& why)
{
    static const Loaded<SampleRateFunctions> library(LoadSampleRateFunctions, "libsamplerate.so.0");
    return library.Get(why);
}
