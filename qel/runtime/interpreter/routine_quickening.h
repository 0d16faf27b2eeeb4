// Quickened routines: the instruction sequences of the code generator's operator sends,
// marked once when a routine is loaded or compiled into a running kernel (under the
// kernel writer lock, before any machine can run it) so that the interpreter runs each as
// one instruction. Code that was not quickened runs the same, through the plain sends.
//
// Only the first byte of a sequence changes: it becomes a quick opcode that names the
// sequence's shape and operator, and every other byte stays as it was. A jump into the
// middle of a sequence therefore runs the plain instructions from there, and the routine
// keeps its length and its jump targets. Quick opcodes live in numbers the byte code
// leaves unused; they never leave memory (plainRoutine gives the stored form back).
//
// The four shapes, each ending in "push; OPERATOR; call; drop 3" (a binary operator):
//   Stacked   push; OPERATOR; call; drop 3
//             the receiver in the accumulator, the count and the argument pushed before
//   Pushed    push; small.integer 1; push; load.slot R; push; OPERATOR; call; drop 3
//             the argument in the accumulator, the receiver in a slot
//   Slots     load.slot A; push; small.integer 1; push; load.slot R; push; OPERATOR; ...
//             the argument and the receiver in slots
//   Constant  integer K; push; small.integer 1; push; load.slot R; push; OPERATOR; ...
//             an INTEGER constant argument, the receiver in a slot
// and three of a send's last steps, the receiver pushed and the message fetched and called:
//   self; push; fetch M; call          load.slot R; push; fetch M; call
//   push; fetch M; call                (the receiver in the accumulator)
// and whole sends of one or two arguments read from slots to a receiver in a slot:
//   load.slot A; push; small.integer 1; push; load.slot R; push; fetch M; call; drop 3
//   load.slot A; push; load.slot B; push; small.integer 2; push; load.slot R; push;
//   fetch M; call; drop 4
// and the accumulator pushed with a send's count ("push; small.integer N; push"), and
// sends without arguments to self or a slot ("small.integer 0; push; self; push; fetch M;
// call" and "small.integer 0; push; load.slot R; push; fetch M; call");
// and a few instructions that step over a line mark ("line n" with no other mark after
// it): a jump whose target is one, a save.slot followed by one; and a counter's step (a
// Constant shape of + or - followed by a save.slot), alone or with the jump back to its
// loop's test and the test itself; and a + or - of the accumulator to a slot saved back
// into that slot, alone or right after a Slots shape of `@` that gives the accumulator.
#pragma once

#include <cstdint>

#include "interpreter/opcodes.h"

