// Code generation of routines, conditions and loops, and the module driver that
// compiles every program and method of a parse tree.

#include "codegen_internal.h"
#include "emitter_internal.h"
#include "interpreter/opcodes.h"
#include "qel/compiler.h"
#include "qel/reports.h"

using namespace qel;

namespace {

// Describes the routine being compiled and is overwritten when the next one starts. There is one
// copy, so one routine must be finished before another begins.
RoutineState state;

// A missing block and one without children count alike, so an empty undo part gets no handler
// code.
bool empty(const ParseNode* block) {
    return block == nullptr || block->count == 0;
}

// The name table: parameter count and names, local count and names (debug only).
void emitNameTable(const ParseNode* arguments, const ParseNode* locals, int32_t argumentCount,
                   int32_t localCount) {
    // Two zero counts keep the table readable as no arguments and no locals.
    if (!gqKernel->debug) {
        const uint8_t none[2] = {0, 0};
        fqAppendData(none, 2);
        return;
    }
    // The cast loses nothing, because fqCompileRoutine has already limited the counts to 124 and
    // 127.
    uint8_t count = static_cast<uint8_t>(argumentCount);
    fqAppendData(&count, 1);
    fqCompileNode(const_cast<ParseNode*>(arguments));
    count = static_cast<uint8_t>(localCount);
    fqAppendData(&count, 1);
    fqCompileNode(const_cast<ParseNode*>(locals));
}

// Compiles one program or method routine into its block and marks it compiled.
void compileRoutineEntry(ParseNode* entry) {
    ParseNode* routine = childAt(entry, 2);
    if (routine == nullptr || routine->kind != NodeKind::Routine) return;
    // This resets the shared code buffer and labels, so fqEndRoutine must copy the block out
    // before the next routine begins.
    fqBeginRoutine();
    fqCompileNode(routine);
    CodeBlock* block = fqEndRoutine();
    if (block == nullptr) return;
    // The changed kind makes a second call on this entry return early. After a null block the node
    // stays an uncompiled Routine.
    routine->kind = NodeKind::CompiledRoutine;
    routine->count = 0;
    routine->payload = kernelOffset(block);
}

} // namespace

namespace qel {

RoutineState& routineState() {
    return state;
}

// Children alternate between a line node and a branch holding test and block. A false test jumps
// to the next pair, while a finished block jumps to the shared end. When the last test fails, its
// label and end mark the same position.
void compileCondition(ParseNode* node) {
    uint32_t end = fqGetLabel();
    for (ParseNode* line = firstChild(node); line != nullptr; line = nextSibling(line)) {
        ParseNode* branch = nextSibling(line);
        if (branch == nullptr) break;
        uint32_t next = fqGetLabel();
        fqCompileNode(line);
        fqCompileNode(childAt(branch, 0));
        fqAppendLabel(OP_JUMP_FALSE, next);
        fqCompileNode(childAt(branch, 1));
        fqAppendLabel(OP_JUMP, end);
        fqSetLabel(next);
        line = branch;
    }
    fqSetLabel(end);
}

} // namespace qel

