/*
 * Looks up the functions of two audio libraries by name at run time. libsndfile's function table
 * and library handle live in one shared object that SoundFileLibrary finds again through a weak
 * pointer, so the library closes with its last user; libsamplerate's table sits in a static that
 * stays.
 */
#include "host/sound_libraries.h"

#include <mutex>

#include "platform/shared_library.h"

namespace {

// Copying is barred because two owners would close one handle twice.
struct HeldSoundFile {
    HeldSoundFile() = default;
    HeldSoundFile(const HeldSoundFile&) = delete;
    HeldSoundFile& operator=(const HeldSoundFile&) = delete;
    ~HeldSoundFile()
    {
        if (handle) {
            CloseSharedLibrary(handle);
        }
    }

    SoundFileFunctions functions;
    void* handle = nullptr;
};

}  // namespace

bool LoadSoundFileFunctions(const char* soname, SoundFileFunctions& functions, std::string& why, void** held)
{
    SharedLibrary library(soname, "audio file", why, held ? SharedLibrary::Keep::WhileHeld : SharedLibrary::Keep::ForGood);
    library.Find("sf_open", functions.open)
        .Find("sf_open_fd", functions.openDescriptor)
        .Find("sf_command", functions.command)
        .Find("sf_readf_float", functions.readFrames)
        .Find("sf_writef_float", functions.writeFrames)
        .Find("sf_close", functions.close)
        .Find("sf_strerror", functions.errorText)
        .Find("sf_error_number", functions.errorNumberText);
    // Handed over even when a function is missing, so that the caller can still close the library.
    if (held) {
        *held = library.Handle();
    }
    return library.Complete();
}

bool LoadSampleRateFunctions(const char* soname, SampleRateFunctions& functions, std::string& why)
{
    return SharedLibrary(soname, "sample rate conversion", why)
        .Find("src_simple", functions.convert)
        .Find("src_strerror", functions.errorText)
        .Complete();
}

// Thread-safe: a caller that finds the library held shares it, else loads it while any other waits.
std::shared_ptr<const SoundFileFunctions> SoundFileLibrary(std::string& why)
{
    static std::mutex mutex;
    // Weak, so that this cache does not itself keep the library loaded.
    static std::weak_ptr<const SoundFileFunctions> shared;
    const std::lock_guard<std::mutex> lock(mutex);
    if (std::shared_ptr<const SoundFileFunctions> functions = shared.lock()) {
        return functions;
    }
    auto library = std::make_shared<HeldSoundFile>();
    // A failure leaves shared as it was, so the next call tries to load again.
    if (!LoadSoundFileFunctions("libsndfile.so.1", library->functions, why, &library->handle)) {
        return nullptr;
    }
    // Points at the functions but shares ownership of the whole HeldSoundFile, whose destructor
    // closes the library when the last pointer goes.
    std::shared_ptr<const SoundFileFunctions> functions(library, &library->functions);
    shared = functions;
    return functions;
}

const SampleRateFunctions* SampleRateLibrary(std::string& why)
{
    static const LoadedFunctions<SampleRateFunctions> library(
        [](SampleRateFunctions& functions, std::string& failure) {
            return LoadSampleRateFunctions("libsamplerate.so.0", functions, failure);
        });
    return library.Get(why);
}