namespace qel {

enum class QuickShape : uint8_t { stacked, pushed, slots, constant };

constexpr int kQuickShapeCount = 4;
// Binary operators, numbered from OP_BINARY_PLUS.
constexpr int kQuickOperatorCount = OP_BINARY_XOR - OP_BINARY_PLUS + 1;
constexpr uint8_t kQuickFirst = 150;
static_assert(kQuickFirst >= kOpcodeCount, "quick opcodes use numbers no opcode has");

// The quick opcode of shape for the binary operator index (opcode - OP_BINARY_PLUS).
constexpr uint8_t quickOpcode(QuickShape shape, unsigned index) {
    return static_cast<uint8_t>(kQuickFirst + static_cast<unsigned>(shape) * kQuickOperatorCount + index);
}

// The length of each shape's sequence, its first byte included.
constexpr int kQuickLength[kQuickShapeCount] = {5, 11, 13, 16};

// The quick sends, after the operator shapes.
constexpr uint8_t kQuickSelfSend = kQuickFirst + kQuickShapeCount * kQuickOperatorCount;
constexpr uint8_t kQuickSlotSend = kQuickSelfSend + 1;
constexpr uint8_t kQuickSend = kQuickSelfSend + 2;
// Jumps to a line mark, and slot stores followed by one, that step over the mark.
constexpr uint8_t kQuickJumpMarks = kQuickSelfSend + 3;
constexpr uint8_t kQuickJumpLongMarks = kQuickSelfSend + 4;
constexpr uint8_t kQuickSaveSlotMarks = kQuickSelfSend + 5;
// "integer K; ... load.slot R; push; + (or -); call; drop 3; save.slot S", a counter's step.
constexpr uint8_t kQuickStepUp = kQuickSelfSend + 6;
constexpr uint8_t kQuickStepDown = kQuickSelfSend + 7;
// "integer K; push; small.integer N; push" and "load.slot S; push; small.integer N; push":
// a send's last argument and its count pushed.
constexpr uint8_t kQuickPushConstant = kQuickSelfSend + 8;
constexpr uint8_t kQuickPushSlot = kQuickSelfSend + 9;
// Whole sends of one and of two slot arguments to a slot receiver.
constexpr uint8_t kQuickSlotsSend1 = kQuickSelfSend + 10;
constexpr uint8_t kQuickSlotsSend2 = kQuickSelfSend + 11;
// "push; small.integer N; push": the accumulator pushed as a send's last argument with its count.
constexpr uint8_t kQuickPushCount = kQuickSelfSend + 12;
// Sends without arguments to self and to a slot, from their count on.
constexpr uint8_t kQuickSelfSend0 = kQuickSelfSend + 13;
constexpr uint8_t kQuickSlotSend0 = kQuickSelfSend + 14;
// A counter's step followed by "jump T" (or "jump.long T") back to a line mark and the
// loop's test: a Slots shape comparing the counter (the step's stored slot) with a slot,
// then its jump.false.long and a line mark where the loop's body starts, whose first
// instruction loads the accumulator afresh. The step runs the test and takes its jump at
// once; the jump and the test stay as they are for every other way into them. One opcode
// per comparison, for the short jump and for the long.
constexpr uint8_t kQuickStepUpLess = kQuickSelfSend + 15;
constexpr uint8_t kQuickStepUpLessEqual = kQuickSelfSend + 16;
constexpr uint8_t kQuickStepDownMore = kQuickSelfSend + 17;
constexpr uint8_t kQuickStepDownMoreEqual = kQuickSelfSend + 18;
constexpr uint8_t kQuickStepUpLessFar = kQuickSelfSend + 19;
constexpr uint8_t kQuickStepUpLessEqualFar = kQuickSelfSend + 20;
constexpr uint8_t kQuickStepDownMoreFar = kQuickSelfSend + 21;
constexpr uint8_t kQuickStepDownMoreEqualFar = kQuickSelfSend + 22;
// A Pushed shape of + or - whose answer is saved into its receiver's own slot before a
// line mark ("... load.slot R; push; +; call; drop 3; save.slot R; line n"): a sum kept
// in a local.
constexpr uint8_t kQuickPushedAddSave = kQuickSelfSend + 23;
constexpr uint8_t kQuickPushedSubtractSave = kQuickSelfSend + 24;
// A Slots shape of `@` whose answer the kQuickPushedAddSave right after it adds into a
// local ("sum := sum + (row @ i)"): both run as one when their operands allow it.
constexpr uint8_t kQuickSlotsAtAddSave = kQuickSelfSend + 25;
constexpr uint8_t kQuickLast = kQuickSlotsAtAddSave;
static_assert(kQuickLast <= 255, "quick opcodes fit in a byte");

// True for quick opcodes.
constexpr bool isQuickOpcode(uint8_t op) {
    return op >= kQuickFirst && op <= kQuickLast;
}

// The opcode a quick opcode stands in for; op itself for every other byte.
constexpr uint8_t plainOpcode(uint8_t op) {
    if (!isQuickOpcode(op)) return op;
    if (op == kQuickSelfSend) return OP_SELF;
    if (op == kQuickSlotSend) return OP_LOAD_SLOT;
    if (op == kQuickSend || op == kQuickPushCount) return OP_PUSH;
    if (op == kQuickPushedAddSave || op == kQuickPushedSubtractSave) return OP_PUSH;
    if (op == kQuickSelfSend0 || op == kQuickSlotSend0) return OP_SMALL_INTEGER;
    if (op == kQuickJumpMarks) return OP_JUMP;
    if (op == kQuickJumpLongMarks) return OP_JUMP_LONG;
    if (op == kQuickSaveSlotMarks) return OP_SAVE_SLOT;
    if (op == kQuickStepUp || op == kQuickStepDown || op == kQuickPushConstant) return OP_INTEGER;
    if (op >= kQuickStepUpLess && op <= kQuickStepDownMoreEqualFar) return OP_INTEGER;
    if (op == kQuickPushSlot || op == kQuickSlotsSend1 || op == kQuickSlotsSend2 ||
        op == kQuickSlotsAtAddSave)
        return OP_LOAD_SLOT;
    switch (static_cast<QuickShape>((op - kQuickFirst) / kQuickOperatorCount)) {
    case QuickShape::slots:
        return OP_LOAD_SLOT;
    case QuickShape::constant:
        return OP_INTEGER;
    default:
        return OP_PUSH;
    }
}

// Marks the sequences above in a verified code block (operator sends only for the
// operators the interpreter answers on INTEGERs, and `=`, `<>` and `@`). Running it
// again changes nothing.
void quickenRoutine(uint8_t* block);

// Gives a copy of a (possibly quickened) code block its plain opcodes back.
void plainRoutine(uint8_t* copy);

} // namespace qel
