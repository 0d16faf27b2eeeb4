// The byte code's opcodes and the shape of their operands.
//
// A code block starts with its total length (u16, big-endian, these two bytes
// included); the instructions follow from byte 2. Jump and handler operands are
// absolute offsets from byte 0. Long and short forms come in pairs, the long form one
// below the short one; long operands are u16, short ones u8, both big-endian.
#pragma once

#include <array>
#include <cstdint>

namespace qel {

enum Opcode : uint8_t {
    OP_NOP = 0,
    OP_SKIP_LONG = 1,
    OP_SKIP = 2,
    OP_FILE_LONG = 3,
    OP_FILE = 4,
    OP_LINE_LONG = 5,
    OP_LINE = 6,
    OP_ARGUMENTS = 7,
    OP_FETCH_LONG = 8,
    OP_FETCH = 9,
    OP_SHARE_LONG = 10,
    OP_SHARE = 11,
    OP_STORE_LONG = 12,
    OP_STORE = 13,
    OP_ARRAY = 16,
    OP_CALL = 17,
    OP_CONFORM = 18,
    OP_CREATE = 19,
    OP_EVALUATE = 20,
    OP_GET = 21,
    OP_PUT = 22,
    OP_RECALL = 23,
    OP_SUPPLY = 24,
    OP_RUN = 25,
    OP_LOAD_SLOT = 32,
    OP_COUNT = 33,
    OP_ARGUMENT = 34,
    OP_LOAD_PROGRAM = 35,
    OP_SELF = 36,
    OP_SAVE_SLOT = 37,
    OP_SAVE_PROGRAM = 38,
    OP_SMALL_INTEGER = 39,
    OP_COUNT_PLUS = 40,
    OP_DROP = 41,
    OP_DROP_COUNT = 42,
    OP_PUSH = 43,
    OP_PUSH_EXTRA = 44,
    OP_POP_SCRATCH = 45,
    OP_DO_LONG = 48,
    OP_DO = 49,
    OP_RAISE = 50,
    OP_DONE = 51,
    OP_FAIL = 52,
    OP_CLEAR = 53,
    OP_JUMP_LONG = 64,
    OP_JUMP = 65,
    OP_JUMP_TRUE_LONG = 66,
    OP_JUMP_TRUE = 67,
    OP_JUMP_FALSE_LONG = 68,
    OP_JUMP_FALSE = 69,
    OP_RETURN = 70,
    OP_NATIVE_LONG = 71,
    OP_NATIVE = 72,
    OP_NONE = 80,
    OP_FALSE = 81,
    OP_TRUE = 82,
    OP_CHARACTER = 83,
    OP_INTEGER = 84,
    OP_RATIONAL = 85,
    OP_REAL = 86,
    OP_STRING_LONG = 88,
    OP_STRING = 89,
    OP_VECTOR_LONG = 90,
    OP_VECTOR = 91,
    OP_BOOLEANS_LONG = 92,
    OP_BOOLEANS = 93,
    OP_CHARACTERS_LONG = 94,
    OP_CHARACTERS = 95,
    OP_INTEGERS_LONG = 96,
    OP_INTEGERS = 97,
    OP_RATIONALS_LONG = 98,
    OP_RATIONALS = 99,
    OP_REALS_LONG = 100,
    OP_REALS = 101,
    // The 23 operator messages, in the order of the kernel's message table.
    OP_BINARY_PLUS = 112,
    OP_BINARY_AND = 113,
    OP_BINARY_AT = 114,
    OP_BINARY_AMPERSAND = 115,
    OP_BINARY_BAR = 116,
    OP_BINARY_CARET = 117,
    OP_BINARY_SLASH = 118,
    OP_BINARY_EQUAL = 119,
    OP_BINARY_LESS = 120,
    OP_BINARY_LESS_EQUAL = 121,
    OP_BINARY_PERCENT = 122,
    OP_BINARY_MORE = 123,
    OP_BINARY_MORE_EQUAL = 124,
    OP_BINARY_STAR = 125,
    OP_BINARY_NOT_EQUAL = 126,
    OP_BINARY_OR = 127,
    OP_BINARY_MINUS = 128,
    OP_BINARY_XOR = 129,
    OP_UNARY_TILDE = 130,
    OP_UNARY_HASH = 131,
    OP_UNARY_MINUS = 132,
    OP_UNARY_NOT = 133,
    OP_UNARY_PLUS = 134,
};

constexpr int kOpcodeCount = 135;

// What follows an opcode in the block.
enum class OperandKind : uint8_t {
    Invalid,    // not an opcode: raises
    None,       // nothing
    Unsigned8,  // u8
    Unsigned16, // u16, big-endian
    Signed8,    // s8
    Word,       // 4 bytes, copied into a payload
    Data8,      // u8 length L, then L bytes
    Data16,     // u16 length L, then L bytes
};

// What an operand means, for the verifier and the disassembler.
enum class OperandRole : uint8_t {
    None,
    Target,     // absolute offset in the block
    Reference,  // reference slot of the module
    Selector,   // native selector
    CallSlot,   // call slot of the routine (argument, self, count, local)
    Parameters, // declared parameter count
    Extras,     // minus the declared parameter count
    Debug,      // file index or line
    Number,     // small integer or stack adjustment
    Constant,   // payload or constant bytes
};

struct OpcodeInfo {
    const char* name;
    OperandKind kind;
    OperandRole role;
};

// The table of all 135 opcode numbers; numbers that are no opcode have kind Invalid.
const std::array<OpcodeInfo, kOpcodeCount>& opcodeTable();

// Reads big-endian operands.
inline uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t readU32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

} // namespace qel
