// Quickening: which bytes of a routine become quick opcodes, that the stored form comes
// back unchanged, and that quickened code runs as the plain code does when the fast path
// does not apply (this fixture's INTEGER operators are not the KERNEL's natives).

#include <vector>

#include "interpreter/routine_quickening.h"
#include "interpreter_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

using Bytes = std::vector<uint8_t>;

// These are operator indexes, counted from OP_BINARY_PLUS, which makes plus itself 0. quickOpcode
// takes a shape and such an index, so an operator's raw opcode must have OP_BINARY_PLUS subtracted
// before it is passed on, as the counting loop test does with its comparison.
constexpr int kPlus = 0;
constexpr int kMinus = OP_BINARY_MINUS - OP_BINARY_PLUS;
constexpr int kEqual = OP_BINARY_EQUAL - OP_BINARY_PLUS;
constexpr int kAt = OP_BINARY_AT - OP_BINARY_PLUS;
constexpr uint8_t kMinusMessage = 5; // the test module's reference slot the sends fetch

// One byte that quickening must change. The offset counts from the sequence, not from the routine,
// so the test adds the length of the prologue before it looks at the byte. A byte without a mark
// is expected to stay as it was.
struct Mark {
    int offset; // from the sequence's first byte
    uint8_t opcode;
};

struct Case {
    const char* name;
    Bytes sequence; // leaves its answer in the accumulator
    // An empty list is a check too: the sequence must come through quickening unchanged.
    std::vector<Mark> marks;
    // When false, the case is checked for its marks and for its way back to the stored form, but
    // it is not run.
    bool runs; // this fixture has what the sequence sends
};

// Names the mark on the push right before the operator, when argument, count and receiver have
// already been computed. It does not depend on how the receiver was loaded: a receiver left by
// OP_COUNT gets it as well as one from a slot.
constexpr uint8_t stacked(int index) {
    return quickOpcode(QuickShape::stacked, index);
}
// Names the mark on the push of the argument. It needs the count, the receiver's load from a slot
// and the operator send to follow directly; with a receiver from OP_COUNT, or a line mark before
// its load, the same push gets kQuickPushCount instead.
constexpr uint8_t pushed(int index) {
    return quickOpcode(QuickShape::pushed, index);
}
// Names the mark on the argument's load.slot when the receiver comes from a slot too. If the
// receiver comes from elsewhere, the load is marked kQuickPushSlot, which covers no more than the
// load and its push.
constexpr uint8_t slotted(int index) {
    return quickOpcode(QuickShape::slots, index);
}

// "push; small.integer 1; push; load.slot 3; push; OPERATOR; call; drop 3" after an
// argument load of the given bytes.
Bytes sendTo3(Bytes argumentLoad, uint8_t operatorOpcode) {
    // An empty argumentLoad is allowed: the code then starts with the push and takes as its
    // argument whatever the accumulator holds. The cases that add the answer of binary @ into a
    // slot are built this way.
    Bytes code = std::move(argumentLoad);
    // The three pushes put argument, count and receiver on the stack, and the closing drop 3 takes
    // the same three off again. The operator itself goes into the accumulator and is not pushed.
    code.insert(code.end(), {OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH, operatorOpcode,
                             OP_CALL, OP_DROP, 3});
    return code;
}

// Argument 2 pushed with its count, then the receiver load and "push; fetch M; call;
// drop 3" sending the message of reference kMinusMessage.
Bytes messageSend(Bytes receiverLoad) {
    // These six bytes are the same for each receiver, so the receiver's load starts at offset 6.
    // The push after it is at 7 for a load of one byte, such as OP_SELF, and at 8 for load.slot,
    // which is why the marks of the two cases differ.
    Bytes code = {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH};
    for (uint8_t byte : receiverLoad)
        code.push_back(byte);
    code.insert(code.end(), {OP_PUSH, OP_FETCH, kMinusMessage, OP_CALL, OP_DROP, 3});
    return code;
}

// The sequence followed by "save.slot slot".
Bytes withSaveTo(Bytes sequence, uint8_t slot) {
    // The slot decides which mark fits. Slot 3 is also where sendTo3 loads its receiver, so saving
    // there makes an update in place, while slot 4 stores the answer elsewhere.
    sequence.insert(sequence.end(), {OP_SAVE_SLOT, slot});
    return sequence;
}

