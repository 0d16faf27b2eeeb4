// The interpreter tests' kernel: integer operator natives and a test module.

#include "interpreter_fixture.h"

#include <cstring>

namespace qel::testing {
namespace {

// Holds the module of the frame in which selector 0 last ran.
ModuleRecord* kernelStubModule = nullptr;
void qelPoke(Machine* machine) {
    kernelStubModule = machine->frame->module;
}

// Reads self and the first argument as INTEGERs; raises on anything else.
void integerOperands(Machine* machine, int32_t& left, int32_t& right) {
    // Both tags are tested before a payload is read, so an operator sent with a REAL or a BOOLEAN
    // raises instead of computing with foreign bits.
    Value* slots = machine->frame->slots;
    if (slots[kSlotSelf].tag != kTagInteger || slots[kSlotFirstArgument].tag != kTagInteger)
        fqJump(machine, kRuntimeFailure);
    left = integerOf(slots[kSlotSelf]);
    right = integerOf(slots[kSlotFirstArgument]);
}

// Stores the result twice because the readers differ: run takes it from slot 0, while send takes
// it from the accumulator.
void answer(Machine* machine, Value value) {
    machine->frame->slots[kSlotResult] = value;
    machine->accumulator = value;
}

void integerPlus(Machine* machine) {
    int32_t a, b;
    integerOperands(machine, a, b);
    // The sum is formed in uint32_t because signed overflow is undefined in C++. It wraps:
    // 2147483647 + 1 becomes 0x80000000, which reads back as -2147483648.
    answer(machine, makeInteger(static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b))));
}
void integerMinus(Machine* machine) {
    int32_t a, b;
    integerOperands(machine, a, b);
    answer(machine, makeInteger(static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b))));
}
void integerLess(Machine* machine) {
    int32_t a, b;
    integerOperands(machine, a, b);
    answer(machine, makeBoolean(a < b));
}
void integerEqual(Machine* machine) {
    int32_t a, b;
    integerOperands(machine, a, b);
    answer(machine, makeBoolean(a == b));
}

// The position in the table is the selector, so this order must match the operators array in
// SetUp, where entry i is bound to selector i + 1.
const NativeFunction integerExternals[] = {qelPoke,     integerPlus,  integerMinus,
                                           integerLess, integerEqual, nullptr};

} // namespace

void integerOperatorsMain(uint16_t selector, Machine* machine) {
    // The count covers qelPoke and the four operators, 5 in all, and leaves out the closing
    // nullptr.
    fqDispatch(integerExternals, kIntegerNatives + 1, selector, machine);
}

void InterpreterFixture::SetUp() {
    ModelFixture::SetUp();
    kernelModule->dispatcher = integerOperatorsMain;
    ClassRecord* integer = basic(kTagInteger);
    const char* operators[] = {"binary +", "binary -", "binary <", "binary ="};
    for (int i = 0; i < kIntegerNatives; ++i)
        addNative(integer, message(operators[i]), 1, static_cast<uint16_t>(i + 1));

    testModule = fqCreateModule("TEST");
    // codeOf gives the verifier this same limit, so a slot number that verifies lies inside the
    // table allocated below.
    testModule->slotCount = kReferenceSlots;
    testModule->references = static_cast<Value*>(fqCreateChunk(kReferenceSlots * sizeof(Value)));
    // Tests set just the slots they need; the others must not hold whatever bytes the chunk
    // contained.
    std::memset(testModule->references, 0, kReferenceSlots * sizeof(Value));
    // Comes after the operators have been added. A derived fixture that adds classes or methods
    // runs it again.
    fqInheritAll();
}

CodeBlock* InterpreterFixture::codeOf(CodeBuilder& builder, uint32_t natives) {
    std::vector<uint8_t> bytes = builder.finish();
    std::string fault = verifyCode(bytes, CodeLimits{kReferenceSlots, natives});
    // A failed check does not end the function: the block is still built and returned, and the
    // test goes on with a recorded failure.
    EXPECT_EQ(fault, "") << "the test's own code must verify";
    return rawCodeOf(bytes);
}

CodeBlock* InterpreterFixture::rawCodeOf(const std::vector<uint8_t>& bytes) {
    void* chunk = fqCreateChunk(bytes.size());
    std::memcpy(chunk, bytes.data(), bytes.size());
    return static_cast<CodeBlock*>(chunk);
}

void InterpreterFixture::addMethod(ClassRecord* owner, MessageRecord* message, CodeBuilder& builder) {
    fqCreateMethod(owner, message, -1, -1, codeOf(builder));
}

void InterpreterFixture::addNative(ClassRecord* owner, MessageRecord* message, int parameters,
                                   uint16_t selector) {
    CodeBuilder builder;
    // No slot is saved after the native, since the native itself writes slot 0 and the
    // accumulator.
    builder.prologue(parameters, 0).paired(OP_NATIVE_LONG, selector).op(OP_RETURN);
    addMethod(owner, message, builder);
}

// The stack grows downwards, so the arguments go in last first. With {10, 20} the slots read
// upwards as result, self, count 2, 10, 20, which puts the first argument in slot 3 and the second
// in slot 4.
Value InterpreterFixture::run(CodeBlock* code, Value self, const std::vector<Value>& arguments) {
    int32_t n = static_cast<int32_t>(arguments.size());
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        push(*it);
    push(makeInteger(n));
    push(self);
    push(gqVoid);
    fqDecode(machine, testModule, nullptr, nullptr, code);
    Value result = pop();
    // The pop above took the result slot; n arguments, the count and self remain.
    machine->stack += n + 2;
    return result;
}

// Unlike run, this pushes no result slot. After the call the arguments, the count and the receiver
// are still on the stack, and the sender removes these n + 2 values.
Value InterpreterFixture::send(Value receiver, MessageRecord* message, const std::vector<Value>& arguments) {
    int32_t n = static_cast<int32_t>(arguments.size());
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        push(*it);
    push(makeInteger(n));
    push(receiver);
    fqCall(machine, message);
    machine->stack += n + 2;
    return machine->accumulator;
}

} // namespace qel::testing
