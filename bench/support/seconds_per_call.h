// Timing a peer inside a benchmark's own run, so that a ratio compares two paths measured
// under the same machine load.
#pragma once

#include <chrono>
#include <functional>

namespace bench_support {

// Seconds one call of work takes, over enough calls to be measured.
inline double SecondsPerCall(const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    int calls = 0;
    const auto start = Clock::now();
    do {
        work();
        ++calls;
    } while (Clock::now() - start < std::chrono::milliseconds(300));
    return std::chrono::duration<double>(Clock::now() - start).count() / calls;
}

} // namespace bench_support
