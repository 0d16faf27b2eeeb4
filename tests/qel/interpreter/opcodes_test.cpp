// Every opcode, valid and invalid, run by the interpreter.

#include <functional>
#include <string>

#include "interpreter/routine_quickening.h"
#include "interpreter_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Reference slots of the test module.
constexpr uint16_t kPointClass = 0, kPoint3Class = 1, kFieldX = 2, kNinetyNine = 3, kAnswer = 4, kFib = 5;

// Adds a small class pair to the module: cPoint has the field X and an Answer of 42, and its child
// cPoint3 overrides Answer with 43. The two numbers tell a normal call from a recall of the
// parent's method. The reference slots give byte code access to the classes, the messages and one
// plain INTEGER.
class Opcodes : public InterpreterFixture {
  protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        point = makeClass("cPoint", testModule);
        point3 = makeClass("cPoint3", testModule);
        fqCreateField(point, message("X"), -1, -1);
        fqCreateParent(point3, point);
        CodeBuilder answer42, answer43;
        // Slot 0 is saved as well as the accumulator, so the answer can be read from either place.
        answer42.prologue(0, 0).opByte(OP_SMALL_INTEGER, 42).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        answer43.prologue(0, 0).opByte(OP_SMALL_INTEGER, 43).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        addMethod(point, message("Answer"), answer42);
        addMethod(point3, message("Answer"), answer43);
        // The base fixture ran this before the two classes existed. It must run again after the
        // parent, the field and the methods are in place, because cPoint3 has to find what it
        // inherits.
        fqInheritAll();
        setReference(kPointClass, typeValue(point));
        setReference(kPoint3Class, typeValue(point3));
        setReference(kFieldX, messageValue(message("X")));
        setReference(kNinetyNine, makeInteger(99));
        setReference(kAnswer, messageValue(message("Answer")));
        // No class here defines Fib, so it serves the rows that need a message without a method or
        // field.
        setReference(kFib, messageValue(message("Fib")));
    }

    ClassRecord* point = nullptr;
    ClassRecord* point3 = nullptr;
};

// One program fragment and its outcome. A row without a fifth value must run through; a row that
// raises carries gqVoid in expected, which is then not compared.
struct Row {
    const char* name;
    int locals;
    std::function<void(CodeBuilder&)> body; // leaves the answer in the accumulator
    Value expected;                         // when raises is kNoRaise
    int32_t raises = kNoRaise;
};

// A send of one INTEGER operator: argument, count, receiver, message, call, drop.
void sendOperator(CodeBuilder& c, int8_t receiver, Opcode op, int8_t argument) {
    // For 5 + 8 the stack gets 8, the count 1 and then 5. The operator opcode loads its message
    // into the accumulator, the call leaves 13 there, and dropping 3 values takes argument, count
    // and receiver off without touching it.
    c.opByte(OP_SMALL_INTEGER, argument).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
    c.opByte(OP_SMALL_INTEGER, receiver).op(OP_PUSH).op(op).op(OP_CALL).opByte(OP_DROP, 3);
}

