#include "platform/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return false;
    }
    // Everything the children use is prepared here: after fork only exec and _exit are called.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (child == 0) {
        // The intermediate child exits at once, so the program is adopted by init and reaped there.
        if (fork() == 0) {
            execvp(args[0], args.data());
            const char failed = 1;
            [[maybe_unused]] ssize_t written = write(ready[1], &failed, 1);
            _exit(127);
        }
        _exit(0);
    }
    close(ready[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; a byte means the program was not found.
    char failed = 0;
    const ssize_t got = read(ready[0], &failed, 1);
    close(ready[0]);
    return got == 0;
}
