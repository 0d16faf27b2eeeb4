// qeldis: lists byte code one instruction per line.
//
//   qeldis [--debug] SOURCE.q   compiles the module source and lists every program and
//                               method block (linking is not needed for a listing)
//   qeldis --block FILE         lists one raw code block read from FILE

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codegen_disassembler.h"
#include "interpreter/opcodes.h"
#include "model/kernel_record_internal.h"
#include "programs/machines_internal.h"
#include "qel/compiler.h"
#include "qel/errors.h"
#include "qel/names.h"
#include "qel/parser.h"
#include "qel/records.h"
#include "qel/reports.h"

using namespace qel;

namespace {

int usage() {
    std::fprintf(stderr, "usage: qeldis [--debug] SOURCE.q | qeldis --block FILE\n");
    return 2;
}

// Prints one compiled routine under its owner's name.
void listRoutine(const char* owner, const ParseNode* routine) {
    std::printf("%s\n", owner);
    if (routine == nullptr || routine->kind != NodeKind::CompiledRoutine) {
        std::printf("  (not compiled)\n");
        return;
    }
    const auto* block = kernelPointer<uint8_t>(routine->payload);
    // The block starts with its own size in bytes as a 16-bit value, which sets where the listing
    // stops.
    std::fputs(disassemble(std::span<const uint8_t>(block, readU16(block))).c_str(), stdout);
    std::printf("\n");
}

const char* nameOf(const ParseNode* name) {
    if (name == nullptr) return "?";
    // An operator method has a node kind instead of a symbol. Its distance from FirstOperator
    // indexes the kernel's message names, so the enum range and that table must keep the same
    // order.
    if (name->kind >= NodeKind::FirstOperator && name->kind <= NodeKind::LastOperator)
        return gqKernelMessageNames[static_cast<int>(name->kind) - static_cast<int>(NodeKind::FirstOperator)];
    const SymbolRecord* symbol = nodeSymbol(name);
    return symbol != nullptr ? symbolName(symbol) : "?";
}

// Brings up a whole kernel for one compilation: memory first, then the kernel, then a machine that
// it can name as its main one. The teardown below runs in the opposite direction, and the status
// is 1 when the memory cannot be had or the compilation raises.
int listSource(const char* path, bool debug) {
    if (fqCreateBlock(16u << 20) != 0) return 1;
    fqInitializeKernel(64 * 1024, 64 * 1024, 64 * 1024);
    Machine* machine = createMachineRecord(64 * 1024);
    gqKernel->mainMachine = machine;
    // The debug choice goes both to the kernel and to the parser settings.
    gqKernel->debug = debug ? 1 : 0;
    ParserSettings settings;
    settings.debug = debug;
    fqSetParserSettings(&settings);
    setKernelWriterHolder(machine);
    fqLockChunk(machine);
    int status = 0;
    // A raise while parsing or compiling unwinds to the handler below. The whole module is
    // compiled before the first routine is listed, so such a failure leaves no partial listing on
    // standard output.
    fqProtect(
        machine,
        [&] {
            ModuleRecord* module = fqCreateModule(path);
            ParserRecord* parser = fqCreateParser();
            fqParseModule(module, parser, path, nullptr);
            fqCompileModule(module, parser);
            // In a program entry child 0 is the name and child 2 the routine; a method entry has
            // the same layout.
            for (ParseNode* entry = firstChild(parser->programs); entry != nullptr;
                 entry = nextSibling(entry))
                listRoutine(("program " + std::string(nameOf(childAt(entry, 0)))).c_str(), childAt(entry, 2));
            for (ParseNode* entry = firstChild(parser->classes); entry != nullptr;
                 entry = nextSibling(entry)) {
                // Child 4 of a class entry holds its methods and may be null, in which case the
                // class lists nothing.
                ParseNode* methods = childAt(entry, 4);
                for (ParseNode* method = methods != nullptr ? firstChild(methods) : nullptr;
                     method != nullptr; method = nextSibling(method))
                    listRoutine(
                        (std::string(nameOf(childAt(entry, 0))) + "." + nameOf(childAt(method, 0))).c_str(),
                        childAt(method, 2));
            }
        },
        [&](int32_t code) {
            std::fprintf(stderr, "qeldis: %s does not compile (error 0x%08X)\n", path,
                         static_cast<unsigned>(code));
            status = 1;
        });
    // Reached after a normal end and after a caught raise alike, so the lock and the writer holder
    // taken above are released on both paths before the kernel goes.
    fqUnlockChunk(machine);
    clearKernelWriterHolder();
    fqTerminateKernel();
    fqDeleteBlocks();
    return status;
}

// Needs no kernel: the file's bytes go to the disassembler as they are, and the size is that of
// the file, not one read from the block.
int listBlock(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "qeldis: cannot open '%s'\n", path);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::fputs(disassemble(bytes).c_str(), stdout);
    return 0;
}

} // namespace

// Shows the compiler's errors and warnings on the standard error stream.
void printReport(bool error, const char* file, int32_t line, const char* text) {
    std::fprintf(stderr, "%s:%d: %s: %s\n", file != nullptr ? file : "?", line, error ? "error" : "warning",
                 text);
}

int main(int argc, char** argv) {
    // Set before any source is compiled, so that reports reach standard error and the listing on
    // standard output stays free of them.
    fqSetReportListener(printReport);
    if (argc == 3 && std::strcmp(argv[1], "--block") == 0) return listBlock(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--debug") == 0) return listSource(argv[2], true);
    // A lone argument starting with "-" is not taken for a path: "qeldis --debug" without a source
    // prints the usage and ends with status 2.
    if (argc == 2 && argv[1][0] != '-') return listSource(argv[1], false);
    return usage();
}
