// Running a host's main module from its main bundle.

#include "host_run.h"

#include <toolbox/bundles.h>

#include <cstdio>
#include <string>

#include "host_stub.h"
#include "qel/kernel.h"
#include "qel/machine.h"

namespace vessa {

// Answers fqRunMain's result unchanged, which runHostModule below takes as success when 0. The
// path goes in as a pointer into bundlePath, good only while the caller's string lives.
int32_t runModuleFromBundle(const std::string& bundlePath, const char* module, const KernelSizes& sizes) {
    return fqRunMain(sizes.memory, sizes.nextMemory, sizes.kernelHeap, sizes.heap, sizes.stack, module,
                     bundlePath.c_str(), qelMain, 0, nullptr);
}

int32_t runHostModule(const char* program, const char* module, const KernelSizes& sizes) {
    std::string bundle = MainBundlePath();
    // Without a bundle the kernel is never started; kOutOfMemory stands in as the result, so both
    // messages below are printed.
    int32_t result = bundle.empty() ? qel::kOutOfMemory : runModuleFromBundle(bundle, module, sizes);
    if (bundle.empty()) std::fprintf(stderr, "%s: the program lies in no bundle\n", program);
    // The cast shows a negative code as its 32-bit pattern: -120 prints as 0xFFFFFF88.
    if (result != 0)
        std::fprintf(stderr, "%s: error %d (0x%08X)\n", program, result, static_cast<unsigned>(result));
    return result;
}

// Opens the resource file named after the bundle: /Apps/Sample.app gives
// /Apps/Sample.app/Contents/Resources/Sample.resources. An empty path answers kResFileNotOpened
// without trying.
ResFileRefNum OpenApplicationResources(const std::string& bundlePath) {
    if (bundlePath.empty()) return kResFileNotOpened;
    std::string name = bundlePath.substr(bundlePath.rfind('/') + 1);
    // Cuts only the last extension, so My.Tool.app gives My.Tool; without a dot, rfind's npos
    // keeps the whole name.
    name = name.substr(0, name.rfind('.'));
    return OpenResFile(bundlePath + "/Contents/Resources/" + name + ".resources");
}

} // namespace vessa
