// The authoring program's entry: hands the whole run to the language kernel, which loads
// its host module EditVessa from the main bundle and runs its main program.

#include "host_run.h"

int main() {
    constexpr vessa::KernelSizes kSizes{4194304, 262144, 2097152, 2097152, 131072};
    // A failed run is reported as a failure, not as success.
    return vessa::runHostModule("editor", "EditVessa", kSizes) == 0 ? 0 : 1;
}
