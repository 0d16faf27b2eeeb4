// The native test harness's program: GoogleTest's options, then the run of its host module
// (HARNESS_MODULE: RunVessa, or EditVessa for the authoring side), whose main program runs
// the tests; exits with their status.

#include <gtest/gtest.h>

#include "harness.h"
#include "host_run.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    constexpr vessa::KernelSizes kSizes{4194304, 262144, 2097152, 524288, 131072};
    if (vessa::runHostModule(argv[0], HARNESS_MODULE, kSizes) != 0) return 1;
    return harness::testStatus();
}
