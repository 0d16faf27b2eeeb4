// The back end of the qel compiler: the byte-code emitter, code generation and the
// linker.
//
// The emitter assembles one routine at a time in the kernel's code buffer (65536 bytes)
// with a table of 1024 labels, both in the KernelRecord. Operands are written high byte
// first. Paired instructions take their short form (one-byte operand) when the operand
// fits a byte; a jump to a label that is not placed yet always takes the long form and
// carries the label number until fqEndRoutine patches it with the label's position. The
// finished block is a kernel chunk of exactly its length, whose first two bytes hold that
// length.
//
// Code generation turns every program and method routine of a parse tree into such a
// block; the routine node then becomes a compiled routine (kind 176) holding the block.
// The linker then binds the tree into the kernel: it resolves the names the module uses,
// creates its variables, programs, messages and classes, runs inheritance and builds the
// values of its objects, in the kernel heap or, for a document, in a machine's heap.
//
// Everything here runs under the writer side of the kernel lock, with the kernel's chunk
// lock held by the loading machine. Errors are reported through fqReportParserError and
// counted; fqTestKernelError then raises kReportedErrors on the writer machine.
#pragma once

#include <cstdint>

#include "qel/export.h"
#include "qel/machine.h"
#include "qel/module.h"
#include "qel/parser.h"
#include "qel/records.h"

namespace qel {

// Loads (or finds) the module an import names; reports and answers null when it cannot.
using LibraryLoader = ModuleRecord* (*)(const char* name);

} // namespace qel

extern "C" {

// ---- emitter
// Starts a routine: code length 2 (room for the length), no labels.
QEL_API void fqBeginRoutine();
// Appends one opcode without operand.
QEL_API void fqAppendCode(uint8_t opcode);
// Appends an opcode and a one-byte operand (slots, counts and stack adjustments).
QEL_API void fqAppendIndex(uint8_t opcode, int32_t n);
// Appends the short opcode and one byte when value <= 255, else opcode - 1 and two bytes.
QEL_API void fqAppendOffset(uint8_t shortOpcode, uint32_t value);
// Appends four bytes, high byte first.
QEL_API void fqAppendValue(uint32_t value);
// Appends count raw bytes.
QEL_API void fqAppendData(const void* bytes, uint32_t count);
// A new label of the current routine, not placed yet.
QEL_API uint32_t fqGetLabel();
// Places label at the next byte.
QEL_API void fqSetLabel(uint32_t label);
// Appends a jump (skip, do) to label: short when the label is placed within byte 255.
QEL_API void fqAppendLabel(uint8_t shortOpcode, uint32_t label);
// Replaces the label number at position by the label's position; answers that position.
QEL_API uint32_t fqSwapLabel(uint32_t position);
// Finishes the routine: length, patched jumps, copied into a new kernel chunk.
QEL_API qel::CodeBlock* fqEndRoutine();

// ---- code generation
// Compiles every program and method routine of the parser's tree.
QEL_API void fqCompileModule(qel::ModuleRecord* module, qel::ParserRecord* parser);
// Emits the code of one node.
QEL_API void fqCompileNode(qel::ParseNode* node);
// Emits a whole routine: name table, prologue, body, epilogue and undo part.
QEL_API void fqCompileRoutine(qel::ParseNode* routine);
// Emits one of the four loop forms.
QEL_API void fqCompileRepetitions(qel::ParseNode* loop);
// Pushes node and its later siblings, the last sibling first.
QEL_API void fqCompileParameter(qel::ParseNode* node);

// ---- linker
// Binds a parsed and compiled module into the kernel; machine non-null links a document
// whose objects live in that machine's heap.
QEL_API void fqLinkModule(qel::ModuleRecord* module, qel::ParserRecord* parser, qel::Machine* machine);
// Resolves every reference entry of list into the module's reference table.
QEL_API void fqLinkReferences(qel::ModuleRecord* module, qel::ParseNode* list);
// Creates the methods of a class from a method list.
QEL_API void fqLinkClassMethods(qel::ModuleRecord* module, qel::ClassRecord* owner, qel::ParseNode* list);
// Builds the value of an instance node into destination (allocation and filling passes).
QEL_API void fqLinkInstance(qel::ModuleRecord* module, qel::ParseNode* node, qel::Machine* machine,
                            qel::Value* destination, int32_t allocate, int32_t fill);
// Installs the loader of imported modules (null restores the default, which only finds
// modules already loaded and reports "cannot load %s" otherwise).
QEL_API void fqSetLibraryLoader(qel::LibraryLoader loader);
}
