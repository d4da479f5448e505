/*
 * Opens a library and resolves its functions one by one, leaving the reason for a failure in the
 * caller's string. A failure also clears the handle, which makes later Find calls skip their
 * lookup and Complete() return false.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname, const char* what, std::string& why, Keep keep)
    : soname(soname), what(what), why(why), keep(keep)
{
    // Kept for good unless asked otherwise: the libraries beneath some keep process-wide state.
    handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL | (keep == Keep::ForGood ? RTLD_NODELETE : 0));
    if (!handle) {
        // dlerror may return null, which must not reach std::string.
        const char* reason = dlerror();
        Fail(" cannot be loaded" + (reason ? std::string(": ") + reason : std::string()));
    }
}

void* SharedLibrary::Look(const char* name)
{
    void* address = dlsym(handle, name);
    if (!address) {
        Fail(std::string(" has no ") + name);
    }
    return address;
}

void SharedLibrary::Fail(const std::string& reason)
{
    // Each reason starts with its own space or follows the soname directly, as in "libx.so has no
    // f".
    why = std::string("the ") + what + " library " + soname + reason;
    // After a failed dlopen the handle is already null, so only a failed lookup closes anything.
    if (handle && keep == Keep::WhileHeld) {
        dlclose(handle);
    }
    handle = nullptr;
}

void CloseSharedLibrary(void* handle)
{
    dlclose(handle);
}
