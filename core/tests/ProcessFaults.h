#pragma once

// Faults a test brings on itself: part of a test run in a forked child (a
// lowered resource limit, a process killed mid-way), and a process out of file
// descriptors.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <functional>

namespace valdrun::core::testsupport {

// How a child that ran `body` ended: its exit code (body's result; 99 for an
// escaped exception), or minus the number of the signal that ended it.
inline int runInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1000;
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        std::_Exit(code);  // leave the parent's buffers and handlers alone
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Lowers the descriptor limit to the lowest free descriptor: every open fails
// with EMFILE until the limit is raised again. Returns the former limit.
inline rlimit exhaustDescriptors() {
    rlimit former{};
    ::getrlimit(RLIMIT_NOFILE, &former);
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(lowestFree);
    rlimit lowered = former;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    return former;
}

}  // namespace valdrun::core::testsupport
