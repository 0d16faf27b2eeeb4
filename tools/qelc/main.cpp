// qelc: compiles one qel module source into a compiled module and, on request, writes the
// module stub header of its natives.
//
//   qelc [-o OUT.qel] [--stub OUT.h] [--main] [--kernel FOLDER] [-L FOLDER]... SOURCE.q
//   qelc --rewrite [--kernel FOLDER] [-L FOLDER]... IN.qel OUT.qel
//
// --rewrite reads a compiled module (checking every code block) and writes it again, so
// that a build can test that writing what was read gives the same bytes.
//
// The module is named by the source's file name. KERNEL itself is compiled in a kernel
// that has no KERNEL yet: its basic classes come from the source being compiled and are
// bound once it is linked. Any other module is compiled against the KERNEL.qel of
// --kernel FOLDER (else libqel's folder); its imports are looked for in the -L folders,
// then where the kernel's loader looks. --main names the dispatcher qelMain (a host's
// main module) instead of <Module>Main. Every compiled block passes the byte-code check.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "address_space_internal.h"
#include "bundles.h"
#include "bytecode_verifier.h"
#include "machines_internal.h"
#include "model_reports.h"
#include "module_loader_internal.h"
#include "opcodes.h"
#include "parser_internal.h"
#include "qel/compiler.h"
#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/names.h"
#include "qel/parser.h"
#include "qel/records.h"
#include "qel/reports.h"
#include "stub_writer.h"

using namespace qel;

namespace {

struct Options {
    std::string source;
    std::string output;
    std::string stub;
    std::string kernelFolder;
    std::vector<std::string> libraryFolders;
    std::string rewriteOutput;
    bool hostMain = false;
    bool rewrite = false;
};

Options gOptions;

int usage() {
    std::fprintf(stderr, "usage: qelc [-o OUT.qel] [--stub OUT.h] [--main] [--kernel FOLDER] [-L FOLDER]... "
                         "SOURCE.q\n");
    return 2;
}

// Answers false (after a message) for a command line qelc cannot use.
bool parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (argument == "-o") {
            if (!value(options.output)) return false;
        } else if (argument == "--stub") {
            if (!value(options.stub)) return false;
        } else if (argument == "--kernel") {
            if (!value(options.kernelFolder)) return false;
        } else if (argument == "-L") {
            std::string folder;
            if (!value(folder)) return false;
            options.libraryFolders.push_back(folder);
        } else if (argument.rfind("-L", 0) == 0 && argument.size() > 2) {
            options.libraryFolders.push_back(argument.substr(2));
        } else if (argument == "--rewrite") {
            options.rewrite = true;
        } else if (argument == "--main") {
            options.hostMain = true;
        } else if (!argument.empty() && argument[0] == '-') {
            return false;
        } else if (options.source.empty()) {
            options.source = argument;
        } else if (options.rewrite && options.rewriteOutput.empty()) {
            options.rewriteOutput = argument;
        } else {
            return false;
        }
    }
    return !options.source.empty() && options.rewrite != options.rewriteOutput.empty();
}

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

