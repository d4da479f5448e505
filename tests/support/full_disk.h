// A folder on a disk that runs out of room, for saves that must fail without losing anything.
// Where the test may mount, it is a small tmpfs in a mount namespace of the test's own (so that it
// vanishes with the process); elsewhere it is a plain folder, and while a save runs the process's
// file-size limit makes writes fail the same way, for this process and the programs it starts.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace full_disk {

// The names of the files in folder, hidden ones included.
inline std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

inline bool PrivateMounts()
{
    static const bool ready = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ready;
}

class FullDisk {
public:
    // room: what still fits once Fill has run (whole pages on a tmpfs, bytes per file otherwise).
    explicit FullDisk(const std::string& folder, size_t room = 0) : folder(folder), room(room)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        mounted = PrivateMounts() && mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullDisk()
    {
        if (mounted) {
            umount2(folder.c_str(), MNT_DETACH);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    const std::string& Folder() const { return folder; }
    bool Mounted() const { return mounted; }

    // Runs save with the disk full but for the room asked for; the filler goes afterwards.
    template <typename Save>
    void Full(Save save)
    {
        if (mounted) {
            Fill();
            save();
            std::filesystem::remove(Filler());
            return;
        }
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = room;
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
        setrlimit(RLIMIT_FSIZE, &limited);
        save();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

    // The names in the folder, the filler left out.
    std::set<std::string> Names() const
    {
        std::set<std::string> names = NamesIn(folder);
        names.erase(Filler().filename().string());
        return names;
    }

private:
    std::filesystem::path Filler() const { return std::filesystem::path(folder) / ".filler"; }

    // Takes every free page, then gives back the room asked for.
    void Fill()
    {
        std::ofstream filler(Filler(), std::ios::binary);
        const std::vector<char> page(4096, 0);
        while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
        }
        filler.close();
        const auto size = std::filesystem::file_size(Filler());
        std::filesystem::resize_file(Filler(), size > room ? size - room : 0);
    }

    std::string folder;
    size_t room;
    bool mounted = false;
};

}  // namespace full_disk
