// The opcode table shared by the verifier and the disassembler.

#include "interpreter/opcodes.h"

namespace qel {
namespace {

using K = OperandKind;
using R = OperandRole;

// Runs at compile time. A long and a short form of an instruction get the same role and differ
// only in operand kind, so a reader of the table can treat them alike once the operand is decoded.
constexpr std::array<OpcodeInfo, kOpcodeCount> makeTable() {
    std::array<OpcodeInfo, kOpcodeCount> t{};
    // Fills every entry first, so that an opcode number with no set call below still has a
    // printable name and is marked Invalid.
    for (auto& entry : t)
        entry = {"invalid", K::Invalid, R::None};
    // A second call for the same opcode silently replaces the first. An opcode outside the table
    // cannot slip through, since an out-of-range index stops the compile-time evaluation.
    auto set = [&](int op, const char* name, K kind, R role) { t[op] = {name, kind, role}; };
    set(OP_NOP, "nop", K::None, R::None);
    set(OP_SKIP_LONG, "skip.long", K::Unsigned16, R::Target);
    set(OP_SKIP, "skip", K::Unsigned8, R::Target);
    set(OP_FILE_LONG, "file.long", K::Unsigned16, R::Debug);
    set(OP_FILE, "file", K::Unsigned8, R::Debug);
    set(OP_LINE_LONG, "line.long", K::Unsigned16, R::Debug);
    set(OP_LINE, "line", K::Unsigned8, R::Debug);
    set(OP_ARGUMENTS, "arguments", K::Signed8, R::Parameters);
    set(OP_FETCH_LONG, "fetch.long", K::Unsigned16, R::Reference);
    set(OP_FETCH, "fetch", K::Unsigned8, R::Reference);
    set(OP_SHARE_LONG, "share.long", K::Unsigned16, R::Reference);
    set(OP_SHARE, "share", K::Unsigned8, R::Reference);
    set(OP_STORE_LONG, "store.long", K::Unsigned16, R::Reference);
    set(OP_STORE, "store", K::Unsigned8, R::Reference);
    set(OP_ARRAY, "array", K::None, R::None);
    set(OP_CALL, "call", K::None, R::None);
    set(OP_CONFORM, "conform", K::None, R::None);
    set(OP_CREATE, "create", K::None, R::None);
    set(OP_EVALUATE, "evaluate", K::None, R::None);
    set(OP_GET, "get", K::None, R::None);
    set(OP_PUT, "put", K::None, R::None);
    set(OP_RECALL, "recall", K::None, R::None);
    set(OP_SUPPLY, "supply", K::None, R::None);
    set(OP_RUN, "run", K::None, R::None);
    set(OP_LOAD_SLOT, "load.slot", K::Signed8, R::CallSlot);
    set(OP_COUNT, "count", K::None, R::None);
    set(OP_ARGUMENT, "argument", K::None, R::None);
    set(OP_LOAD_PROGRAM, "load.program", K::None, R::None);
    set(OP_SELF, "self", K::None, R::None);
    set(OP_SAVE_SLOT, "save.slot", K::Signed8, R::CallSlot);
    set(OP_SAVE_PROGRAM, "save.program", K::None, R::None);
    set(OP_SMALL_INTEGER, "small.integer", K::Signed8, R::Number);
    set(OP_COUNT_PLUS, "count.plus", K::Signed8, R::Number);
    set(OP_DROP, "drop", K::Signed8, R::Number);
    set(OP_DROP_COUNT, "drop.count", K::Signed8, R::Number);
    set(OP_PUSH, "push", K::None, R::None);
    set(OP_PUSH_EXTRA, "push.extra", K::Signed8, R::Extras);
    set(OP_POP_SCRATCH, "pop.scratch", K::None, R::None);
    set(OP_DO_LONG, "do.long", K::Unsigned16, R::Target);
    set(OP_DO, "do", K::Unsigned8, R::Target);
    set(OP_RAISE, "raise", K::None, R::None);
    set(OP_DONE, "done", K::None, R::None);
    set(OP_FAIL, "fail", K::None, R::None);
    set(OP_CLEAR, "clear", K::None, R::None);
    set(OP_JUMP_LONG, "jump.long", K::Unsigned16, R::Target);
    set(OP_JUMP, "jump", K::Unsigned8, R::Target);
    set(OP_JUMP_TRUE_LONG, "jump.true.long", K::Unsigned16, R::Target);
    set(OP_JUMP_TRUE, "jump.true", K::Unsigned8, R::Target);
    set(OP_JUMP_FALSE_LONG, "jump.false.long", K::Unsigned16, R::Target);
    set(OP_JUMP_FALSE, "jump.false", K::Unsigned8, R::Target);
    set(OP_RETURN, "return", K::None, R::None);
    set(OP_NATIVE_LONG, "native.long", K::Unsigned16, R::Selector);
    set(OP_NATIVE, "native", K::Unsigned8, R::Selector);
    set(OP_NONE, "none", K::None, R::None);
    set(OP_FALSE, "false", K::None, R::None);
    set(OP_TRUE, "true", K::None, R::None);
    set(OP_CHARACTER, "character", K::Word, R::Constant);
    set(OP_INTEGER, "integer", K::Word, R::Constant);
    set(OP_RATIONAL, "rational", K::Word, R::Constant);
    set(OP_REAL, "real", K::Word, R::Constant);
    set(OP_STRING_LONG, "string.long", K::Data16, R::Constant);
    set(OP_STRING, "string", K::Data8, R::Constant);
    // Both lists must keep the same order as the opcodes, because the loop below pairs names with
    // opcodes purely by position.
    const char* vectors[] = {"vector", "booleans", "characters", "integers", "rationals", "reals"};
    const char* longVectors[] = {"vector.long",   "booleans.long",  "characters.long",
                                 "integers.long", "rationals.long", "reals.long"};
    // Long and short opcodes alternate, hence the step of 2. For i = 3, OP_VECTOR_LONG + 6 becomes
    // "integers.long" and OP_VECTOR + 6 becomes "integers". A new kind needs a name in both lists
    // and a higher bound here; without the bound its opcodes would stay invalid.
    for (int i = 0; i < 6; ++i) {
        set(OP_VECTOR_LONG + 2 * i, longVectors[i], K::Data16, R::Constant);
        set(OP_VECTOR + 2 * i, vectors[i], K::Data8, R::Constant);
    }
    // Position is the distance from OP_BINARY_PLUS, so the order may change only together with the
    // opcodes: "binary =" is 7 and "binary <>" is 14. The 18 binary names come first, then the 5
    // unary ones, which keeps "binary -" at 16 apart from "unary -" at 20.
    const char* operators[] = {"binary +",  "binary and", "binary @",  "binary &",  "binary |", "binary ^",
                               "binary /",  "binary =",   "binary <",  "binary <=", "binary %", "binary >",
                               "binary >=", "binary *",   "binary <>", "binary or", "binary -", "binary xor",
                               "unary ~",   "unary #",    "unary -",   "unary not", "unary +"};
    // The bound must equal the number of names above: a larger one would read past the list and
    // fail to compile, while a smaller one would leave the last operators invalid. Operators have
    // no operand in the code, as the receiver, count and argument are on the stack.
    for (int i = 0; i < 23; ++i)
        set(OP_BINARY_PLUS + i, operators[i], K::None, R::None);
    return t;
}

// Being constexpr, the table is complete before any code runs, so it can be read during static
// initialisation and from several threads without locking.
constexpr std::array<OpcodeInfo, kOpcodeCount> table = makeTable();

} // namespace

// Returns a reference to the one constant table, valid for the whole run. Indexing with [] is
// unchecked, so a caller must keep the opcode below kOpcodeCount, and must test for the Invalid
// kind before relying on an entry's operand.
const std::array<OpcodeInfo, kOpcodeCount>& opcodeTable() {
    return table;
}

} // namespace qel
