// Handing a host program's run to the language kernel: its host module is loaded from the
// program's main bundle and its main program runs on the calling thread.
#pragma once

#include <toolbox/resources.h>

#include <cstdint>
#include <string>

namespace vessa {

// The kernel's sizes for a host program, in bytes.
struct KernelSizes {
    uint32_t memory;     // first memory block of the kernel's data
    uint32_t nextMemory; // each further memory block
    uint32_t kernelHeap; // kernel heap
    uint32_t heap;       // main machine's heap
    uint32_t stack;      // main machine's stack
};

// Runs module (the host's main module, through this host's natives dispatcher) from the
// bundle at bundlePath. Answers the kernel's result, reporting nothing: for a host that
// found its bundle itself and tells its user of a failure in its own words.
int32_t runModuleFromBundle(const std::string& bundlePath, const char* module, const KernelSizes& sizes);

// Runs module as runModuleFromBundle does, from the main bundle. Answers the kernel's
// result: 0, or the main machine's error code, also written to the standard error stream
// with the program's name.
int32_t runHostModule(const char* program, const char* module, const KernelSizes& sizes);

// Opens the program's own resource file, as the system does before a program starts: the
// bundle's Contents/Resources/<Name>.resources for a bundle <Name>.app. kResFileNotOpened
// for an empty path or a file that does not open.
ResFileRefNum OpenApplicationResources(const std::string& bundlePath);

} // namespace vessa
