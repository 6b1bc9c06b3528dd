#pragma once
// The CPU time and peak memory of this process so far, for the benchmarks.
#include <sys/resource.h>

namespace vistrak::bench {

// User and system CPU seconds of the process.
inline double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The largest resident set so far, in KB.
inline long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace vistrak::bench
