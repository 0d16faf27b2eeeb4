// The harness's own native: runs the tests inside the live main machine.

#include "harness.h"
#include "host_stub.h"
#include "qel/native.h"

namespace harness {
namespace {

int status = 1;

} // namespace

int testStatus() {
    return status;
}

} // namespace harness

// RUN: runs every test; the program's exit status is theirs.
QEL_NATIVE(oTestHarnessRun) {
    harness::status = RUN_ALL_TESTS();
}