// Imports: a module already loaded, else the first -L folder that holds it (a bundle, or
// a compiled file read as in development mode), else the kernel loader's own search.
ModuleRecord* loadLibrary(const char* name) {
    if (fqGetModule(name) == nullptr) {
        for (const std::string& folder : gOptions.libraryFolders) {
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
void verifyBlocks(Machine* machine, const ParserRecord* parser) {
    CodeLimits limits{parser->slotCount, parser->externals->count - 1u};
    auto check = [&](const ParseNode* routine) {
        if (routine == nullptr || routine->kind != NodeKind::CompiledRoutine) return;
        const auto* block = kernelPointer<uint8_t>(routine->payload);
        fqVerifyCode(machine, gOptions.source.c_str(), std::span<const uint8_t>(block, readU16(block)),
                     limits);
    };
    for (ParseNode* entry = firstChild(parser->programs); entry != nullptr; entry = nextSibling(entry))
        check(childAt(entry, 2));
    for (ParseNode* entry = firstChild(parser->classes); entry != nullptr; entry = nextSibling(entry)) {
        ParseNode* methods = childAt(entry, 4);
        for (ParseNode* method = methods != nullptr ? firstChild(methods) : nullptr; method != nullptr;
             method = nextSibling(method))
            check(childAt(method, 2));
    }
}

// Writes text to path through a temporary file, so that a build never sees half a stub.
bool writeText(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file << text;
        if (!file.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Compiles the source in machine's kernel; answers the process status.
int compile(Machine* machine) {
    const char* source = gOptions.source.c_str();
    char* name = fqScriptModuleName(machine, source);
    bool isKernel = fqCompareName(name, "KERNEL") == 0;
    if (!isKernel) {
        if (!gOptions.kernelFolder.empty()) setKernelFolder(gOptions.kernelFolder.c_str());
        fqLoadKernel();
    }
    ModuleRecord* module = fqCreateModule(name);
    ParserRecord* parser = fqCreateParser();
    fqParseModule(module, parser, source, nullptr);
    fqCompileModule(module, parser);
    fqLinkModule(module, parser, nullptr);
    if (isKernel) fqBindKernel(module);
    verifyBlocks(machine, parser);

    int status = 0;
    if (!gOptions.stub.empty()) {
        std::vector<std::string> errors;
        qelc::StubContents stub = qelc::collectStub(parser, module->name, gOptions.hostMain, errors);
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s: error: %s\n", source, error.c_str());
        if (!errors.empty()) {
            status = 1;
        } else if (!writeText(gOptions.stub, qelc::stubText(stub, source))) {
            std::fprintf(stderr, "qelc: cannot write '%s'\n", gOptions.stub.c_str());
            status = 1;
        }
    }
    fqDeleteParser(parser);
    gqParser = nullptr;
    if (status == 0 && !gOptions.output.empty()) fqWriteModule(module, gOptions.output.c_str());
    return status;
}

// Reads a compiled module and writes it again; KERNEL is read into a kernel without one.
int rewrite(Machine* machine) {
    const char* input = gOptions.source.c_str();
    char* name = fqScriptModuleName(machine, input);
    bool isKernel = fqCompareName(name, "KERNEL") == 0;
    if (!isKernel) {
        if (!gOptions.kernelFolder.empty()) setKernelFolder(gOptions.kernelFolder.c_str());
        fqLoadKernel();
    }
    std::ifstream file(input, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "qelc: cannot open '%s'\n", input);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ModuleRecord* module = fqCreateModule(name);
    fqReadModuleData(module, bytes.data(), bytes.size(), kUnknownNativeCount);
    if (isKernel) fqBindKernel(module);
    fqWriteModule(module, gOptions.rewriteOutput.c_str());
    return 0;
}

int run() {
    if (fqCreateBlock(64u << 20) != 0) {
        std::fprintf(stderr, "qelc: no memory\n");
        return 1;
    }
    // A large compile fills megabytes of fresh kernel memory; in 2 MiB pages (where the
    // system offers them) that is a few faults instead of thousands. Only a hint.
    madvise(gqKernelBase, kernelSpaceUsed(), MADV_HUGEPAGE);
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
            status = gOptions.rewrite ? rewrite(machine) : compile(machine);
            fqUnlockKernelWriter(machine);
            fqUnlockKernelReader(machine);
            readerHeld = false;
        },
        [&](int32_t code) {
            std::fprintf(stderr, "qelc: %s does not compile (error %d (0x%08X))\n", gOptions.source.c_str(),
                         code, static_cast<unsigned>(code));
            fqReleaseKernelWriter(machine);
            if (readerHeld) fqUnlockKernelReader(machine);
            status = 1;
        });

    fqSetLibraryLoader(nullptr);
    setParserReportObserver(nullptr, nullptr);
    setModelReportObserver(nullptr, nullptr);
    gqKernel->mainMachine = nullptr;
    fqDeleteMainMachine(machine);
    closeAllBundles();
    fqTerminateKernel();
    fqDeleteBlocks();
    if (status != 0 && !gOptions.output.empty()) std::remove(gOptions.output.c_str());
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (!parseArguments(argc, argv, gOptions)) return usage();
    return run();
}