// One sequence, then another.
Bytes concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The sequence followed by a line mark.
Bytes withMark(Bytes sequence) {
    // The operand 9 is just a line number; what counts for the marks is that exactly one OP_LINE
    // follows the store.
    sequence.insert(sequence.end(), {OP_LINE, 9});
    return sequence;
}

// Many cases are near twins that differ in one property, to show what a mark depends on. A sum
// saved into slot 3 before a line mark gets a mark that includes the save; saving into slot 4, or
// leaving out the line mark, brings back the ordinary pushed mark. In the string case the seven
// bytes after the length look like a send but are data, so quickening has to step from instruction
// to instruction and cannot search for byte patterns.
const std::vector<Case>& cases() {
    // Marks overlap, since a send can be marked at several of its starting points. In "two slots"
    // the bytes are load.slot 4 at 0, push at 2, small.integer 1 at 3, push at 5, load.slot 3 at
    // 6, push at 8 and the operator at 9. The marks sit at 0, 2 and 8, and each of them stands for
    // the rest of the send from that byte on. The table is built on the first call and then shared
    // by both tests.
    static const std::vector<Case> table = {
        {"two slots",
         sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_MINUS),
         {{0, slotted(kMinus)}, {2, pushed(kMinus)}, {8, stacked(kMinus)}},
         true},
        {"constant argument",
         sendTo3({OP_INTEGER, 0, 0, 0, 5}, OP_BINARY_MINUS),
         {{0, quickOpcode(QuickShape::constant, kMinus)}, {5, pushed(kMinus)}, {11, stacked(kMinus)}},
         true},
        {"argument in the accumulator",
         sendTo3({OP_COUNT}, OP_BINARY_MINUS),
         {{1, pushed(kMinus)}, {7, stacked(kMinus)}},
         true},
        {"receiver in the accumulator",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_COUNT, OP_PUSH, OP_BINARY_MINUS, OP_CALL,
          OP_DROP, 3},
         {{0, kQuickPushSlot}, {2, kQuickPushCount}, {7, stacked(kMinus)}},
         true},
        {"receiver in the accumulator, sent with two arguments",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 2, OP_PUSH, OP_COUNT, OP_PUSH, OP_BINARY_MINUS, OP_CALL,
          OP_DROP, 3},
         {{0, kQuickPushSlot}, {2, kQuickPushCount}, {7, stacked(kMinus)}},
         true},
        {"source mark inside",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_LINE, 5, OP_LOAD_SLOT, 3, OP_PUSH,
          OP_BINARY_MINUS, OP_CALL, OP_DROP, 3},
         {{0, kQuickPushSlot}, {2, kQuickPushCount}, {10, stacked(kMinus)}},
         true},
        {"binary = of any operands",
         sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_EQUAL),
         {{0, slotted(kEqual)}, {2, pushed(kEqual)}, {8, stacked(kEqual)}},
         true},
        {"a send to self",
         messageSend({OP_SELF}),
         {{0, kQuickPushSlot}, {2, kQuickPushCount}, {6, kQuickSelfSend}, {7, kQuickSend}},
         true},
        {"a send to a slot",
         messageSend({OP_LOAD_SLOT, 3}),
         {{0, kQuickSlotsSend1}, {2, kQuickPushCount}, {6, kQuickSlotSend}, {8, kQuickSend}},
         true},
        {"a send of two slot arguments to a slot",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH, OP_SMALL_INTEGER, 2, OP_PUSH, OP_LOAD_SLOT, 3,
          OP_PUSH, OP_FETCH, kMinusMessage, OP_CALL, OP_DROP, 4},
         {{0, kQuickSlotsSend2},
          {3, kQuickPushSlot},
          {5, kQuickPushCount},
          {9, kQuickSlotSend},
          {11, kQuickSend}},
         true},
        {"a send without the drop of its slots",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH, OP_FETCH,
          kMinusMessage, OP_CALL, OP_DROP, 2, OP_DROP, 1},
         {{0, kQuickPushSlot}, {2, kQuickPushCount}, {6, kQuickSlotSend}, {8, kQuickSend}},
         true},
        {"a send to the accumulator",
         messageSend({OP_COUNT}),
         {{0, kQuickPushSlot}, {2, kQuickPushCount}, {7, kQuickSend}},
         true},
        {"an argument in the accumulator and its count",
         {OP_COUNT, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_SELF, OP_PUSH, OP_FETCH, kMinusMessage, OP_CALL,
          OP_DROP, 3},
         {{1, kQuickPushCount}, {5, kQuickSelfSend}, {6, kQuickSend}},
         true},
        {"a constant argument and its count",
         {OP_INTEGER, 0, 0, 0, 9, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_SELF, OP_PUSH, OP_FETCH,
          kMinusMessage, OP_CALL, OP_DROP, 3},
         {{0, kQuickPushConstant}, {5, kQuickPushCount}, {9, kQuickSelfSend}, {10, kQuickSend}},
         true},
        {"a counter's step up",
         withSaveTo(sendTo3({OP_INTEGER, 0, 0, 0, 5}, OP_BINARY_PLUS), 0),
         {{0, kQuickStepUp}, {5, pushed(kPlus)}, {11, stacked(kPlus)}},
         true},
        {"a counter's step down",
         withSaveTo(sendTo3({OP_INTEGER, 0, 0, 0, 5}, OP_BINARY_MINUS), 0),
         {{0, kQuickStepDown}, {5, pushed(kMinus)}, {11, stacked(kMinus)}},
         true},
        {"a sum saved into its own slot before a line mark",
         withMark(withSaveTo(sendTo3({OP_COUNT}, OP_BINARY_MINUS), 3)),
         {{1, kQuickPushedSubtractSave}, {7, stacked(kMinus)}, {12, kQuickSaveSlotMarks}},
         true},
        {"a sum saved into another slot",
         withMark(withSaveTo(sendTo3({OP_COUNT}, OP_BINARY_PLUS), 4)),
         {{1, pushed(kPlus)}, {7, stacked(kPlus)}, {12, kQuickSaveSlotMarks}},
         true},
        {"a sum saved into its own slot with no line mark after",
         withSaveTo(sendTo3({OP_COUNT}, OP_BINARY_PLUS), 3),
         {{1, pushed(kPlus)}, {7, stacked(kPlus)}},
         true},
        {"a store before a line mark",
         {OP_LOAD_SLOT, 3, OP_SAVE_SLOT, 0, OP_LINE, 7},
         {{2, kQuickSaveSlotMarks}},
         true},
        {"a store before two marks", {OP_LOAD_SLOT, 3, OP_SAVE_SLOT, 0, OP_LINE, 7, OP_LINE, 8}, {}, true},
        {"a store before a file mark", {OP_LOAD_SLOT, 3, OP_SAVE_SLOT, 0, OP_FILE, 0}, {}, true},
        {"the shape inside a string constant",
         {OP_STRING, 7, OP_SELF, OP_PUSH, OP_BINARY_MINUS, OP_CALL, OP_DROP, 3, 0},
         {},
         false},
        {"binary @ of any operands",
         sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_AT),
         {{0, slotted(kAt)}, {2, pushed(kAt)}, {8, stacked(kAt)}},
         false},
        {"binary @ whose answer is added into a slot saved back before a line mark",
         concat(sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_AT),
                withMark(withSaveTo(sendTo3({}, OP_BINARY_PLUS), 3))),
         {{0, kQuickSlotsAtAddSave},
          {2, pushed(kAt)},
          {8, stacked(kAt)},
          {13, kQuickPushedAddSave},
          {19, stacked(kPlus)},
          {24, kQuickSaveSlotMarks}},
         false},
        {"binary @ whose answer is added into a slot saved elsewhere",
         concat(sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_AT),
                withMark(withSaveTo(sendTo3({}, OP_BINARY_PLUS), 4))),
         {{0, slotted(kAt)},
          {2, pushed(kAt)},
          {8, stacked(kAt)},
          {13, pushed(kPlus)},
          {19, stacked(kPlus)},
          {24, kQuickSaveSlotMarks}},
         false},
        {"binary or is not answered inline (its argument push is)",
         sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_OR),
         {{0, kQuickPushSlot}, {2, kQuickPushCount}},
         false},
        {"a send without arguments to self",
         {OP_SMALL_INTEGER, 0, OP_PUSH, OP_SELF, OP_PUSH, OP_FETCH, kMinusMessage, OP_CALL, OP_DROP, 2},
         {{0, kQuickSelfSend0}, {3, kQuickSelfSend}, {4, kQuickSend}},
         false},
        {"a send without arguments to a slot",
         {OP_SMALL_INTEGER, 0, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH, OP_FETCH, kMinusMessage, OP_CALL, OP_DROP,
          2},
         {{0, kQuickSlotSend0}, {3, kQuickSlotSend}, {5, kQuickSend}},
         false},
        {"a count of one is no send without arguments",
         {OP_SMALL_INTEGER, 1, OP_PUSH, OP_SELF, OP_PUSH, OP_FETCH, kMinusMessage, OP_CALL, OP_DROP, 2},
         {{3, kQuickSelfSend}, {4, kQuickSend}},
         false},
        {"a unary send",
         {OP_SMALL_INTEGER, 0, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH, OP_UNARY_MINUS, OP_CALL, OP_DROP, 2},
         {},
         false},
        {"a fetch that is not called", {OP_SELF, OP_PUSH, OP_FETCH, kMinusMessage, OP_DROP, 1}, {}, false},
    };
    return table;
}

