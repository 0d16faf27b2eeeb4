// Compiling a source file in a compiler kernel of its own (qelc's work; qelrun runs it in
// its own process before the program's kernel starts).
//
// Every module but KERNEL is compiled against the KERNEL.qel of the given folder (else
// libqel's folder); its imports are looked for in the library folders, then where the
// kernel's loader looks. KERNEL itself is compiled in a kernel that has no KERNEL yet:
// its basic classes come from the source being compiled and are bound once it is linked.
// Every compiled block passes the byte-code check.

#include "modules/module_loader_compile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "interpreter/bytecode_verifier.h"
#include "interpreter/compiled_routines.h"
#include "interpreter/opcodes.h"
#include "memory/address_space_internal.h"
#include "model/model_reports.h"
#include "modules/bundles.h"
#include "modules/module_loader_internal.h"
#include "modules/module_writer.h"
#include "parser_internal.h"
#include "qel/compiler.h"
#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/names.h"
#include "qel/records.h"
#include "qel/reports.h"
#include "slot_layout.h"

namespace qel {
namespace {

constexpr uint64_t kCompilerMemory = 64u << 20;

// The library folders of the running compilation, for the kernel's library loader.
std::vector<std::string> gqLibraryFolders;

void printParserReport(void*, bool error, const char* file, int32_t line, const char* text) {
    if (file != nullptr)
        std::fprintf(stderr, "%s:%d: %s: %s\n", file, line, error ? "error" : "warning", text);
    else
        std::fprintf(stderr, "qelc: %s: %s\n", error ? "error" : "warning", text);
}

void printModelReport(ReportKind kind, const char* text, void*) {
    std::fprintf(stderr, "qelc: %s: %s\n", kind == ReportKind::error ? "error" : "warning", text);
}

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Imports: a module already loaded, else the first library folder that holds it (a
// bundle, or a compiled file read as in development mode), else the kernel loader's own
// search.
ModuleRecord* loadLibrary(const char* name) {
    if (fqGetModule(name) == nullptr) {
        for (const std::string& folder : gqLibraryFolders) {
            std::string base = folder + "/" + name;
            bool bundle = exists(base + ".bundle");
            if (!bundle && !exists(base + ".qel")) continue;
            std::string directory = folder + "/";
            if (directory.size() >= kPathBufferSize) break;
            std::memcpy(gqRecentDirectory, directory.c_str(), directory.size() + 1);
            gqBundled = bundle ? 1 : 0;
            break;
        }
    }
    return fqLoadLibrary(name);
}

// Every program and method block of the parse passes the byte-code check.
void verifyBlocks(Machine* machine, const char* source, const ParserRecord* parser) {
    CodeLimits limits{parser->slotCount, parser->externals->count - 1u};
    forEachCompiledRoutine(parser, [&](const uint8_t* block) {
        fqVerifyCode(machine, source, std::span<const uint8_t>(block, readU16(block)), limits);
    });
}

} // namespace

int runInCompilerKernel(const std::string& source, const std::vector<std::string>& libraryFolders,
                        const std::function<int(Machine*)>& body, bool kernelFollows) {
    // A large compile fills megabytes of fresh kernel memory; in 2 MiB pages (where the
    // system offers them) that is a few faults instead of thousands. The hint comes before
    // the block's first byte is written, so the first 2 MiB come whole as well, and a
    // kernel that follows (keeping the pages) finds them in memory. Only a hint, taken back
    // before the space serves another kernel.
    if (commitKernelSpace(kCompilerMemory)) madvise(gqKernelBase, kCompilerMemory, MADV_HUGEPAGE);
    if (fqCreateBlock(kCompilerMemory) != 0) {
        std::fprintf(stderr, "qelc: no memory\n");
        return 1;
    }
    gqLibraryFolders = libraryFolders;
    setQuickeningLoadedCode(false);
    fqResetReportedErrors();
    fqInitializeKernel(1u << 20, 1u << 20, 256u << 10);
    Machine* machine = fqCreateMainMachine();
    gqKernel->mainMachine = machine;
    setParserReportObserver(printParserReport, nullptr);
    setModelReportObserver(printModelReport, nullptr);
    fqSetLibraryLoader(loadLibrary);

    int status = 1;
    bool readerHeld = false;
    fqProtect(
        machine,
        [&] {
            fqLockKernelReader(machine);
            readerHeld = true;
            fqLockKernelWriter(machine);
            status = body(machine);
            fqUnlockKernelWriter(machine);
            fqUnlockKernelReader(machine);
            readerHeld = false;
        },
        [&](int32_t code) {
            std::fprintf(stderr, "qelc: %s does not compile (error %d (0x%08X))\n", source.c_str(), code,
                         static_cast<unsigned>(code));
            fqReleaseKernelWriter(machine);
            if (readerHeld) fqUnlockKernelReader(machine);
            status = 1;
        });

    fqSetLibraryLoader(nullptr);
    setParserReportObserver(nullptr, nullptr);
    setModelReportObserver(nullptr, nullptr);
    gqLibraryFolders.clear();
    setQuickeningLoadedCode(true);
    gqKernel->mainMachine = nullptr;
    fqDeleteMainMachine(machine);
    closeAllBundles();
    fqTerminateKernel();
    if (kernelFollows) keepKernelPagesOnce();
    fqDeleteBlocks();
    if (gqKernelBase != nullptr) madvise(gqKernelBase, kCompilerMemory, MADV_NOHUGEPAGE);
    return status;
}

char* loadKernelFor(Machine* machine, const char* path, const std::string& kernelFolder, bool& isKernel) {
    char* name = fqScriptModuleName(machine, path);
    isKernel = fqCompareName(name, "KERNEL") == 0;
    if (!isKernel) {
        if (!kernelFolder.empty()) setKernelFolder(kernelFolder.c_str());
        fqLoadKernel();
    }
    return name;
}

int compileSourceFile(Machine* machine, const SourceCompilation& compilation) {
    const char* source = compilation.source.c_str();
    bool isKernel = false;
    char* name = loadKernelFor(machine, source, compilation.kernelFolder, isKernel);
    ModuleRecord* module = fqCreateModule(name);
    ParserRecord* parser = fqCreateParser();
    fqParseModule(module, parser, source, nullptr);
    for (const std::string& units : compilation.unitSources)
        fqParseUnits(parser, units.c_str());
    if (!compilation.slotLayout.empty()) {
        arrangeSlots(parser, compilation.slotLayout);
        fqTestKernelError();
    }
    fqCompileModule(module, parser);
    fqLinkModule(module, parser, nullptr);
    if (isKernel) fqBindKernel(module);
    verifyBlocks(machine, source, parser);

    int status = compilation.afterLink ? compilation.afterLink(parser, module) : 0;
    fqDeleteParser(parser);
    gqParser = nullptr;
    if (status == 0 && compilation.image != nullptr) {
        *compilation.image = writeModuleImage(module);
        fqTestKernelError();
    } else if (status == 0 && !compilation.output.empty()) {
        fqWriteModule(module, compilation.output.c_str());
    }
    return status;
}

int compileSourceFileAlone(const SourceCompilation& compilation) {
    int status = runInCompilerKernel(
        compilation.source, compilation.libraryFolders,
        [&](Machine* machine) { return compileSourceFile(machine, compilation); }, compilation.kernelFollows);
    if (status != 0 && compilation.image == nullptr && !compilation.output.empty())
        std::remove(compilation.output.c_str());
    return status;
}

} // namespace qel