TEST_F(Opcodes, EveryValidOpcodeDoesWhatItSays) {
    const Value k10 = makeInteger(10), k20 = makeInteger(20);
    // The rows run in the same kind of frame: self is 7, the arguments are 10 and 20, and the
    // count is 2. A fragment must leave the stack as it found it, hence the drops at the end of
    // many rows.
    const std::vector<Row> rows = {
        {"nop", 0, [](CodeBuilder& c) { c.op(OP_NOP).opByte(OP_SMALL_INTEGER, 1); }, makeInteger(1)},
        {"skip over data", 0,
         [](CodeBuilder& c) {
             auto after = c.newLabel();
             // The two data bytes would run as opcodes if the skip landed too early.
             c.jumpTo(OP_SKIP_LONG, after).bytes({0xFF, 0x57}).place(after).opByte(OP_SMALL_INTEGER, 2);
         },
         makeInteger(2)},
        {"file and line", 0,
         [](CodeBuilder& c) {
             // Loading 3 afterwards shows that both operands were stepped over in full.
             c.paired(OP_FILE_LONG, 3).paired(OP_LINE_LONG, 700).opByte(OP_SMALL_INTEGER, 3);
         },
         makeInteger(3)},
        {"fetch", 0, [](CodeBuilder& c) { c.paired(OP_FETCH_LONG, kNinetyNine); }, makeInteger(99)},
        {"fetch long form", 0,
         [](CodeBuilder& c) {
             // Spelled out in bytes so that the long form is run however paired encodes a small
             // operand. The high byte comes first: 0, 3 is slot 3, while the other order would be
             // slot 768, outside the table.
             c.bytes({OP_FETCH_LONG, 0, kNinetyNine});
         },
         makeInteger(99)},
        {"share", 0, [](CodeBuilder& c) { c.paired(OP_SHARE_LONG, kNinetyNine); }, gqVoid, kRuntimeFailure},
        {"store", 0, [](CodeBuilder& c) { c.paired(OP_STORE_LONG, kNinetyNine); }, gqVoid, kRuntimeFailure},
        {"create and conform", 0,
         [](CodeBuilder& c) {
             // The instance of the child stays on the stack while the parent class is loaded into
             // the accumulator; conforming holds from child to parent.
             c.paired(OP_FETCH_LONG, kPoint3Class).op(OP_CREATE).op(OP_PUSH);
             c.paired(OP_FETCH_LONG, kPointClass).op(OP_CONFORM).opByte(OP_DROP, 1);
         },
         gqTrue},
        {"conform of an immediate", 0,
         [](CodeBuilder& c) {
             c.opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).paired(OP_FETCH_LONG, kPointClass).op(OP_CONFORM);
             c.opByte(OP_DROP, 1);
         },
         gqFalse},
        {"create from a non-type", 0, [](CodeBuilder& c) { c.op(OP_TRUE).op(OP_CREATE); }, gqVoid,
         kRuntimeFailure},
        {"evaluate a non-future", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, 4).op(OP_EVALUATE); },
         makeInteger(4)},
        {"put then get", 1,
         [](CodeBuilder& c) {
             // The first local is slot -1, just below the result slot, since the stack grows
             // downwards.
             c.paired(OP_FETCH_LONG, kPointClass).op(OP_CREATE).opByte(OP_SAVE_SLOT, -1);
             // OP_PUT takes the message from the accumulator, with the receiver on top of the
             // stack and the new value beneath it.
             c.opByte(OP_SMALL_INTEGER, 5).op(OP_PUSH).opByte(OP_LOAD_SLOT, -1).op(OP_PUSH);
             c.paired(OP_FETCH_LONG, kFieldX).op(OP_PUT).opByte(OP_DROP, 2);
             // The receiver was dropped after the put, so it is loaded again from the local; the 5
             // must now come out of the field.
             c.opByte(OP_LOAD_SLOT, -1)
                 .op(OP_PUSH)
                 .paired(OP_FETCH_LONG, kFieldX)
                 .op(OP_GET)
                 .opByte(OP_DROP, 1);
         },
         makeInteger(5)},
        {"get on an immediate", 0,
         [](CodeBuilder& c) {
             c.opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).paired(OP_FETCH_LONG, kFieldX).op(OP_GET);
             c.opByte(OP_DROP, 1);
         },
         gqVoid, kRuntimeFailure},
        {"supply a field", 0,
         [](CodeBuilder& c) {
             // A field counts as supplied under its message just as a method does.
             c.paired(OP_FETCH_LONG, kPointClass).op(OP_CREATE).op(OP_PUSH);
             c.paired(OP_FETCH_LONG, kFieldX).op(OP_SUPPLY).opByte(OP_DROP, 1);
         },
         gqTrue},
        {"supply a missing message", 0,
         [](CodeBuilder& c) {
             c.paired(OP_FETCH_LONG, kPointClass).op(OP_CREATE).op(OP_PUSH);
             c.paired(OP_FETCH_LONG, kFib).op(OP_SUPPLY).opByte(OP_DROP, 1);
         },
         gqFalse},
        {"call", 0,
         [](CodeBuilder& c) {
             // A call without arguments still pushes its count. The receiver is a cPoint3, so its
             // own method answers 43 and not the inherited 42.
             c.opByte(OP_SMALL_INTEGER, 0).op(OP_PUSH).paired(OP_FETCH_LONG, kPoint3Class).op(OP_CREATE);
             c.op(OP_PUSH).paired(OP_FETCH_LONG, kAnswer).op(OP_CALL).opByte(OP_DROP, 2);
         },
         makeInteger(43)},
        {"call of a missing method", 0,
         [](CodeBuilder& c) {
             // Self is the INTEGER 7, whose class has no method for Fib.
             c.opByte(OP_SMALL_INTEGER, 0).op(OP_PUSH).op(OP_SELF).op(OP_PUSH);
             c.paired(OP_FETCH_LONG, kFib).op(OP_CALL).opByte(OP_DROP, 2);
         },
         gqVoid, kRuntimeFailure},
        {"call with a non-message", 0, [](CodeBuilder& c) { c.op(OP_NONE).op(OP_CALL); }, gqVoid,
         kRuntimeFailure},
        {"recall", 0,
         [](CodeBuilder& c) {
             c.opByte(OP_SMALL_INTEGER, 0)
                 .op(OP_PUSH)
                 .paired(OP_FETCH_LONG, kPoint3Class)
                 .op(OP_CREATE)
                 .op(OP_PUSH);
             // The class to start from lies above the receiver, and the message is in the
             // accumulator. OP_POP_SCRATCH takes the class off the stack, so that count and
             // receiver are on top again for the recall; the answer is cPoint's 42 although the
             // receiver is a cPoint3.
             c.paired(OP_FETCH_LONG, kPointClass).op(OP_PUSH).paired(OP_FETCH_LONG, kAnswer);
             c.op(OP_POP_SCRATCH).op(OP_RECALL).opByte(OP_DROP, 2);
         },
         makeInteger(42)},
        {"recall of the receiver's own class", 0,
         [](CodeBuilder& c) {
             c.opByte(OP_SMALL_INTEGER, 0)
                 .op(OP_PUSH)
                 .paired(OP_FETCH_LONG, kPoint3Class)
                 .op(OP_CREATE)
                 .op(OP_PUSH);
             // The same steps as in the row above, except that the class named is the receiver's
             // own. A recall must name an ancestor, so this one raises.
             c.paired(OP_FETCH_LONG, kPoint3Class).op(OP_PUSH).paired(OP_FETCH_LONG, kAnswer);
             c.op(OP_POP_SCRATCH).op(OP_RECALL).opByte(OP_DROP, 2);
         },
         gqVoid, kRuntimeFailure},
        {"run without pools", 0, [](CodeBuilder& c) { c.op(OP_TRUE).op(OP_RUN); }, gqVoid, kRuntimeFailure},
        {"load argument slots", 0, [](CodeBuilder& c) { c.opByte(OP_LOAD_SLOT, 4); }, k20},
        {"count", 0, [](CodeBuilder& c) { c.op(OP_COUNT); }, makeInteger(2)},
        {"argument 2", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, 2).op(OP_ARGUMENT); }, k20},
        {"argument 0", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, 0).op(OP_ARGUMENT); }, gqVoid,
         kRuntimeFailure},
        {"argument -1", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, -1).op(OP_ARGUMENT); }, gqVoid,
         kRuntimeFailure},
        {"argument above the count", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, 3).op(OP_ARGUMENT); },
         gqVoid, kRuntimeFailure},
        {"argument of a non-integer", 0, [](CodeBuilder& c) { c.op(OP_TRUE).op(OP_ARGUMENT); }, gqVoid,
         kRuntimeFailure},
        {"program register", 0,
         [](CodeBuilder& c) {
             // OP_NONE wipes the accumulator in between, so the 9 can come only from the program
             // register.
             c.opByte(OP_SMALL_INTEGER, 9).op(OP_SAVE_PROGRAM).op(OP_NONE).op(OP_LOAD_PROGRAM);
         },
         makeInteger(9)},
        {"self", 0, [](CodeBuilder& c) { c.op(OP_SELF); }, makeInteger(7)},
        {"save and load a local", 1,
         [](CodeBuilder& c) {
             // The accumulator is cleared between save and load here too, which proves that the
             // local kept the value.
             c.opByte(OP_SMALL_INTEGER, 4).opByte(OP_SAVE_SLOT, -1).op(OP_NONE).opByte(OP_LOAD_SLOT, -1);
         },
         makeInteger(4)},
        {"small integer", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, -5); }, makeInteger(-5)},
        {"count plus", 0, [](CodeBuilder& c) { c.opByte(OP_COUNT_PLUS, 3); }, makeInteger(5)},
        {"push, operator send and drop", 0, [](CodeBuilder& c) { sendOperator(c, 5, OP_BINARY_PLUS, 8); },
         makeInteger(13)},
        {"drop count", 0,
         [](CodeBuilder& c) {
             // The operand is added to the argument count: with 2 arguments, 2 + 1 = 3 values go,
             // which matches the three pushes.
             c.op(OP_NONE)
                 .op(OP_PUSH)
                 .op(OP_PUSH)
                 .op(OP_PUSH)
                 .opByte(OP_DROP_COUNT, 1)
                 .opByte(OP_SMALL_INTEGER, 6);
         },
         makeInteger(6)},
        {"drop past the frame", 0, [](CodeBuilder& c) { c.opByte(OP_DROP, 100); }, gqVoid, kRuntimeFailure},
        {"pop scratch", 0,
         [](CodeBuilder& c) {
             // Takes the pushed value off again without a drop, so the stack is level when the
             // routine ends.
             c.opByte(OP_SMALL_INTEGER, 3).op(OP_PUSH).op(OP_POP_SCRATCH).opByte(OP_SMALL_INTEGER, 8);
         },
         makeInteger(8)},
        {"clear", 0, [](CodeBuilder& c) { c.op(OP_CLEAR).opByte(OP_SMALL_INTEGER, 1); }, makeInteger(1)},
        {"fail", 0, [](CodeBuilder& c) { c.op(OP_FAIL); }, gqVoid, kRuntimeFailure},
        {"jump", 0,
         [](CodeBuilder& c) {
             auto over = c.newLabel();
             c.jumpTo(OP_JUMP_LONG, over).op(OP_FAIL).place(over).opByte(OP_SMALL_INTEGER, 1);
         },
         makeInteger(1)},
        {"jump short form", 0,
         [](CodeBuilder& c) {
             // The short operand is an absolute position in the block. With the opcode at p, the
             // operand is at p + 1, OP_FAIL at p + 2 and the target at p + 3. It has to fit in one
             // byte, which holds because the fragment starts near the front of the block.
             auto target = static_cast<uint8_t>(c.position() + 3);
             c.bytes({OP_JUMP, target, OP_FAIL}).opByte(OP_SMALL_INTEGER, 1);
         },
         makeInteger(1)},
        {"jump true taken", 0,
         [](CodeBuilder& c) {
             auto over = c.newLabel();
             c.op(OP_TRUE)
                 .jumpTo(OP_JUMP_TRUE_LONG, over)
                 .op(OP_FAIL)
                 .place(over)
                 .opByte(OP_SMALL_INTEGER, 1);
         },
         makeInteger(1)},
        {"jump true not taken", 0,
         [](CodeBuilder& c) {
             auto over = c.newLabel();
             // The label stands behind the load, so a jump taken by mistake would leave false in
             // the accumulator instead of 2.
             c.op(OP_FALSE).jumpTo(OP_JUMP_TRUE_LONG, over).opByte(OP_SMALL_INTEGER, 2).place(over);
         },
         makeInteger(2)},
        {"jump false taken (short)", 0,
         [](CodeBuilder& c) {
             // The position is read before OP_FALSE is added: that opcode is at p, the jump at p +
             // 1, its operand at p + 2, OP_FAIL at p + 3 and the target at p + 4.
             auto target = static_cast<uint8_t>(c.position() + 4);
             c.op(OP_FALSE).bytes({OP_JUMP_FALSE, target, OP_FAIL}).opByte(OP_SMALL_INTEGER, 3);
         },
         makeInteger(3)},
        {"jump true short not taken", 0,
         [](CodeBuilder& c) {
             // Here the target lies behind the load: OP_FALSE takes one byte, the jump two and the
             // small integer two, which makes p + 5.
             auto target = static_cast<uint8_t>(c.position() + 5);
             c.op(OP_FALSE).bytes({OP_JUMP_TRUE, target}).opByte(OP_SMALL_INTEGER, 4);
         },
         makeInteger(4)},
        {"jump false long not taken", 0,
         [](CodeBuilder& c) {
             auto over = c.newLabel();
             c.op(OP_TRUE).jumpTo(OP_JUMP_FALSE_LONG, over).opByte(OP_SMALL_INTEGER, 5).place(over);
         },
         makeInteger(5)},
        {"conditional jump on a non-boolean", 0,
         [](CodeBuilder& c) {
             auto over = c.newLabel();
             // Both ways lead to the same place, so only the check for a BOOLEAN can make this row
             // raise.
             c.opByte(OP_SMALL_INTEGER, 1).jumpTo(OP_JUMP_FALSE_LONG, over).place(over);
         },
         gqVoid, kRuntimeFailure},
        {"native", 0, [](CodeBuilder& c) { c.paired(OP_NATIVE_LONG, 1); }, gqVoid, kRuntimeFailure},
        {"none", 0, [](CodeBuilder& c) { c.opByte(OP_SMALL_INTEGER, 1).op(OP_NONE); }, gqVoid},
        {"false", 0, [](CodeBuilder& c) { c.op(OP_FALSE); }, gqFalse},
        {"true", 0, [](CodeBuilder& c) { c.op(OP_TRUE); }, gqTrue},
        {"character", 0, [](CodeBuilder& c) { c.word(OP_CHARACTER, 0x1F600); },
         makeValue(kTagCharacter, 0x1F600)},
        {"integer", 0, [](CodeBuilder& c) { c.word(OP_INTEGER, 0x80000000u); },
         makeValue(kTagInteger, 0x80000000u)},
        {"rational", 0, [](CodeBuilder& c) { c.word(OP_RATIONAL, 0x00018000); },
         makeValue(kTagRational, 0x18000)},
        {"real", 0, [](CodeBuilder& c) { c.word(OP_REAL, 0x3FC00000); }, makeValue(kTagReal, 0x3FC00000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CodeBuilder code;
        code.prologue(2, row.locals);
        row.body(code);
        // run answers slot 0, while the fragments leave their result in the accumulator; this line
        // moves it across.
        code.opByte(OP_SAVE_SLOT, 0).epilogue(row.locals);
        // Rows that raise must pass the verifier too, so their failures are found at run time.
        CodeBlock* block = codeOf(code);
        Value* stack = machine->stack;
        Value result = gqVoid;
        int32_t code32 = raised([&] { result = run(block, makeInteger(7), {k10, k20}); });
        EXPECT_EQ(code32, row.raises);
        if (row.raises == kNoRaise) {
            // Tag and payload are compared separately, so a failure shows which half is wrong.
            EXPECT_EQ(result.tag, row.expected.tag);
            EXPECT_EQ(result.payload, row.expected.payload);
        }
        // Holds for both outcomes: after a normal return run has popped its slots, and after a
        // raise the unwinding has put the stack back.
        EXPECT_EQ(machine->stack, stack);
    }
}