// A routine of two parameters answering what sequence leaves in the accumulator (a nop
// keeps the sequence apart from the store of the answer); the sequence starts at the
// returned offset.
Bytes routineOf(const Bytes& sequence, size_t& start) {
    CodeBuilder code;
    code.prologue(2, 0);
    // Finishing the builder here serves to measure the prologue: its size is the offset at which
    // the sequence will begin. The builder is then used further and finished a second time for the
    // whole routine.
    start = code.finish().size();
    // Without the nop, the store into slot 0 would become part of the sequence and change its
    // marks. "constant argument" followed directly by save.slot 0 is byte for byte the case "a
    // counter's step down", whose first mark is kQuickStepDown and not the constant shape. Slot 0
    // holds the routine's answer, which run gives back.
    code.bytes(sequence).op(OP_NOP).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
    return code.finish();
}

class Quickening : public InterpreterFixture {};

// Builds the expected routine by writing the listed marks over a copy of the plain bytes, then
// compares whole routines. A missing mark, a wrong one and an extra one all fail, also when the
// extra one is in the prologue or in the ending that routineOf adds.
TEST_F(Quickening, MarksTheFirstByteOfEachOperatorSendAndNothingElse) {
    for (const Case& c : cases()) {
        size_t start = 0;
        Bytes plain = routineOf(c.sequence, start);
        // An empty string means that the verifier has no complaint. The assertion ends the test at
        // the first case that is not valid code, so quickenRoutine is not called on a badly built
        // sequence.
        ASSERT_EQ(verifyCode(plain, CodeLimits{kReferenceSlots, 8}), "") << c.name;
        Bytes quick = plain;
        // Works in place and gets no length, so it has to find the routine's end from the bytes
        // themselves. That is why it is given a complete routine with its prologue and not the
        // bare sequence.
        quickenRoutine(quick.data());
        Bytes expected = plain;
        for (const Mark& mark : c.marks) {
            // Checks the table as much as the code: the quick opcode must stand for the plain
            // opcode found at that offset. In "two slots" the mark at 8 has to go back to OP_PUSH;
            // an offset that is one too high would point at the operator and be caught here.
            EXPECT_EQ(plainOpcode(mark.opcode), plain[start + mark.offset])
                << c.name << " at " << mark.offset;
            expected[start + mark.offset] = mark.opcode;
        }
        EXPECT_EQ(quick, expected) << c.name;

        Bytes again = quick;
        // The second pass meets bytes that are already quick, so it must know them and their
        // operands as well as it knows the plain ones, or it would lose its place in the code.
        quickenRoutine(again.data());
        EXPECT_EQ(again, quick) << c.name << ": quickening twice changes nothing more";
        // Goes back from the bytes that were quickened twice, so one comparison covers both the
        // repeated pass and the way back.
        plainRoutine(again.data());
        EXPECT_EQ(again, plain) << c.name << ": the stored form comes back";
    }
}

