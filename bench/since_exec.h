#pragma once

// Milliseconds since the exec that started this process, from the moment
// timed_start passes in VORNELS_EXEC_NS; -1 when started otherwise.

#include <cstdint>
#include <cstdlib>
#include <ctime>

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
