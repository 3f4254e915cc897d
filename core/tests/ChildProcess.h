#pragma once

// Runs part of a test in a forked child, for faults that would harm the test
// program itself (a lowered resource limit, a process killed mid-way).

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

}  // namespace valdrun::core::testsupport
