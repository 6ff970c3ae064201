// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Milliseconds since the exec that started this process, from the moment
// timed_start passes in VORNELS_EXEC_NS; -1 when started otherwise.

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

// The processor time of the whole process so far, in milliseconds.
inline double processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

inline double msSinceExec()
{
    const char* start = std::getenv("VORNELS_EXEC_NS");
    if (!start)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t ns = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    return double(ns - std::strtoll(start, nullptr, 10)) * 1e-6;
}