TEST_F(Opcodes, OperatorOpcodesLoadTheKernelMessages) {
    // Relies on the operator opcodes being consecutive and in the order of the kernel's message
    // table: OP_BINARY_PLUS is entry 0, the next opcode entry 1, and so on.
    for (int op = OP_BINARY_PLUS; op <= OP_UNARY_PLUS; ++op) {
        CodeBuilder code;
        // Without an OP_CALL nothing is sent; the opcode just loads the message, which then
        // becomes the answer.
        code.prologue(0, 0).op(static_cast<Opcode>(op)).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        Value result = run(codeOf(code), gqVoid, {});
        EXPECT_EQ(result, messageValue(gqKernel->kernelMessages[op - OP_BINARY_PLUS])) << op;
        EXPECT_STREQ(gqKernel->kernelMessages[op - OP_BINARY_PLUS]->name,
                     gqKernelMessageNames[op - OP_BINARY_PLUS]);
    }
}

TEST_F(Opcodes, EveryInvalidOpcodeRaises) {
    // Quick opcodes are the interpreter's own, set only in verified code by quickening
    // (the verifier refuses them): they are no opcodes of a block, but are not run here.
    int invalid = 0;
    for (int op = 0; op < 256; ++op) {
        // The bound is tested first because the table has no entries from kOpcodeCount on; those
        // bytes count as invalid without a lookup.
        if (op < kOpcodeCount && opcodeTable()[op].kind != OperandKind::Invalid) continue;
        if (isQuickOpcode(static_cast<uint8_t>(op))) continue;
        ++invalid;
        CodeBuilder code;
        // The return behind the byte lets the routine end normally if the byte is accepted, and
        // then the expected raise is missing.
        code.prologue(0, 0).bytes({static_cast<uint8_t>(op)}).op(OP_RETURN);
        // Built without the verifier, which would refuse such a block before the interpreter saw
        // it.
        CodeBlock* block = rawCodeOf(code.finish());
        EXPECT_EQ(raised([&] { run(block, gqVoid, {}); }), kRuntimeFailure) << op;
    }
    // Guards against a loop that skips too much: 38 invalid entries in the table, plus the bytes
    // above it, less the quick opcodes. The range of quick opcodes includes both ends, hence the +
    // 1.
    EXPECT_EQ(invalid, 38 + (256 - kOpcodeCount) - (kQuickLast - kQuickFirst + 1));
}

