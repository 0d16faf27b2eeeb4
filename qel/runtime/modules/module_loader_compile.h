// Compiling a qel source file into a compiled module in a kernel of its own: the whole
// work of qelc, also run inside qelrun's own process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qel/export.h"
#include "qel/machine.h"
#include "qel/parser.h"

namespace qel {

struct SourceCompilation {
    std::string source;                      // the module's source file; it names the module
    std::string output;                      // the compiled module to write; empty writes none
    std::string kernelFolder;                // KERNEL.qel's folder; empty for libqel's own
    std::vector<std::string> libraryFolders; // where imports are looked for first
    // Runs once the module is linked and its blocks checked, with the parse still alive
    // (stub headers are written from it); a status other than 0 fails the compilation.
    std::function<int(const ParserRecord*, ModuleRecord*)> afterLink;
    // Another kernel is made in this process once the compilation ends (qelrun's run): the
    // compiler kernel's pages are cleared and left in place for it.
    bool kernelFollows = false;
    // Receives the compiled module instead of a file when set (output is then ignored).
    std::vector<uint8_t>* image = nullptr;
    // Further sources of units (no module header), read into the module after `source`.
    std::vector<std::string> unitSources{};
    // The names of the module's reference slots, slot 0 first, when they must be laid out
    // so (arrangeSlots) instead of in the order the sources first name them; empty for
    // that order.
    std::vector<std::string> slotLayout{};
};

// Makes the next release of the kernel space (fqDeleteBlocks) clear the pages in memory
// and keep them for the next kernel of the process instead of returning them; the space
// reads zero afterwards either way. Defined with the kernel address space.
void keepKernelPagesOnce();
// Whether code loaded from now on is quickened (the default); a compiler kernel, which
// runs none of the code it loads, turns it off while it lives. Defined with the reader.
void setQuickeningLoadedCode(bool on);
// Remembered streams whose code passed the check, of exactly size bytes: a loader compares
// a file with them as it reads it, and reads an equal one without memory of its own.
std::vector<std::shared_ptr<const std::vector<uint8_t>>> checkedStreamsOfSize(size_t size);
// fqReadModuleData of a stream the reader may keep (without copying) once its code passed
// the check.
void readModuleStream(ModuleRecord* module, const std::shared_ptr<const std::vector<uint8_t>>& stream,
                      uint32_t nativeCount);

// Makes a compiler kernel (memory, KERNEL's records, a main machine, report printing on
// stderr), runs body in it under the kernel writer lock and shuts the kernel down again.
// Answers body's status, or 1 (after a message naming `source`) when body raised. With
// kernelFollows the kernel's pages are kept for the next kernel (keepKernelPagesOnce).
QEL_API int runInCompilerKernel(const std::string& source, const std::vector<std::string>& libraryFolders,
                                const std::function<int(Machine*)>& body, bool kernelFollows = false);
// The module name that file path gives, with KERNEL loaded into the compiler kernel of
// machine (from kernelFolder, or libqel's own when empty) unless the module is KERNEL
// itself, which isKernel tells.
QEL_API char* loadKernelFor(Machine* machine, const char* path, const std::string& kernelFolder,
                            bool& isKernel);
// Compiles the source in the compiler kernel of machine and writes the compiled module;
// answers the process status (0 when written).
QEL_API int compileSourceFile(Machine* machine, const SourceCompilation& compilation);
// Compiles a source file in a compiler kernel made for it alone; a failed compilation
// leaves no output file. Answers the process status.
QEL_API int compileSourceFileAlone(const SourceCompilation& compilation);

// Loads the host's main module from its compiled image, as fqLoadMain loads it from the
// bundle at bundlePath (the bundle's folder need not exist: nothing is read from it), with
// no natives. A null bundlePath gives the module no folder: its imports are then looked
// for only where the kernel's loader looks. Runs under the kernel writer lock like
// fqLoadMain.
ModuleRecord* loadMainImage(const char* name, const char* bundlePath, std::span<const uint8_t> image);

// fqRunMain for a main module given as its compiled image (qelrun's program, compiled in
// its own process), with no natives; bundlePath is where the module's bundle would be, or
// null for none (see loadMainImage).
QEL_API int32_t runMainImage(uint32_t memory, uint32_t nextMemory, uint32_t kernelHeapSize,
                             uint32_t machineHeapSize, uint32_t stackSize, const char* mainModule,
                             const char* bundlePath, std::span<const uint8_t> image, int32_t argc,
                             const char* const* argv);

} // namespace qel
