/*
 * Finds a module in the folder of the running executable, whatever the working directory, and
 * loads it with dlopen.
 */
#include "host/program_module.h"

#include <dlfcn.h>

#include <filesystem>

std::string ModuleBesideProgram(const std::string& fileName)
{
    std::error_code code;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", code);
    // If the link cannot be read, the module is looked for in the current directory.
    return ((code ? std::filesystem::path(".") : program.parent_path()) / fileName).string();
}

void* LoadModuleBesideProgram(const std::string& fileName, const std::string& what, std::string& why)
{
    const std::string module = ModuleBesideProgram(fileName);
    // RTLD_NOW makes unresolved symbols fail here, with a reason, rather than at a later call.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        why = "the " + what + " module " + module + " cannot be loaded" +
              (reason ? std::string(": ") + reason : std::string());
    }
    return handle;
}