TEST_F(Opcodes, ArgumentsChecksTheCount) {
    CodeBuilder code;
    // Declares two parameters and answers the actual count, which shows how many arguments were
    // accepted.
    code.prologue(2, 0).op(OP_COUNT).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
    CodeBlock* block = codeOf(code);
    EXPECT_EQ(raised([&] { run(block, gqVoid, {makeInteger(1)}); }), kRuntimeFailure)
        << "fewer than declared";
    EXPECT_EQ(run(block, gqVoid, {gqVoid, gqVoid, gqVoid}), makeInteger(3)) << "more are accepted";
}

// Checks the constants that become heap objects, byte by byte: class, data size and content.
TEST_F(Opcodes, ConstantsOfHeapClasses) {
    struct Case {
        const char* name;
        std::function<void(CodeBuilder&)> body;
        int basicClass;
        std::vector<uint8_t> data; // the object's data in memory order
    };
    // Spells a 32-bit value with the lowest byte first, so 0xFFFFFFFE becomes FE FF FF FF.
    auto le = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    std::vector<uint8_t> ints = le(1);
    std::vector<uint8_t> minusTwo = le(0xFFFFFFFEu);
    // The expected data is 8 bytes long: 1 followed by -2.
    ints.insert(ints.end(), minusTwo.begin(), minusTwo.end());
    // With the terminator this takes 300 bytes, more than a length of one byte could express.
    std::string longText(299, 'q');
    const std::vector<Case> cases = {
        {"empty string", [](CodeBuilder& c) { c.string(""); }, kClassString, {0}},
        {"string", [](CodeBuilder& c) { c.string("hi"); }, kClassString, {'h', 'i', 0}},
        {"long string", [&](CodeBuilder& c) { c.string(longText); }, kClassString,
         [&] {
             std::vector<uint8_t> v(longText.begin(), longText.end());
             v.push_back(0);
             return v;
         }()},
        {"integers",
         [](CodeBuilder& c) {
             c.vector(OP_INTEGERS_LONG, {1, 0xFFFFFFFEu});
         },
         kClassIntegers, ints},
        {"reals", [&](CodeBuilder& c) { c.vector(OP_REALS_LONG, {0x3F800000}); }, kClassReals,
         le(0x3F800000)},
        {"vector", [&](CodeBuilder& c) { c.vector(OP_VECTOR_LONG, {5}); }, kClassVector, le(5)},
        {"booleans", [&](CodeBuilder& c) { c.vector(OP_BOOLEANS_LONG, {1}); }, kClassBooleans, le(1)},
        {"characters", [&](CodeBuilder& c) { c.vector(OP_CHARACTERS_LONG, {'A'}); }, kClassCharacters,
         le('A')},
        {"rationals", [&](CodeBuilder& c) { c.vector(OP_RATIONALS_LONG, {0x10000}); }, kClassRationals,
         le(0x10000)},
        {"array",
         [](CodeBuilder& c) {
             // The elements are pushed as 3 and then 2, and the accumulator holds how many there
             // are. The value pushed last becomes the first element, so the data reads as tag 3
             // with payload 2, then tag 3 with payload 3. OP_ARRAY leaves the elements on the
             // stack, hence the drop.
             c.opByte(OP_SMALL_INTEGER, 3).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 2).op(OP_PUSH);
             c.opByte(OP_SMALL_INTEGER, 2).op(OP_ARRAY).opByte(OP_DROP, 2);
         },
         kClassArray,
         {3, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBuilder code;
        code.prologue(0, 0);
        c.body(code);
        code.opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        Value result = run(codeOf(code), gqVoid, {});
        // Stops the test here on a mismatch, because the payload of an immediate value is no
        // offset to look behind.
        ASSERT_EQ(result.tag, kTagObject);
        // An object's payload is the offset of its data, and the header lies directly in front of
        // that.
        auto* header = kernelPointer<HeapHeader>(result.payload - sizeof(HeapHeader));
        EXPECT_EQ(header->objectClass, basic(c.basicClass));
        // Must hold before the comparison below, which reads as many bytes as the case expects.
        ASSERT_EQ(header->dataSize, c.data.size());
        EXPECT_EQ(std::memcmp(kernelPointer<uint8_t>(result.payload), c.data.data(), c.data.size()), 0);
    }
}

} // namespace
