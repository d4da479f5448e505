/*
 * Saves a file by writing a hidden temporary beside it and renaming that over the target, so a
 * reader finds either the old content or the whole new one. Create opens the stream, Finish
 * flushes, syncs and closes it, and Replace does the rename. A failure goes through Fail, which
 * removes the temporary and keeps the error code for ErrorText. Targets that are not regular
 * files, such as devices, are written in place instead.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "platform/system_error.h"

namespace {

// The folder must be one that open accepts: "a" gives ".", "/a" gives "/" and "b/a" gives "b".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Six letters that differ between calls and processes; O_EXCL settles any collision.
std::string UniqueSuffix()
{
    // Sets apart two calls that read the same clock value within one process.
    static std::atomic<unsigned long> counter{0};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned long value = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<unsigned long>(getpid()) << 20) ^
                          (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ul);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += letters[value % (sizeof letters - 1)];
        value = value / (sizeof letters - 1) + 0x2545F491ul * static_cast<unsigned long>(i + 1);
    }
    return suffix;
}

// Makes the rename itself last across a power cut; a failure here loses nothing already saved.
void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

// When the write or the rename fails, the local AtomicFile has already dropped its temporary and
// the old file stands.
SaveResult SaveFileAtomically(const std::string& path, const std::function<bool(FILE*)>& write)
{
    AtomicFile file;
    const SaveResult result = file.Write(path, write);
    return result == SaveResult::Saved && !file.Replace() ? SaveResult::CannotWrite : result;
}

AtomicFile::~AtomicFile()
{
    Discard();
}

SaveResult AtomicFile::Create(const std::string& path)
{
    Discard();
    finished = false;
    error = 0;
    if (path.empty()) {
        return Fail(SaveResult::CannotCreate, ENOENT);
    }
    // Follows symbolic links, so that the rename replaces the file a link points to and not the
    // link. A path that does not exist yet cannot be resolved and is used as given.
    char* resolved = realpath(path.c_str(), nullptr);
    target = resolved ? resolved : path;
    std::free(resolved);

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        return Fail(SaveResult::CannotCreate, EISDIR);
    }
    // A rename would put a regular file where the device or pipe was. With temporary left empty,
    // Replace finds nothing to rename.
    if (exists && !S_ISREG(existing.st_mode)) {
        stream = std::fopen(target.c_str(), "wb");
        return stream ? SaveResult::Saved : Fail(SaveResult::CannotCreate, errno);
    }
    // A file its owner made read-only stays protected, although the folder would let us replace it.
    if (exists && access(target.c_str(), W_OK) != 0) {
        return Fail(SaveResult::CannotCreate, errno);
    }

    // Hidden, and short enough for any name the target itself may have.
    const std::string stem = FolderOf(target) + "/." + NameOf(target).substr(0, NAME_MAX - 16) + ".";
    int fd = -1;
    std::string candidate;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        candidate = stem + UniqueSuffix();
        fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try; any other error would come back each
        // time.
        if (fd < 0 && errno != EEXIST) {
            return Fail(SaveResult::CannotCreate, errno);
        }
    }
    if (fd < 0) {
        return Fail(SaveResult::CannotCreate, EEXIST);
    }
    if (exists) {
        // The replacement keeps the old file's permissions and, where we may give it, its owner.
        fchmod(fd, existing.st_mode & 07777);
        [[maybe_unused]] const int owned = fchown(fd, existing.st_uid, existing.st_gid);
    }
    stream = fdopen(fd, "wb");
    if (!stream) {
        // Saved first, since close and unlink may overwrite errno.
        const int code = errno;
        close(fd);
        unlink(candidate.c_str());
        return Fail(SaveResult::CannotCreate, code);
    }
    // Recorded only once the stream exists: from here on Discard removes the file, while the
    // failures above clean up for themselves.
    temporary = candidate;
    return SaveResult::Saved;
}

// May be called again: once finished it reports Saved, and after a failure it returns the first
// error, or EBADF when nothing was opened.
SaveResult AtomicFile::Finish()
{
    if (!stream) {
        return finished ? SaveResult::Saved : Fail(SaveResult::CannotWrite, error ? error : EBADF);
    }
    // Holds the first failure, so that a later one from fclose does not hide the cause.
    int code = 0;
    if (std::fflush(stream) != 0) {
        code = errno;
    } else if (std::ferror(stream)) {
        code = EIO;
    } else if (fsync(fileno(stream)) != 0 && errno != EINVAL && errno != EROFS) {
        code = errno;  // devices and pipes written in place cannot be synced, and need not be
    }
    // Some file systems report a full disk only when the file is closed.
    if (std::fclose(stream) != 0 && code == 0) {
        code = errno;
    }
    // fclose releases the stream even when it fails, so the pointer must go before Fail calls
    // Discard, which would close it a second time.
    stream = nullptr;
    if (code != 0) {
        return Fail(SaveResult::CannotWrite, code);
    }
    finished = true;
    return SaveResult::Saved;
}

SaveResult AtomicFile::Write(const std::string& path, const std::function<bool(FILE*)>& write)
{
    if (const SaveResult created = Create(path); created != SaveResult::Saved) {
        return created;
    }
    // Cleared so that a callback which fails without setting errno is reported as EIO and not with
    // a stale code.
    errno = 0;
    if (!write(stream)) {
        return Fail(SaveResult::CannotWrite, errno ? errno : EIO);
    }
    return Finish();
}

// Finishes the stream first if it is still open, so the data is synced before the rename makes it
// visible.
bool AtomicFile::Replace()
{
    if (stream && Finish() != SaveResult::Saved) {
        return false;
    }
    // Either the target was written in place or the rename is already done; only an earlier error
    // makes this a failure.
    if (temporary.empty()) {
        return error == 0;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        Fail(SaveResult::CannotWrite, errno);
        return false;
    }
    // The file now bears the target's name. Forgetting the old one keeps Discard from unlinking
    // there.
    temporary.clear();
    SyncFolder(FolderOf(target));
    return true;
}

// Leaves error alone, so ErrorText still works after a failure. Content already written in place
// is not undone.
void AtomicFile::Discard()
{
    if (stream) {
        std::fclose(stream);
        stream = nullptr;
    }
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        temporary.clear();
    }
    finished = false;
}

std::string AtomicFile::ErrorText() const
{
    return SystemErrorText(error);
}

SaveResult AtomicFile::Fail(SaveResult result, int code)
{
    // The cleanup may change errno, but code was passed by value and keeps the original cause.
    Discard();
    error = code;
    return result;
}
