// The Windows kernel runs compiled modules only: it carries no compiler. A request to
// compile source text (a script library, a document) raises kRuntimeFailure on the
// machine that holds the kernel's writer side, before anything is parsed.
#include "qel/compiler.h"
#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/parser.h"
#include "model/kernel_record_internal.h"

using namespace qel;

namespace {

[[noreturn]] void refuseCompile() {
    fqJump(gqKernel->writer != nullptr ? gqKernel->writer : gqKernel->mainMachine, kRuntimeFailure);
}

} // namespace

namespace qel {

// No parse tree is ever made, so none is walked.
ParseNode* childAt(const ParseNode*, uint32_t) {
    return nullptr;
}

} // namespace qel

extern "C" {

ParserRecord* fqCreateParser() {
    refuseCompile();
}

void fqDeleteParser(ParserRecord*) {}

void fqParseModule(ModuleRecord*, ParserRecord*, const char*, AntlrBuffer*) {
    refuseCompile();
}

void fqCompileModule(ModuleRecord*, ParserRecord*) {
    refuseCompile();
}

void fqLinkModule(ModuleRecord*, ParserRecord*, Machine*) {
    refuseCompile();
}

// Imported modules are loaded as compiled modules by the kernel's own loader.
void fqSetLibraryLoader(LibraryLoader) {}

} // extern "C"
