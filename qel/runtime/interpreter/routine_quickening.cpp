// Marking and unmarking the operator sends of code blocks (see routine_quickening.h).

#include "interpreter/routine_quickening.h"

#include "interpreter/operator_fast_path.h"

namespace qel {
namespace {

// The length of the instruction at pc of a block of length bytes (its plain opcode's), or
// 0 where it would run past the block.
uint32_t instructionLength(const uint8_t* block, uint32_t pc, uint32_t length) {
    uint8_t op = plainOpcode(block[pc]);
    if (op >= kOpcodeCount) return 0;
    uint32_t size = 1;
    switch (opcodeTable()[op].kind) {
    case OperandKind::Unsigned8:
    case OperandKind::Signed8:
        size = 2;
        break;
    case OperandKind::Unsigned16:
        size = 3;
        break;
    case OperandKind::Word:
        size = 5;
        break;
    case OperandKind::Data8:
        if (pc + 2 > length) return 0;
        size = 2 + block[pc + 1];
        break;
    case OperandKind::Data16:
        if (pc + 3 > length) return 0;
        size = 3 + readU16(block + pc + 1);
        break;
    default:
        break;
    }
    return pc + size <= length ? size : 0;
}

// The binary operator index of "push; OPERATOR; call; drop 3" at p, when the interpreter
// answers OPERATOR on INTEGERs or is `=`, `<>` or `@`; -1 otherwise. p has at least 5 bytes.
int operatorSendAt(const uint8_t* p) {
    if (p[0] != OP_PUSH || p[2] != OP_CALL || p[3] != OP_DROP || p[4] != 3) return -1;
    unsigned index = static_cast<unsigned>(p[1] - OP_BINARY_PLUS);
    if (index >= static_cast<unsigned>(kQuickOperatorCount)) return -1;
    IntegerOperation operation = integerOperationOf(index);
    bool inPlace = p[1] == OP_BINARY_EQUAL || p[1] == OP_BINARY_NOT_EQUAL || p[1] == OP_BINARY_AT;
    if (!inPlace && (operation == IntegerOperation::None || operation >= IntegerOperation::Negate)) return -1;
    return static_cast<int>(index);
}

// The operator index of "push; small.integer 1; push; load.slot R; push; OPERATOR; call;
// drop 3" at p, or -1. p has at least 11 bytes.
int pushedSendAt(const uint8_t* p) {
    if (p[0] != OP_PUSH || p[1] != OP_SMALL_INTEGER || p[2] != 1 || p[3] != OP_PUSH || p[4] != OP_LOAD_SLOT)
        return -1;
    return operatorSendAt(p + 6);
}

// True for "fetch M; call" at p (3 bytes).
bool fetchAndCallAt(const uint8_t* p) {
    return p[0] == OP_FETCH && p[2] == OP_CALL;
}

// True for "push; fetch M; call; drop N" at p (6 bytes).
bool sendAndDropAt(const uint8_t* p, uint8_t drop) {
    return p[0] == OP_PUSH && fetchAndCallAt(p + 1) && p[4] == OP_DROP && p[5] == drop;
}

// The quick opcode of a whole send of one or two slot arguments to a slot receiver at p
// ("load.slot A; push; [load.slot B; push;] small.integer N; push; load.slot R; push;
// fetch M; call; drop N+2"), or 0. room bytes follow p.
uint8_t slotsSendAt(const uint8_t* p, uint32_t room) {
    if (room >= 14 && p[2] == OP_PUSH && p[3] == OP_SMALL_INTEGER && p[4] == 1 && p[5] == OP_PUSH &&
        p[6] == OP_LOAD_SLOT && sendAndDropAt(p + 8, 3))
        return kQuickSlotsSend1;
    if (room >= 17 && p[2] == OP_PUSH && p[3] == OP_LOAD_SLOT && p[5] == OP_PUSH &&
        p[6] == OP_SMALL_INTEGER && p[7] == 2 && p[8] == OP_PUSH && p[9] == OP_LOAD_SLOT &&
        sendAndDropAt(p + 11, 4))
        return kQuickSlotsSend2;
    return 0;
}

// True for "push; small.integer N; push" at p (4 bytes).
bool countPushedAt(const uint8_t* p) {
    return p[0] == OP_PUSH && p[1] == OP_SMALL_INTEGER && p[3] == OP_PUSH;
}

// True when the instruction at target is a single line mark ("line n", two bytes), with no
// other mark after it.
bool isMark(const uint8_t* block, uint32_t length, uint32_t target) {
    return target + 2 < length && block[target] == OP_LINE &&
           !(block[target + 2] >= OP_FILE_LONG && block[target + 2] <= OP_LINE);
}

// True for an instruction that loads the accumulator without reading it first (and
// cannot raise): what the accumulator held before it is never seen.
bool loadsAccumulatorAfresh(uint8_t op) {
    switch (plainOpcode(op)) {
    case OP_LOAD_SLOT:
    case OP_SELF:
    case OP_SMALL_INTEGER:
    case OP_INTEGER:
    case OP_NONE:
    case OP_TRUE:
    case OP_FALSE:
        return true;
    default:
        return false;
    }
}

// The fused step for the counter's step at pc (18 bytes, up or down) when it stores into
// the slot it reads and a jump back to its loop's test follows it, or 0. The test, before
// pc, was marked already: a Slots comparison whose receiver is that slot, then its
// jump.false.long and the line mark of the loop's body, whose first instruction loads the
// accumulator afresh (so the fused step leaves the test's TRUE out of it).
uint8_t steppedTestAt(const uint8_t* block, uint32_t pc, uint32_t length, bool up) {
    const uint8_t* p = block + pc;
    uint32_t target = 0;
    bool far = false;
    if (pc + 20 <= length && p[18] == OP_JUMP) {
        target = p[19];
    } else if (pc + 21 <= length && p[18] == OP_JUMP_LONG) {
        target = readU16(p + 19);
        far = true;
    } else {
        return 0;
    }
    if (target >= pc || !isMark(block, length, target)) return 0;
    if (p[10] != p[17]) return 0;
    uint32_t test = target + 2;
    if (test + 16 > length || block[test + 13] != OP_JUMP_FALSE_LONG || block[test + 7] != p[17] ||
        !isMark(block, length, test + 16) || !loadsAccumulatorAfresh(block[test + 18]))
        return 0;
    uint8_t op = block[test];
    uint8_t fused = 0;
    if (up && op == quickOpcode(QuickShape::slots, OP_BINARY_LESS - OP_BINARY_PLUS)) fused = kQuickStepUpLess;
    if (up && op == quickOpcode(QuickShape::slots, OP_BINARY_LESS_EQUAL - OP_BINARY_PLUS))
        fused = kQuickStepUpLessEqual;
    if (!up && op == quickOpcode(QuickShape::slots, OP_BINARY_MORE - OP_BINARY_PLUS))
        fused = kQuickStepDownMore;
    if (!up && op == quickOpcode(QuickShape::slots, OP_BINARY_MORE_EQUAL - OP_BINARY_PLUS))
        fused = kQuickStepDownMoreEqual;
    constexpr uint8_t kFarther = kQuickStepUpLessFar - kQuickStepUpLess;
    return fused != 0 && far ? static_cast<uint8_t>(fused + kFarther) : fused;
}

// The quick opcode for the sequence at pc, or 0.
uint8_t quickFormAt(const uint8_t* block, uint32_t pc, uint32_t length) {
    const uint8_t* p = block + pc;
    uint32_t room = length - pc;
    int index = -1;
    switch (p[0]) {
    case OP_PUSH:
        if (room >= 11 && (index = pushedSendAt(p)) >= 0) {
            if (room >= 13 && p[11] == OP_SAVE_SLOT && p[12] == p[5] && isMark(block, length, pc + 13)) {
                if (index == OP_BINARY_PLUS - OP_BINARY_PLUS) return kQuickPushedAddSave;
                if (index == OP_BINARY_MINUS - OP_BINARY_PLUS) return kQuickPushedSubtractSave;
            }
            return quickOpcode(QuickShape::pushed, index);
        }
        if (room >= 5 && (index = operatorSendAt(p)) >= 0) return quickOpcode(QuickShape::stacked, index);
        if (room >= 4 && fetchAndCallAt(p + 1)) return kQuickSend;
        if (room >= 4 && countPushedAt(p)) return kQuickPushCount;
        return 0;
    case OP_LOAD_SLOT:
        if (uint8_t quick = slotsSendAt(p, room); quick != 0) return quick;
        if (room >= 13 && (index = pushedSendAt(p + 2)) >= 0) {
            if (index == OP_BINARY_AT - OP_BINARY_PLUS &&
                quickFormAt(block, pc + 13, length) == kQuickPushedAddSave)
                return kQuickSlotsAtAddSave;
            return quickOpcode(QuickShape::slots, index);
        }
        if (room >= 6 && p[2] == OP_PUSH && fetchAndCallAt(p + 3)) return kQuickSlotSend;
        if (room >= 6 && countPushedAt(p + 2)) return kQuickPushSlot;
        return 0;
    case OP_SELF:
        if (room >= 5 && p[1] == OP_PUSH && fetchAndCallAt(p + 2)) return kQuickSelfSend;
        return 0;
    case OP_SMALL_INTEGER:
        if (room >= 8 && p[1] == 0 && p[2] == OP_PUSH && p[3] == OP_SELF && p[4] == OP_PUSH &&
            fetchAndCallAt(p + 5))
            return kQuickSelfSend0;
        if (room >= 9 && p[1] == 0 && p[2] == OP_PUSH && p[3] == OP_LOAD_SLOT && p[5] == OP_PUSH &&
            fetchAndCallAt(p + 6))
            return kQuickSlotSend0;
        return 0;
    case OP_INTEGER:
        if (room >= 16 && (index = pushedSendAt(p + 5)) >= 0) {
            bool up = index == OP_BINARY_PLUS - OP_BINARY_PLUS;
            if (room >= 18 && p[16] == OP_SAVE_SLOT && (up || index == OP_BINARY_MINUS - OP_BINARY_PLUS)) {
                uint8_t fused = steppedTestAt(block, pc, length, up);
                return fused != 0 ? fused : up ? kQuickStepUp : kQuickStepDown;
            }
            return quickOpcode(QuickShape::constant, index);
        }
        if (room >= 9 && countPushedAt(p + 5)) return kQuickPushConstant;
        return 0;
    case OP_JUMP:
        return room >= 2 && isMark(block, length, p[1]) ? kQuickJumpMarks : 0;
    case OP_JUMP_LONG:
        return room >= 3 && isMark(block, length, readU16(p + 1)) ? kQuickJumpLongMarks : 0;
    case OP_SAVE_SLOT:
        return room >= 3 && isMark(block, length, pc + 2) ? kQuickSaveSlotMarks : 0;
    default:
        return 0;
    }
}

// Walks the instructions of block, calling visit(pc) at each; follows the skip over
// the name table. Stops at anything it cannot decode (a verified block has none).
template <typename Visit> void eachInstruction(const uint8_t* block, Visit visit) {
    uint32_t length = readU16(block);
    uint32_t pc = 2;
    while (pc < length) {
        uint8_t op = block[pc];
        if (op == OP_SKIP_LONG || op == OP_SKIP) {
            uint32_t target = op == OP_SKIP ? (pc + 2 <= length ? block[pc + 1] : 0)
                                            : (pc + 3 <= length ? readU16(block + pc + 1) : 0);
            if (target <= pc) return;
            pc = target;
            continue;
        }
        uint32_t size = instructionLength(block, pc, length);
        if (size == 0) return;
        visit(pc, length);
        pc += size;
    }
}

} // namespace

void quickenRoutine(uint8_t* block) {
    // A sequence is recognised from plain bytes only; every byte after pc is still plain
    // when pc is looked at, since marks are made in order.
    eachInstruction(block, [block](uint32_t pc, uint32_t length) {
        uint8_t quick = quickFormAt(block, pc, length);
        if (quick != 0) block[pc] = quick;
    });
}

void plainRoutine(uint8_t* copy) {
    eachInstruction(copy, [copy](uint32_t pc, uint32_t) { copy[pc] = plainOpcode(copy[pc]); });
}

} // namespace qel
