// What the editing, search and clipboard natives share: the field's script, its text
// length, and a qel STRING converted into the script's bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "qel/machine.h"
#include "qel/value.h"

namespace scribl {

// The script the field's text is in: the conversion script of self's GETCHARACTERSET, or
// the current port font's for a code outside the table.
int16_t fieldScript(qel::Machine* machine);
// self's GETTEXTLENGTH.
int32_t fieldTextLength(qel::Machine* machine);

// Bytes from the system allocator, freed when they go.
struct FreeBytes {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
struct ScriptBytes {
    std::unique_ptr<uint8_t, FreeBytes> bytes;
    int32_t size = 0;
};

// text (a STRING) in script, in a fresh block of exactly its size; raises 12 when no
// memory is left and the converter's error when the script has none.
ScriptBytes toScriptBytes(qel::Machine* machine, qel::Value text, int16_t script);

// Raises kRuntimeFailure unless value is a STRING.
void requireString(qel::Machine* machine, qel::Value value);

} // namespace scribl
