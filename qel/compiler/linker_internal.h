// Helpers shared by the files of the linker.
#pragma once

#include <cstdint>

#include "codegen_internal.h"
#include "qel/compiler.h"

namespace qel {

// The Value of the module's reference slot a slot reference or name node carries, or
// null for a slot outside the table.
inline Value* slotValue(ModuleRecord* module, const ParseNode* name) {
    if (name == nullptr || module->references == nullptr) return nullptr;
    uint32_t slot = symbolSlot(name);
    return slot < module->slotCount ? &module->references[slot] : nullptr;
}

// The text of the name a node carries ("" for none).
inline const char* nameOf(const ParseNode* name) {
    const SymbolRecord* symbol = name != nullptr ? nodeSymbol(name) : nullptr;
    return symbol != nullptr ? symbolName(symbol) : "";
}

// A kernel copy of the name a node carries, for a new record.
char* recordName(const ParseNode* name);

// File and line of a line node as records keep them.
inline int16_t recordFile(const ParseNode* line) {
    return static_cast<int16_t>(lineFile(line));
}
inline int16_t recordLine(const ParseNode* line) {
    return static_cast<int16_t>(lineNumber(line));
}

} // namespace qel