extern "C" {

void fqCompileRoutine(ParseNode* routine) {
    ParseNode* line = childAt(routine, 0);
    ParseNode* arguments = childAt(routine, 1);
    ParseNode* assertions = childAt(routine, 2);
    ParseNode* locals = childAt(routine, 3);
    ParseNode* body = childAt(routine, 4);
    ParseNode* undo = childAt(routine, 5);
    int32_t argumentCount = arguments != nullptr ? arguments->count : 0;
    int32_t localCount = locals != nullptr ? locals->count : 0;

    setErrorPosition(line);
    // Argument slots start at 3, so 124 arguments pass and 125 fail.
    if (argumentCount + 3 > 127) return failCompilation("too many arguments (%d)", argumentCount);
    if (localCount > 127) return failCompilation("too many variables (%d)", localCount);
    state = RoutineState{argumentCount, false};

    // Label 0 is the do point `redo` jumps back to; label 1 ends the name table.
    uint32_t doPoint = fqGetLabel();
    uint32_t code = fqGetLabel();
    // The label is not placed yet, so the three-byte long form is written and patched by
    // fqEndRoutine. Without debug it fills bytes 2 to 4, the empty table 5 and 6, and code starts
    // at 7.
    fqAppendLabel(OP_SKIP, code);
    emitNameTable(arguments, locals, argumentCount, localCount);
    fqSetLabel(code);
    if (gqKernel->debug) {
        fqAppendOffset(OP_FILE, lineFile(line));
        fqAppendOffset(OP_LINE, lineNumber(line));
    }
    fqAppendIndex(OP_ARGUMENTS, argumentCount);
    if (localCount > 0) {
        fqAppendCode(OP_NONE);
        for (int32_t i = 0; i < localCount; ++i)
            fqAppendCode(OP_PUSH);
    }
    if (gqKernel->debug) fqCompileNode(assertions);

    uint32_t undoPart = 0;
    bool handled = !empty(undo);
    if (handled) {
        // Placed after the local pushes, so jumping back runs OP_DO again without pushing the
        // locals twice.
        fqSetLabel(doPoint);
        undoPart = fqGetLabel();
        fqAppendLabel(OP_DO, undoPart);
    }
    if (!empty(body)) fqCompileNode(body);
    if (handled) fqAppendCode(OP_DONE);
    if (localCount > 0) fqAppendIndex(OP_DROP, localCount);
    fqAppendCode(OP_RETURN);
    if (handled) {
        fqSetLabel(undoPart);
        // If compiling the undo part raises, the flag stays set until the next routine assigns a
        // fresh state.
        state.insideUndo = true;
        fqCompileNode(undo);
        state.insideUndo = false;
        fqAppendCode(OP_RAISE);
    }
}

void fqCompileRepetitions(ParseNode* loop) {
    uint32_t top = fqGetLabel();
    uint32_t exit = fqGetLabel();
    bool testFirst = loop->kind == NodeKind::WhileLoop || loop->kind == NodeKind::UntilLoop;
    // Child 0 comes before the top label, so it runs once and is not repeated.
    fqCompileNode(childAt(loop, 0));
    fqSetLabel(top);
    if (testFirst) {
        fqCompileNode(childAt(loop, 1));
        fqCompileNode(childAt(loop, 2));
        fqAppendLabel(loop->kind == NodeKind::WhileLoop ? OP_JUMP_FALSE : OP_JUMP_TRUE, exit);
        fqCompileNode(childAt(loop, 3));
        fqCompileNode(childAt(loop, 4));
        fqAppendLabel(OP_JUMP, top);
    } else {
        fqCompileNode(childAt(loop, 1));
        fqCompileNode(childAt(loop, 2));
        fqCompileNode(childAt(loop, 3));
        fqCompileNode(childAt(loop, 4));
        // The top label is already placed: at position 40 the jump takes two bytes, at 300 it
        // takes three and is patched later.
        fqAppendLabel(loop->kind == NodeKind::LoopWhile ? OP_JUMP_TRUE : OP_JUMP_FALSE, top);
    }
    fqSetLabel(exit);
}

void fqCompileModule(ModuleRecord* module, ParserRecord* parser) {
    fqReportProgress("Compiling '%s'...", module != nullptr && module->name != nullptr ? module->name : "");
    for (ParseNode* program = firstChild(parser->programs); program != nullptr;
         program = nextSibling(program))
        compileRoutineEntry(program);
    for (ParseNode* entry = firstChild(parser->classes); entry != nullptr; entry = nextSibling(entry)) {
        // completeClass appends parents, fields and methods after the first two children, which
        // puts the methods at index 4.
        ParseNode* methods = childAt(entry, 4);
        if (methods == nullptr) continue;
        for (ParseNode* method = firstChild(methods); method != nullptr; method = nextSibling(method))
            compileRoutineEntry(method);
    }
    // Later errors must not be reported at the last routine's line.
    setErrorPosition(nullptr);
    fqTestKernelError();
}

} // extern "C"
