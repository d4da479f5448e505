/*
 * Opens and reads input files, turning each failure into one line of text. Both public functions
 * start with OpenInput, which refuses a path before any byte is read, and every refusal is worded
 * by Refuse. The descriptor that OpenInput returns belongs to its caller, who must close it on
 * each way out.
 */
#include "host/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace {

// The result is false in every case, so that a caller can set the error and return in one
// expression.
bool Refuse(const std::string& path, const std::string& failure, const std::string& reason, std::string& error)
{
    error = failure + " " + path + ": " + reason;
    return false;
}

std::string SystemReason(int code)
{
    if (code == ENOENT) {
        return "no such file";
    }
    return SystemErrorText(code);
}

// Opens path for reading; -1 with error set when it is no file that can be read.
int OpenInput(const std::string& path, const std::string& failure, std::string& error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        Refuse(path, failure, SystemReason(errno), error);
        return -1;
    }
    // A folder has to be caught here, since open with O_RDONLY would accept it.
    if (S_ISDIR(info.st_mode)) {
        Refuse(path, failure, "it is a folder", error);
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Refuse(path, failure, SystemReason(errno), error);
        return -1;
    }
    // Pipes and devices have no size to judge by; what they deliver is judged by its reader.
    if (S_ISREG(info.st_mode) && info.st_size == 0) {
        close(fd);
        Refuse(path, failure, "it is empty", error);
        return -1;
    }
    return fd;
}

}  // namespace

bool CheckInputFile(const std::string& path, const std::string& failure, std::string& error)
{
    const int fd = OpenInput(path, failure, error);
    if (fd < 0) {
        return false;
    }
    close(fd);
    return true;
}

bool ReadInputFile(const std::string& path, const std::string& failure, std::vector<unsigned char>& bytes,
                   std::string& error)
{
    const int fd = OpenInput(path, failure, error);
    if (fd < 0) {
        return false;
    }
    bytes.clear();
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // The code is saved first because close may overwrite errno.
            const int code = errno;
            close(fd);
            return Refuse(path, failure, SystemReason(code), error);
        }
        if (got == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(fd);
    // A pipe passes the size check in OpenInput, so one that delivered nothing is refused only
    // here.
    return !bytes.empty() || Refuse(path, failure, "it is empty", error);
}