// Runs the plain and the quick form of a routine under the same conditions and compares the two
// outcomes: once with fitting operands, once with operands of another class and once with a
// reference that is no message. The plain run sets the expected outcome, so no answers have to be
// written into the table.
TEST_F(Quickening, QuickenedCodeAnswersAsThePlainCodeWhenTheFullSendRuns) {
    for (const Case& c : cases()) {
        if (!c.runs) continue;
        size_t start = 0;
        Bytes plain = routineOf(c.sequence, start);
        Bytes quick = plain;
        quickenRoutine(quick.data());
        // Has to be set again for each case, because the end of the loop body leaves an integer in
        // this slot. It must also come before the first run, since the message sends fetch their
        // message from it.
        setReference(kMinusMessage, messageValue(fqGetMessage("binary -", nullptr)));
        // The first argument is in slot 3 and the second in slot 4. "two slots" therefore sends
        // binary - to 7 with the argument 3, and the cases that send to self use 10 as the
        // receiver.
        std::vector<Value> arguments = {makeInteger(7), makeInteger(3)};
        Value self = makeInteger(10);
        Value expected = run(rawCodeOf(plain), self, arguments);
        EXPECT_EQ(run(rawCodeOf(quick), self, arguments), expected) << c.name;
        // an operand of another class: the send raises in both
        std::vector<Value> others = {gqTrue, makeInteger(3)};
        // The raise is taken from the plain run and not written down, because a few cases, such as
        // a store before a line mark, send nothing. For those the two forms just have to agree.
        int32_t plainRaise = raised([&] { run(rawCodeOf(plain), gqVoid, others); });
        EXPECT_EQ(raised([&] { run(rawCodeOf(quick), gqVoid, others); }), plainRaise) << c.name;
        // a reference that holds no message: the plain fetch and call decide
        setReference(kMinusMessage, makeInteger(1));
        plainRaise = raised([&] { run(rawCodeOf(plain), self, arguments); });
        EXPECT_EQ(raised([&] { run(rawCodeOf(quick), self, arguments); }), plainRaise) << c.name;
    }
}

} // namespace

