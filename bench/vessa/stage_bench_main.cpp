// The stage benchmark's program: Google Benchmark's options, then the host module's run,
// whose main program runs the benchmarks.

#include <benchmark/benchmark.h>

#include "host_run.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    constexpr vessa::KernelSizes kSizes{4194304, 262144, 2097152, 2097152, 131072};
    return vessa::runHostModule("bench-stage", "RunVessa", kSizes) == 0 ? 0 : 1;
}
