// The tagged Value that every qel datum is.
//
// A Value is 8 bytes: a signed 32-bit tag that says what kind of datum it is and a
// 32-bit payload. Tags 0 to 11 are immediate values whose class is the kernel's basic
// class of the same number. Tag -1 marks a heap object: the payload is the offset, in
// the kernel address space, of the object's data (its HeapHeader lies right in front).
// Tag 20 appears only in module reference tables and denotes a shared variable.
// Addresses fit the payload because all kernel memory lives in one 4 GiB range
// (address_space.h); host objects travel as ids of the handle table (handles.h).
#pragma once

#include <cstdint>

#include "qel/export.h"

namespace qel {

enum ValueTag : int32_t {
    kTagNone = 0,
    kTagBoolean = 1,
    kTagCharacter = 2,
    kTagInteger = 3,
    kTagRational = 4, // signed 16.16 fixed point
    kTagReal = 5,     // IEEE single-precision bits
    kTagHandle = 6,   // id in the handle table
    kTagPointer = 7,  // id in the handle table
    kTagType = 8,     // ClassRecord offset
    kTagMessage = 9,  // MessageRecord offset
    kTagMachine = 10, // ProgramRecord offset
    kTagFuture = 11,  // FutureRecord offset
    kTagObject = -1,  // heap object: offset of its data
    kTagVariable = 20 // VariableRecord offset, only in reference tables
};

struct Value {
    int32_t tag;      // kind of the value (ValueTag)
    uint32_t payload; // the datum, or the kernel offset of what it denotes
};

static_assert(sizeof(Value) == 8, "a Value is exactly two 32-bit words");
static_assert(offsetof(Value, tag) == 0 && offsetof(Value, payload) == 4, "tag comes first");

// True for values whose payload addresses a heap object.
inline bool isHeapObject(Value v) {
    return v.tag < 0;
}

inline Value makeValue(int32_t tag, uint32_t payload) {
    return Value{tag, payload};
}
inline Value makeInteger(int32_t n) {
    return Value{kTagInteger, static_cast<uint32_t>(n)};
}
inline Value makeBoolean(bool b) {
    return Value{kTagBoolean, b ? 1u : 0u};
}
inline int32_t integerOf(Value v) {
    return static_cast<int32_t>(v.payload);
}

inline bool operator==(Value a, Value b) {
    return a.tag == b.tag && a.payload == b.payload;
}

} // namespace qel

extern "C" {
QEL_API extern const qel::Value gqVoid;  // NONE
QEL_API extern const qel::Value gqFalse; // BOOLEAN false
QEL_API extern const qel::Value gqTrue;  // BOOLEAN true
}