namespace {

// Jumps whose target is one line mark step over it; a target of two marks, or of a file
// mark, is left to the plain jump.
TEST_F(Quickening, JumpsToALineMarkStepOverIt) {
    // Builds a routine that jumps over a first ending to a second one, and tells the two apart by
    // the answer. Both the mark on the jump and the result of running it are checked, for the long
    // jump in three variants and then for the short one.
    struct Target {
        const char* name;
        Bytes marks;
        // Whether the jump itself gets a quick opcode. The answer of the routine is the same in
        // either case.
        bool quick;
    };
    const Target targets[] = {
        {"one line mark", {OP_LINE, 4}, true},
        {"two line marks", {OP_LINE, 4, OP_LINE, 5}, false},
        {"a file mark", {OP_FILE, 0}, false},
    };
    for (const Target& target : targets) {
        CodeBuilder code;
        code.prologue(2, 0);
        CodeBuilder::Label landing = code.newLabel();
        // The jump is the first instruction after the prologue, so the size of the prologue is the
        // jump's offset.
        size_t longJump = code.finish().size();
        // This ending is reached only if the jump is not taken. It stores none, so a jump that
        // fell through would not answer the 3 expected below.
        code.jumpTo(OP_JUMP_LONG, landing).op(OP_NONE).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        // The marks stand exactly at the landing point, so a quick jump that skipped too few or
        // too many bytes would not start at the load of slot 4, which holds the second argument,
        // 3.
        code.place(landing).bytes(target.marks).opByte(OP_LOAD_SLOT, 4).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        Bytes plain = code.finish();
        Bytes quick = plain;
        quickenRoutine(quick.data());
        EXPECT_EQ(quick[longJump], target.quick ? kQuickJumpLongMarks : uint8_t{OP_JUMP_LONG}) << target.name;
        Bytes restored = quick;
        plainRoutine(restored.data());
        EXPECT_EQ(restored, plain) << target.name;
        std::vector<Value> arguments = {makeInteger(7), makeInteger(3)};
        EXPECT_EQ(run(rawCodeOf(quick), gqVoid, arguments), makeInteger(3)) << target.name;
    }
    // the short form
    Bytes plain = {0,  0,        OP_SKIP_LONG, 0, 7,         0,       0, OP_ARGUMENTS, 2, OP_JUMP,
                   15, OP_NONE,  OP_SAVE_SLOT, 0, OP_RETURN, OP_LINE, 4, OP_LOAD_SLOT, 3, OP_SAVE_SLOT,
                   0,  OP_RETURN};
    // Fills in the routine's size, 22, which fits in the second of the two size bytes. The rest is
    // laid out by hand: skip.long leads to offset 7, where the arguments instruction is, the jump
    // is at 9, and its operand 15 is the offset of the line mark counted from the routine's first
    // byte. Adding or removing a byte means working out these numbers again.
    plain[1] = static_cast<uint8_t>(plain.size());
    ASSERT_EQ(verifyCode(plain, CodeLimits{kReferenceSlots, 8}), "");
    Bytes quick = plain;
    quickenRoutine(quick.data());
    EXPECT_EQ(quick[9], kQuickJumpMarks);
    // The code after the landing point loads slot 3, so the answer is the first argument and not
    // the second as in the long form.
    EXPECT_EQ(run(rawCodeOf(quick), gqVoid, {makeInteger(7), makeInteger(3)}), makeInteger(7));
}

// A counting loop over the parameters (slot 3 the counter, slot 4 the bound) answering the
// counter at its end: the test (after a line mark, or none), then its jump.false.long out,
// a body (a line mark, or none, and one instruction), the counter's step by one and the
// jump back (short or long).
struct Loop {
    const char* name;
    uint8_t comparison;          // the test's operator
    uint8_t stepOperator;        // + or -
    uint8_t testReceiver;        // the slot the test compares with the bound
    bool mark;                   // a line mark where the jump back lands
    bool nearJump;               // "jump T" rather than "jump.long T"
    uint8_t fused;               // the step's mark, or its plain step mark when it is not fused
    // The last three fields have defaults, so a row names them only where it departs from the
    // usual loop. They are filled by position: a row that changes stepReads must also give
    // bodyMark.
    bool bodyMark = true;        // a line mark where the body starts
    uint8_t stepReads = 3;       // the slot the step adds to (it stores into slot 3)
    uint8_t bodyStart = OP_NONE; // the body's first instruction
};

Bytes countingLoop(const Loop& loop, size_t& test, size_t& step) {
    CodeBuilder code;
    code.prologue(2, 0);
    CodeBuilder::Label out = code.newLabel();
    // The jump back lands here, in front of the line mark if there is one, while test is taken
    // behind it. With a mark the two offsets differ by two bytes.
    size_t top = code.position();
    if (loop.mark) code.opByte(OP_LINE, 4);
    test = code.position();
    // The bound in slot 4 is the argument and testReceiver the receiver, so the usual loop asks
    // whether slot 3 is less than slot 4, and not the reverse.
    code.bytes({OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_LOAD_SLOT, loop.testReceiver,
                OP_PUSH, loop.comparison, OP_CALL, OP_DROP, 3});
    code.jumpTo(OP_JUMP_FALSE_LONG, out);
    if (loop.bodyMark) code.opByte(OP_LINE, 5);
    code.op(static_cast<Opcode>(loop.bodyStart));
    step = code.position();
    // The same form as the step cases of the table, with the constant 1, except that the answer is
    // saved into slot 3, the counter.
    code.bytes({OP_INTEGER, 0, 0, 0, 1, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_LOAD_SLOT, loop.stepReads,
                OP_PUSH, loop.stepOperator, OP_CALL, OP_DROP, 3, OP_SAVE_SLOT, 3});
    // Both forms store the target in one byte with any high byte set to 0. This holds because the
    // loop begins right after the short prologue; a start beyond 255 would be cut off by the cast.
    if (loop.nearJump)
        code.bytes({OP_JUMP, static_cast<uint8_t>(top)});
    else
        code.bytes({OP_JUMP_LONG, 0, static_cast<uint8_t>(top)});
    code.place(out).opByte(OP_LOAD_SLOT, 3).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
    return code.finish();
}

// The first eight rows pair each fitting comparison and direction with both lengths of the jump
// back, and expect the step's mark to take in the test. The later rows each spoil one condition: a
// line mark at the body's start and at the landing point, the same slot in test and step, a body
// that does not begin by keeping the accumulator, and a comparison that suits the direction. They
// must fall back to the plain step mark.
TEST_F(Quickening, ACountersStepTakesItsLoopsTestWhenItJumpsBackToIt) {
    const Loop loops[] = {
        {"up while <", OP_BINARY_LESS, OP_BINARY_PLUS, 3, true, true, kQuickStepUpLess},
        {"up while <=", OP_BINARY_LESS_EQUAL, OP_BINARY_PLUS, 3, true, true, kQuickStepUpLessEqual},
        {"down while >", OP_BINARY_MORE, OP_BINARY_MINUS, 3, true, true, kQuickStepDownMore},
        {"down while >=", OP_BINARY_MORE_EQUAL, OP_BINARY_MINUS, 3, true, true, kQuickStepDownMoreEqual},
        {"up while <, long jump back", OP_BINARY_LESS, OP_BINARY_PLUS, 3, true, false, kQuickStepUpLessFar},
        {"up while <=, long jump back", OP_BINARY_LESS_EQUAL, OP_BINARY_PLUS, 3, true, false,
         kQuickStepUpLessEqualFar},
        {"down while >, long jump back", OP_BINARY_MORE, OP_BINARY_MINUS, 3, true, false,
         kQuickStepDownMoreFar},
        {"down while >=, long jump back", OP_BINARY_MORE_EQUAL, OP_BINARY_MINUS, 3, true, false,
         kQuickStepDownMoreEqualFar},
        {"no line mark where the body starts", OP_BINARY_LESS, OP_BINARY_PLUS, 3, true, true, kQuickStepUp,
         false},
        {"the test compares another slot", OP_BINARY_LESS, OP_BINARY_PLUS, 4, true, true, kQuickStepUp},
        {"the step adds to another slot", OP_BINARY_LESS, OP_BINARY_PLUS, 3, true, true, kQuickStepUp, true,
         4},
        {"a body that keeps the accumulator", OP_BINARY_LESS, OP_BINARY_PLUS, 3, true, true, kQuickStepUp,
         true, 3, OP_NOP},
        {"no line mark where the jump lands", OP_BINARY_LESS, OP_BINARY_PLUS, 3, false, true, kQuickStepUp},
        {"up while >", OP_BINARY_MORE, OP_BINARY_PLUS, 3, true, true, kQuickStepUp},
        {"down while <", OP_BINARY_LESS, OP_BINARY_MINUS, 3, true, true, kQuickStepDown},
        {"a test that is no comparison", OP_BINARY_EQUAL, OP_BINARY_PLUS, 3, true, true, kQuickStepUp},
    };
    for (const Loop& loop : loops) {
        size_t test = 0;
        size_t step = 0;
        Bytes plain = countingLoop(loop, test, step);
        ASSERT_EQ(verifyCode(plain, CodeLimits{kReferenceSlots, 8}), "") << loop.name;
        Bytes quick = plain;
        quickenRoutine(quick.data());
        EXPECT_EQ(quick[step], loop.fused) << loop.name;
        // The test keeps its own mark even when the step has taken it in, since the first pass
        // comes to it straight from the prologue and not through a step.
        EXPECT_EQ(quick[test], slotted(loop.comparison - OP_BINARY_PLUS)) << loop.name;
        Bytes again = quick;
        quickenRoutine(again.data());
        EXPECT_EQ(again, quick) << loop.name;
        plainRoutine(again.data());
        EXPECT_EQ(again, plain) << loop.name;
        // this fixture's INTEGER has + and <: the loops up while < run the plain sends
        if (loop.comparison != OP_BINARY_LESS || loop.stepOperator != OP_BINARY_PLUS) continue;
        // The counter starts at 0. In "up while <" the bound 5 gives five passes and ends at 5,
        // while 0 and -2 leave the loop at the first test. When the step reads slot 4 instead, the
        // bound 5 stores 5 + 1 = 6 in the counter and the loop ends after one pass.
        for (int32_t bound : {5, 0, -2}) {
            std::vector<Value> arguments = {makeInteger(0), makeInteger(bound)};
            Value expected = run(rawCodeOf(plain), gqVoid, arguments);
            EXPECT_EQ(run(rawCodeOf(quick), gqVoid, arguments), expected) << loop.name << " to " << bound;
        }
    }
}

} // namespace
