// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program and waits for it: the moment of the exec goes to it in
// VORNELS_EXEC_NS (CLOCK_MONOTONIC), so that it can tell how long its start
// took; its peak resident set and processor time are printed once it ends.
// Usage: timed_start <program> [arguments]

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments]\n", argv[0]);
        return 2;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::string ns = std::to_string(std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec);
        setenv("VORNELS_EXEC_NS", ns.c_str(), 1);
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "timed_start: cannot run %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::printf("peak rss: %ld kB\n", usage.ru_maxrss);
    std::printf("processor: %.3f s\n", double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::printf("ended by signal %d\n", WTERMSIG(status));
    return 1;
}
