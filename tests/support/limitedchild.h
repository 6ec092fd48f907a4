#pragma once

// Runs a piece of a test in a forked child under the limits a user's machine
// can impose: files that may not grow past a few bytes (RLIMIT_FSIZE, as on a
// full disk: writes past the limit fail with EFBIG), little memory (an
// address space that ends a given number of bytes past what the child
// already maps, so that a large allocation fails) and, where the test runs
// as root, an unprivileged user so that folder permissions hold.

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct RChildLimits
{
    long long fileSize = -1;   // bytes a file may grow to; -1 for no limit
    bool unprivileged = false; // drop root (to "nobody") before the work
    long long freeMemory = -1; // bytes the child may map beyond what it has; -1 for no limit
};

// The bytes of address space the calling process maps now; 0 when unknown.
inline long long mappedBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    if (!(statm >> pages))
        return 0;
    return pages * sysconf(_SC_PAGESIZE);
}

// 1 when `work` returned true, 0 when it returned false, -1 when the child
// could not run it, threw or died.
inline int runLimitedChild(RChildLimits const& limits, std::function<bool()> const& work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the child
        // A child that fails hard ends at once, without the test framework's
        // report (which may start a debugger) and without a core file.
        for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
            std::signal(sig, SIG_DFL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (limits.fileSize >= 0) {
            const rlimit limit{rlim_t(limits.fileSize), rlim_t(limits.fileSize)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(3);
        }
        if (limits.unprivileged && getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        if (limits.freeMemory >= 0) {
            long long const mapped = mappedBytes();
            const rlimit limit{rlim_t(mapped + limits.freeMemory), rlim_t(mapped + limits.freeMemory)};
            if (mapped == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(3);
        }
        // Whatever the work throws ends the child here: it must not go on
        // as a second run of the test program.
        bool done = false;
        try {
            done = work();
        } catch (...) {
            _exit(4);
        }
        _exit(done ? 1 : 0);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return WEXITSTATUS(status);
}
