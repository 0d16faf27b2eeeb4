// CPU time for benchmarks that compare whole runs: this process's (every thread), and a
// tool's run to its end from an argument vector (no shell).
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "../../tests/support/spawned_program.h"

namespace bench_support {

inline double Seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// User and system seconds this process has used so far.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Runs a program with its output discarded; the CPU seconds it used, or -1 when it failed.
inline double RunMeasured(const std::vector<std::string>& arguments) {
    const pid_t child = spawned_program::SpawnQuiet(arguments);
    if (child <= 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

} // namespace bench_support
