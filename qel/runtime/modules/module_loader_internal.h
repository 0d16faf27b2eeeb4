// The loader's internals shared with start-up and the tests.
#pragma once

#include "qel/module.h"

namespace qel {

// Makes folder the kernel's folder instead of libqel's own (null goes back to libqel's).
void setKernelFolder(const char* folder);
// Forgets the calling thread's record of a bundle that could not be loaded.
void clearBundleFailure();
// Bundle mode and empty directories, as before the first load of a run.
void resetLoader();
// Removes every record a half-read module made, closes its bundle and unlinks it.
void withdrawModule(ModuleRecord* module);

} // namespace qel
