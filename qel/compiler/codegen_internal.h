// State and helpers shared by the files of code generation (and, for constants, the
// linker).
#pragma once

#include <cstdint>

#include "qel/parser.h"

namespace qel {

// What code generation knows about the routine being compiled.
struct RoutineState {
    int32_t declaredArguments = 0; // the routine's argument count (forwarding lists)
    bool insideUndo = false;       // compiling the undo part, where `redo` may stand
};
RoutineState& routineState();

// Emits a condition node: each branch's test, its block and a jump to the end.
void compileCondition(ParseNode* node);

// The size of a STRING constant's bytes with their NUL. The node's count holds it modulo
// 65536; the bytes themselves tell how many times 65536 was lost.
uint32_t stringConstantSize(const ParseNode* node);

// The 4-byte value of an element of a vector constant (a BOOLEANS element is a false or
// true constant).
uint32_t vectorElementValue(const ParseNode* element);

// The slot of the module-level name a global node or slot reference carries.
inline uint32_t symbolSlot(const ParseNode* node) {
    const SymbolRecord* symbol = nodeSymbol(node);
    return symbol != nullptr ? static_cast<uint32_t>(symbol->slot) : 0;
}

// The file index and the line a line node holds.
inline uint16_t lineFile(const ParseNode* line) {
    return line != nullptr ? static_cast<uint16_t>(line->payload >> 16) : 0xFFFF;
}
inline uint16_t lineNumber(const ParseNode* line) {
    return line != nullptr ? static_cast<uint16_t>(line->payload & 0xFFFF) : 0xFFFF;
}

} // namespace qel
