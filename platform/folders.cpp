/*
 * Finds folders from the environment, the password database and the path of the loaded module.
 * DesktopFolder() settles the home folder first, because both desktop candidates may be built from
 * it, and takes a candidate only if it exists as a folder. BundleResourceFolder() does not check
 * that its result exists.
 */
#include "platform/folders.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

std::string HomeFolder()
{
    // A HOME that is set but empty counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/tmp";
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, with $HOME expanded; empty when absent.
std::string XdgDesktopFolder(const std::string& home)
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const std::string config = configHome && *configHome ? configHome : home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DESKTOP_DIR=";
    while (std::getline(file, line)) {
        // Searching back from position 0 matches only at the start of the line, so a line
        // commented out with # is passed over.
        if (line.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // With home "/home/u", "$HOME/Bureau" becomes "/home/u/Bureau"; 5 is the length of
        // "$HOME".
        if (value.rfind("$HOME", 0) == 0) {
            value = home + value.substr(5);
        }
        return value;
    }
    return {};
}

}  // namespace

std::string DesktopFolder()
{
    const std::string home = HomeFolder();
    if (std::string xdg = XdgDesktopFolder(home); !xdg.empty() && IsFolder(xdg)) {
        return xdg;
    }
    if (IsFolder(home + "/Desktop")) {
        return home + "/Desktop";
    }
    return home;
}

std::string BundleResourceFolder()
{
    Dl_info info{};
    // The address of a function in this module makes the loader name this module's file, not the
    // host program's.
    if (dladdr(reinterpret_cast<void*>(&BundleResourceFolder), &info) == 0 || !info.dli_fname) {
        return "resources";
    }
    char resolved[PATH_MAX];
    // Symbolic links are resolved, so resources are looked for beside the real file; if that
    // fails, the loader's own name is used.
    std::string module = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const size_t slash = module.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : module.substr(0, slash);
    return folder + "/resources";
}
