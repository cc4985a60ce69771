#pragma once
// The CPU time (user and system) getrusage reports for `who`: this process
// (RUSAGE_SELF) or its children that have ended and been waited for
// (RUSAGE_CHILDREN).
#include <sys/resource.h>

namespace qm::bench {

inline double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace qm::bench
