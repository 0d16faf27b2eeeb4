// The player's program entry: hands the whole run to the language kernel, which loads the
// player's host module RunVessa from the main bundle and runs its main program.

#include "host_run.h"

int main() {
    constexpr vessa::KernelSizes kSizes{4194304, 262144, 2097152, 524288, 131072};
    // A failed run is reported as a failure, not as success.
    return vessa::runHostModule("player", "RunVessa", kSizes) == 0 ? 0 : 1;
}
