/*
 * Runs a program with its standard output on a pipe and gathers that output by repeated polling.
 * start() leaves the child's pid and the pipe's read end in the object; poll() empties the pipe,
 * then asks for the exit status without waiting. The pipe's end and the child's exit can be seen
 * in either order, so a run is over only when both have been.
 */
#include "platform/chooser_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

ChooserProcess::~ChooserProcess()
{
    // SIGKILL cannot be caught or ignored, so the wait that follows is not left to the program's
    // goodwill. A signal may interrupt the wait, and giving up then would leave a zombie.
    if (child > 0) {
        kill(child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (pipeFd >= 0) {
        close(pipeFd);
    }
}

bool ChooserProcess::installed(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry means the current folder: "/usr/bin::/bin" tries "./program" second.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

bool ChooserProcess::start(const std::vector<std::string>& argv)
{
    if (argv.empty() || child > 0) {
        return false;
    }
    // Everything the child uses is prepared here: after fork only dup2, exec and _exit are called.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    // These descriptors close on exec, but the copies dup2 makes do not, so the program gets them
    // only as its standard input and output.
    const int nullInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out[2];
    if (nullInput < 0 || pipe2(out, O_CLOEXEC) != 0) {
        if (nullInput >= 0) {
            close(nullInput);
        }
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(nullInput);
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (pid == 0) {
        dup2(nullInput, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // execvp returns only on failure; _exit then ends the child without running exit handlers
        // or flushing stdio buffers copied from the parent.
        execvp(args[0], args.data());
        _exit(127);
    }
    close(nullInput);
    // While the parent held this write end, read would never report the end of the output.
    close(out[1]);
    fcntl(out[0], F_SETFL, fcntl(out[0], F_GETFL) | O_NONBLOCK);
    child = pid;
    pipeFd = out[0];
    collected.clear();
    status = -1;
    return true;
}

bool ChooserProcess::poll()
{
    if (pipeFd >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(pipeFd, buffer, sizeof buffer);
            if (got > 0) {
                collected.append(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Zero means that no write end is left open. With nothing to read yet, read fails
            // instead, and the pipe stays open for the next poll.
            if (got == 0) {
                close(pipeFd);
                pipeFd = -1;
            }
            break;
        }
    }
    if (child > 0) {
        int waitStatus = 0;
        const pid_t done = waitpid(child, &waitStatus, WNOHANG);
        if (done == child) {
            status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
            child = -1;
        } else if (done < 0 && errno == ECHILD) {
            // A host that ignores SIGCHLD reaps children itself; the closed pipe tells the end.
            child = pipeFd < 0 ? -1 : child;
            // The real status is lost here, so output stands for success and silence for failure.
            status = collected.empty() ? -1 : 0;
        }
    }
    return child <= 0 && pipeFd < 0;
}
