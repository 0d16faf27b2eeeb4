// Quickening: which bytes of a routine become quick opcodes, that the stored form comes
// back unchanged, and that quickened code runs as the plain code does when the fast path
// does not apply (this fixture's INTEGER operators are not the KERNEL's natives).

#include <vector>

#include "interpreter_fixture.h"
#include "routine_quickening.h"

using namespace qel;
using namespace qel::testing;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kMinus = OP_BINARY_MINUS - OP_BINARY_PLUS;

struct Mark {
    int offset; // from the sequence's first byte
    QuickShape shape;
};

struct Case {
    const char* name;
    Bytes sequence; // leaves its answer in the accumulator
    std::vector<Mark> marks;
    bool runs; // this fixture has natives for the operator
};

// "push; small.integer 1; push; load.slot 3; push; OPERATOR; call; drop 3" after an
// argument load of the given bytes.
Bytes sendTo3(Bytes argumentLoad, uint8_t operatorOpcode, uint8_t count = 1) {
    Bytes code = std::move(argumentLoad);
    code.insert(code.end(), {OP_PUSH, OP_SMALL_INTEGER, count, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH,
                             operatorOpcode, OP_CALL, OP_DROP, 3});
    return code;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"two slots",
         sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_MINUS),
         {{0, QuickShape::slots}, {2, QuickShape::pushed}, {8, QuickShape::stacked}},
         true},
        {"constant argument",
         sendTo3({OP_INTEGER, 0, 0, 0, 5}, OP_BINARY_MINUS),
         {{0, QuickShape::constant}, {5, QuickShape::pushed}, {11, QuickShape::stacked}},
         true},
        {"argument in the accumulator",
         sendTo3({OP_COUNT}, OP_BINARY_MINUS),
         {{1, QuickShape::pushed}, {7, QuickShape::stacked}},
         true},
        {"receiver in the accumulator",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_COUNT, OP_PUSH, OP_BINARY_MINUS, OP_CALL,
          OP_DROP, 3},
         {{7, QuickShape::stacked}},
         true},
        {"source mark inside",
         {OP_LOAD_SLOT, 4, OP_PUSH, OP_SMALL_INTEGER, 1, OP_PUSH, OP_LINE, 5, OP_LOAD_SLOT, 3, OP_PUSH,
          OP_BINARY_MINUS, OP_CALL, OP_DROP, 3},
         {{10, QuickShape::stacked}},
         true},
        {"the shape inside a string constant",
         {OP_STRING, 6, OP_PUSH, OP_BINARY_MINUS, OP_CALL, OP_DROP, 3, 0},
         {},
         false},
        {"binary @ is no INTEGER operator", sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_AT), {}, false},
        {"binary = of any operands",
         sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_EQUAL),
         {{0, QuickShape::slots}, {2, QuickShape::pushed}, {8, QuickShape::stacked}},
         true},
        {"binary or is not answered inline", sendTo3({OP_LOAD_SLOT, 4}, OP_BINARY_OR), {}, false},
        {"a unary send",
         {OP_SMALL_INTEGER, 0, OP_PUSH, OP_LOAD_SLOT, 3, OP_PUSH, OP_UNARY_MINUS, OP_CALL, OP_DROP, 2},
         {},
         false},
    };
    return table;
}

// A routine of two parameters answering what sequence leaves in the accumulator; the
// sequence starts at the returned offset.
Bytes routineOf(const Bytes& sequence, size_t& start) {
    CodeBuilder code;
    code.prologue(2, 0);
    start = code.finish().size();
    code.bytes(sequence).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
    return code.finish();
}

class Quickening : public InterpreterFixture {};

TEST_F(Quickening, MarksTheFirstByteOfEachOperatorSendAndNothingElse) {
    for (const Case& c : cases()) {
        size_t start = 0;
        Bytes plain = routineOf(c.sequence, start);
        ASSERT_EQ(verifyCode(plain, CodeLimits{kReferenceSlots, 8}), "") << c.name;
        Bytes quick = plain;
        quickenRoutine(quick.data());
        Bytes expected = plain;
        for (const Mark& mark : c.marks) {
            uint8_t index = static_cast<uint8_t>(
                plain[start + mark.offset + kQuickLength[static_cast<int>(mark.shape)] - 4] - OP_BINARY_PLUS);
            expected[start + mark.offset] = quickOpcode(mark.shape, index);
        }
        EXPECT_EQ(quick, expected) << c.name;

        Bytes again = quick;
        quickenRoutine(again.data());
        EXPECT_EQ(again, quick) << c.name << ": quickening twice changes nothing more";
        plainRoutine(again.data());
        EXPECT_EQ(again, plain) << c.name << ": the stored form comes back";
    }
}

TEST_F(Quickening, QuickOpcodesStandInForTheirFirstInstruction) {
    EXPECT_EQ(plainOpcode(quickOpcode(QuickShape::stacked, kMinus)), OP_PUSH);
    EXPECT_EQ(plainOpcode(quickOpcode(QuickShape::pushed, kMinus)), OP_PUSH);
    EXPECT_EQ(plainOpcode(quickOpcode(QuickShape::slots, kMinus)), OP_LOAD_SLOT);
    EXPECT_EQ(plainOpcode(quickOpcode(QuickShape::constant, kMinus)), OP_INTEGER);
    EXPECT_EQ(plainOpcode(OP_BINARY_MINUS), OP_BINARY_MINUS);
}

TEST_F(Quickening, QuickenedCodeAnswersAsThePlainCodeWhenTheFullSendRuns) {
    for (const Case& c : cases()) {
        if (!c.runs) continue;
        size_t start = 0;
        Bytes plain = routineOf(c.sequence, start);
        Bytes quick = plain;
        quickenRoutine(quick.data());
        std::vector<Value> arguments = {makeInteger(7), makeInteger(3)};
        Value expected = run(rawCodeOf(plain), gqVoid, arguments);
        EXPECT_EQ(run(rawCodeOf(quick), gqVoid, arguments), expected) << c.name;
        // an operand of another class: the send raises in both
        std::vector<Value> others = {gqTrue, makeInteger(3)};
        int32_t plainRaise = raised([&] { run(rawCodeOf(plain), gqVoid, others); });
        EXPECT_EQ(raised([&] { run(rawCodeOf(quick), gqVoid, others); }), plainRaise) << c.name;
    }
}

} // namespace
