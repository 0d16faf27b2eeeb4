// qelc: compiles one qel module source into a compiled module and, on request, writes the
// module stub header of its natives.
//
//   qelc [-o OUT.qel] [--stub OUT.h [--natives OUT.txt]] [--slots LAYOUT.txt] [--main]
//        [--kernel FOLDER] [-L FOLDER]... SOURCE.q [UNITS.q]...
//   qelc --rewrite [--kernel FOLDER] [-L FOLDER]... IN.qel OUT.qel
//
// --rewrite reads a compiled module (checking every code block) and writes it again, so
// that a build can test that writing what was read gives the same bytes.
//
// The module is named by the first source's file name; further sources hold units only
// (classes, programs, objects) and are read into the same module, so that declarations two
// modules share are written once; reports name the file and line they come from.
// --natives writes the module's natives, one a line, for the build's check of the natives
// its sources define. --slots lays the module's reference slots (its Q_ constants) out as
// the layout file lists them rather than in the order the sources first name them, and
// fails when the file and the sources do not name the same entities: a module whose
// constants natives of other builds rely on cannot move them unnoticed (slot_layout.h,
// slot_layout_file.h). KERNEL itself is compiled in a kernel
// that has no KERNEL yet: its basic classes come from the source being compiled and are
// bound once it is linked. Any other module is compiled against the KERNEL.qel of
// --kernel FOLDER (else libqel's folder); its imports are looked for in the -L folders,
// then where the kernel's loader looks. --main names the dispatcher qelMain (a host's
// main module) instead of <Module>Main. Every compiled block passes the byte-code check.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "modules/module_loader_compile.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/names.h"
#include "qel/parser.h"
#include "qel/records.h"
#include "slot_layout_file.h"
#include "stub_writer.h"

using namespace qel;

namespace {

struct Options {
    std::string source;
    std::string output;
    std::string stub;
    std::string nativesList;
    std::string slotLayout;
    std::vector<std::string> unitSources;
    std::string kernelFolder;
    std::vector<std::string> libraryFolders;
    std::string rewriteOutput;
    bool hostMain = false;
    bool rewrite = false;
};

Options gOptions;

int usage() {
    std::fprintf(stderr,
                 "usage: qelc [-o OUT.qel] [--stub OUT.h [--natives OUT.txt]] [--slots LAYOUT.txt] [--main] "
                 "[--kernel FOLDER] [-L FOLDER]... SOURCE.q [UNITS.q]...\n");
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
        } else if (argument == "--natives") {
            if (!value(options.nativesList)) return false;
        } else if (argument == "--slots") {
            if (!value(options.slotLayout)) return false;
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
        } else if (!options.rewrite) {
            options.unitSources.push_back(argument);
        } else {
            return false;
        }
    }
    if (!options.nativesList.empty() && options.stub.empty()) return false;
    if (!options.slotLayout.empty() && options.rewrite) return false;
    return !options.source.empty() && options.rewrite != options.rewriteOutput.empty();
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

// Writes the stub header of the linked module; answers the process status.
int writeStub(const ParserRecord* parser, ModuleRecord* module) {
    const char* source = gOptions.source.c_str();
    std::vector<std::string> errors;
    qelc::StubContents stub = qelc::collectStub(parser, module->name, gOptions.hostMain, errors);
    for (const std::string& error : errors)
        std::fprintf(stderr, "%s: error: %s\n", source, error.c_str());
    if (!errors.empty()) return 1;
    if (!writeText(gOptions.stub, qelc::stubText(stub, source))) {
        std::fprintf(stderr, "qelc: cannot write '%s'\n", gOptions.stub.c_str());
        return 1;
    }
    if (!gOptions.nativesList.empty() && !writeText(gOptions.nativesList, qelc::nativesListText(stub))) {
        std::fprintf(stderr, "qelc: cannot write '%s'\n", gOptions.nativesList.c_str());
        return 1;
    }
    return 0;
}

// Points the kernel's loader at the -L folders for the modules a compiled module imports:
// compiled files found there are read as in development mode (the loader looks in its
// recent, main and modules folders in turn, so three folders at most).
bool pointLoaderAtLibraryFolders() {
    if (gOptions.libraryFolders.size() > 3) return false;
    char* places[] = {gqRecentDirectory, gqMainDirectory, gqModulesDirectory};
    for (size_t i = 0; i < gOptions.libraryFolders.size(); ++i) {
        std::string folder = gOptions.libraryFolders[i] + "/";
        if (folder.size() >= kPathBufferSize) return false;
        std::memcpy(places[i], folder.c_str(), folder.size() + 1);
    }
    if (!gOptions.libraryFolders.empty()) gqBundled = 0;
    return true;
}

// Reads a compiled module and writes it again; KERNEL is read into a kernel without one.
int rewrite(Machine* machine) {
    const char* input = gOptions.source.c_str();
    bool isKernel = false;
    char* name = loadKernelFor(machine, input, gOptions.kernelFolder, isKernel);
    if (!pointLoaderAtLibraryFolders()) {
        std::fprintf(stderr, "qelc: --rewrite takes three -L folders at most\n");
        return 1;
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
    if (gOptions.rewrite) {
        int status = runInCompilerKernel(gOptions.source, gOptions.libraryFolders,
                                         [](Machine* machine) { return rewrite(machine); });
        if (status != 0 && !gOptions.output.empty()) std::remove(gOptions.output.c_str());
        return status;
    }
    SourceCompilation compilation{gOptions.source, gOptions.output, gOptions.kernelFolder,
                                  gOptions.libraryFolders, nullptr};
    compilation.unitSources = gOptions.unitSources;
    if (!gOptions.slotLayout.empty()) {
        std::string error;
        if (!qelc::readSlotLayout(gOptions.slotLayout, compilation.slotLayout, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (!gOptions.stub.empty()) compilation.afterLink = writeStub;
    return compileSourceFileAlone(compilation);
}

} // namespace

int main(int argc, char** argv) {
    if (!parseArguments(argc, argv, gOptions)) return usage();
    return run();
}
