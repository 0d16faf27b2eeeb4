// Sends, recursion, do/undo/redo across frames and natives, and natives calling qel.

#include "interpreter_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Reference slots of the test module (its Q_ identifiers).
constexpr uint16_t Q_FIB = 0, Q_CPOINT = 1, Q_ANSWER = 2, Q_COUNT = 3, Q_THIRD = 4, Q_CMATH = 6, Q_RAISE = 7;

// The test module's natives.
ModuleRecord* gqModule = nullptr;
void qelPoke(Machine* machine) {
    gqModule = machine->frame->module;
}

// A native returns through this: the value goes into the frame's result slot and into the
// accumulator, which is where callers such as cMathCallFib pick up the result of a send.
void answer(Machine* machine, Value value) {
    machine->frame->slots[kSlotResult] = value;
    machine->accumulator = value;
}

// self.Fib(argument 1), sent from native code.
void cMathCallFib(Machine* machine) {
    Value argument = machine->frame->slots[kSlotFirstArgument];
    Value self = machine->frame->slots[kSlotSelf];
    // The stack grows downward and the pushes below write straight through the pointer, so room is
    // checked first. A negative count asks for slots to push, a positive one for slots to pop. The
    // order is arguments, then their count, then the receiver.
    fqOverflow(machine, -3);
    *--machine->stack = argument;
    *--machine->stack = makeInteger(1);
    *--machine->stack = self;
    fqCallID(machine, Q_FIB);
    fqVerify(machine, kTagInteger);
    fqOverflow(machine, 3);
    // The callee leaves the argument, the count and the receiver in place, so the sender drops all
    // three. A native that returns with the stack out of balance raises, as cMathUnbalanced shows.
    machine->stack += 3;
    answer(machine, machine->accumulator);
}

// Sends cPoint's Answer to its argument as an inherited call.
void cMathRecallAnswer(Machine* machine) {
    Value receiver = machine->frame->slots[kSlotFirstArgument];
    fqOverflow(machine, -2);
    *--machine->stack = makeInteger(0);
    *--machine->stack = receiver;
    // The first reference names the class whose method is wanted, the second the message. A
    // cPoint3 receiver gets cPoint's 42 instead of its own 43; a receiver whose own class is
    // cPoint raises.
    fqRecallID(machine, Q_CPOINT, Q_ANSWER);
    machine->stack += 2;
    answer(machine, machine->accumulator);
}

// Calls self.Fib(TRUE) under its own handler: the raise inside the callee must unwind
// to this handler with stack and frame restored; answers the code it caught.
void cMathGuarded(Machine* machine) {
    Value self = machine->frame->slots[kSlotSelf];
    int32_t caught = 0;
    fqProtect(
        machine,
        [&] {
            // If the call raises, the drop at the end of this body is skipped and the three slots
            // are still pushed. Only the restore done by fqProtect takes them off again.
            fqOverflow(machine, -3);
            *--machine->stack = gqTrue;
            *--machine->stack = makeInteger(1);
            *--machine->stack = self;
            fqCallID(machine, Q_FIB);
            machine->stack += 3;
        },
        [&](int32_t code) { caught = code; });
    answer(machine, makeInteger(caught));
}

// Leaves a slot behind.
void cMathUnbalanced(Machine* machine) {
    fqUse(machine, 1);
}

// Raises a code of its own.
void cMathRaise(Machine* machine) {
    fqJump(machine, 0x20000055);
}

// Selectors index this table, so its order is tied to the numbers SetUp hands out: qelPoke is 0
// and the five natives bound to messages are 1 to 5. The closing nullptr is not part of the count
// of 6 given to fqDispatch.
const NativeFunction externals[] = {
    qelPoke, cMathCallFib, cMathRecallAnswer, cMathGuarded, cMathUnbalanced, cMathRaise, nullptr};
void TESTMain(uint16_t selector, Machine* machine) {
    fqDispatch(externals, 6, selector, machine);
}

class Calls : public InterpreterFixture {
  protected:
    void SetUp() override {
        InterpreterFixture::SetUp();
        testModule->dispatcher = TESTMain;
        math = makeClass("cMath", testModule);
        point = makeClass("cPoint", testModule);
        point3 = makeClass("cPoint3", testModule);
        // cPoint3 inherits from cPoint but has its own Answer, 43 against 42, so the number that
        // comes back tells which class's method ran.
        fqCreateParent(point3, point);
        addFib();
        CodeBuilder answer42, answer43, count, third;
        answer42.prologue(0, 0).opByte(OP_SMALL_INTEGER, 42).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        answer43.prologue(0, 0).opByte(OP_SMALL_INTEGER, 43).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        count.prologue(0, 0).op(OP_COUNT).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        // OP_ARGUMENT takes the argument's number from the accumulator, so loading 3 first fetches
        // the third argument.
        third.prologue(0, 0)
            .opByte(OP_SMALL_INTEGER, 3)
            .op(OP_ARGUMENT)
            .opByte(OP_SAVE_SLOT, 0)
            .op(OP_RETURN);
        addMethod(point, message("Answer"), answer42);
        addMethod(point3, message("Answer"), answer43);
        addMethod(math, message("Count"), count);
        addMethod(math, message("Third"), third);
        // These names must follow the order of externals from index 1 on, because the loop binds
        // name i to selector i + 1.
        const char* natives[] = {"CallFib", "RecallAnswer", "Guarded", "Unbalanced", "Raise"};
        for (uint16_t i = 0; i < 5; ++i)
            addNative(math, message(natives[i]), 0, i + 1);
        fqInheritAll();
        setReference(Q_FIB, messageValue(message("Fib")));
        setReference(Q_CPOINT, typeValue(point));
        setReference(Q_ANSWER, messageValue(message("Answer")));
        setReference(Q_COUNT, messageValue(message("Count")));
        setReference(Q_THIRD, messageValue(message("Third")));
        setReference(Q_CMATH, typeValue(math));
        setReference(Q_RAISE, messageValue(message("Raise")));
        // Heap objects the test holds live in stack slots, where the collector finds and
        // updates them; C++ copies of their Values go stale when a collection moves them.
        push(instance(math));
        // The push leaves the stack pointing at the new slot. Tests also compare the stack with
        // this address to see that a send left it balanced.
        alphaSlot = machine->stack;
    }

    Value alpha() const { return *alphaSlot; }
    // Keeps a new instance of owner in a stack slot and answers the slot.
    Value* rootedInstance(ClassRecord* owner) {
        // The slot stays pushed after this returns, so the stack then lies below alphaSlot.
        // Callers read the Value through the slot at the moment they use it.
        push(instance(owner));
        return machine->stack;
    }

    // Fib(n): if n < 2 then n else self.Fib(n - 2) + self.Fib(n - 1).
    void addFib() {
        CodeBuilder c;
        auto recurse = c.newLabel();
        c.prologue(1, 0);
        // Leaves n < 2 in the accumulator for the jump. When it is true, n itself is the result:
        // Fib(0) is 0 and Fib(1) is 1.
        sendOperator(c, OP_BINARY_LESS, 2);
        c.jumpTo(OP_JUMP_FALSE_LONG, recurse).opByte(OP_LOAD_SLOT, 3).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        c.place(recurse);
        fibOf(c, 2);
        // Fib(n - 2) becomes the argument of the coming "+", followed by its count of 1. Both wait
        // on the stack while the second recursion runs, which works because each send drops
        // exactly what it pushed.
        c.op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        fibOf(c, 1);
        // Fib(n - 1) is pushed last and so is the receiver of "+". For n = 3 this adds Fib(2) = 1
        // and Fib(1) = 1 and gives 2.
        c.op(OP_PUSH).op(OP_BINARY_PLUS).op(OP_CALL).opByte(OP_DROP, 3);
        c.opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        addMethod(math, message("Fib"), c);
    }
    // accumulator := n <op> k, n being argument 1.
    static void sendOperator(CodeBuilder& c, Opcode op, int8_t k) {
        // Every OP_SMALL_INTEGER overwrites the accumulator, so each value is pushed before the
        // next is loaded: k as argument, 1 as count, then n as receiver. Dropping 3 afterwards
        // removes them and keeps the result in the accumulator.
        c.opByte(OP_SMALL_INTEGER, k).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        c.opByte(OP_LOAD_SLOT, 3).op(OP_PUSH).op(op).op(OP_CALL).opByte(OP_DROP, 3);
    }
    // accumulator := self.Fib(n - k).
    static void fibOf(CodeBuilder& c, int8_t k) {
        // The difference is left in the accumulator and is pushed at once as the argument of Fib.
        sendOperator(c, OP_BINARY_MINUS, k);
        c.op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).op(OP_SELF).op(OP_PUSH);
        c.paired(OP_FETCH_LONG, Q_FIB).op(OP_CALL).opByte(OP_DROP, 3);
    }

    ClassRecord* math = nullptr;
    ClassRecord* point = nullptr;
    ClassRecord* point3 = nullptr;
    Value* alphaSlot = nullptr;
};

TEST_F(Calls, RecursiveFibonacciBySends) {
    EXPECT_EQ(send(alpha(), message("Fib"), {makeInteger(20)}), makeInteger(6765));
    EXPECT_EQ(send(alpha(), message("Fib"), {makeInteger(1)}), makeInteger(1));
    EXPECT_EQ(machine->stack, alphaSlot);
    EXPECT_EQ(machine->handler, nullptr);
}

TEST_F(Calls, ForwardedExtraArgumentsKeepTheirOrder) {
    // Forward(a, ...): self.Count(a, ...) and self.Third(a, ...).
    for (const char* target : {"Count", "Third"}) {
        CodeBuilder c;
        // One parameter is declared but three arguments arrive, so 20 and 30 are the extras. They
        // are pushed before 10, which keeps the first argument nearest to the count, as in a
        // direct send.
        c.prologue(1, 0).opByte(OP_PUSH_EXTRA, -1).opByte(OP_LOAD_SLOT, 3).op(OP_PUSH);
        c.opByte(OP_COUNT_PLUS, 0).op(OP_PUSH).op(OP_SELF).op(OP_PUSH);
        c.paired(OP_FETCH_LONG, std::string(target) == "Count" ? Q_COUNT : Q_THIRD).op(OP_CALL);
        // The number of arguments varies, so the drop is the count plus 2 for the count slot and
        // the receiver: here 3 + 2 = 5 slots, matching the five pushed.
        c.opByte(OP_DROP_COUNT, 2).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        Value result = run(codeOf(c), alpha(), {makeInteger(10), makeInteger(20), makeInteger(30)});
        EXPECT_EQ(result, std::string(target) == "Count" ? makeInteger(3) : makeInteger(30)) << target;
    }
}

TEST_F(Calls, UndoRunsWithTheStackOfDoAndRedoRunsTheBodyAgain) {
    for (bool redo : {true, false}) {
        SCOPED_TRACE(redo ? "with redo" : "without redo");
        CodeBuilder c;
        auto redoPoint = c.newLabel(), undo = c.newLabel(), fine = c.newLabel();
        // The counter is the one local, in slot -1. It is zeroed before redoPoint, so a redo keeps
        // its value and the loop comes to an end.
        c.prologue(0, 1).opByte(OP_SMALL_INTEGER, 0).opByte(OP_SAVE_SLOT, -1);
        c.place(redoPoint).jumpTo(OP_DO_LONG, undo);
        // counter := counter + 1, with junk pushed so the undo must restore the stack.
        c.op(OP_NONE).op(OP_PUSH).op(OP_PUSH);
        c.opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        c.opByte(OP_LOAD_SLOT, -1).op(OP_PUSH).op(OP_BINARY_PLUS).op(OP_CALL).opByte(OP_DROP, 3);
        c.opByte(OP_SAVE_SLOT, -1);
        // if counter < 3, fail through a callee's native raise (crossing a frame and a native).
        c.opByte(OP_SMALL_INTEGER, 3).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        c.opByte(OP_LOAD_SLOT, -1).op(OP_PUSH).op(OP_BINARY_LESS).op(OP_CALL).opByte(OP_DROP, 3);
        c.jumpTo(OP_JUMP_FALSE_LONG, fine);
        // Reached with the counter at 1 and 2; at 3 the jump to fine is taken. Nothing drops the
        // count and receiver pushed here, because Raise does not return and the unwinding restores
        // the stack.
        c.opByte(OP_SMALL_INTEGER, 0).op(OP_PUSH).op(OP_SELF).op(OP_PUSH);
        c.op(OP_NONE).op(OP_PUSH).op(OP_POP_SCRATCH); // a little more junk
        c.paired(OP_FETCH_LONG, Q_RAISE).op(OP_CALL);
        // On the path without a raise the two junk slots are still pushed and must go before the
        // routine leaves. OP_DONE then unlinks the handler, which has to happen before the return.
        c.place(fine).opByte(OP_DROP, 2).op(OP_DONE);
        c.opByte(OP_LOAD_SLOT, -1).opByte(OP_SAVE_SLOT, 0).epilogue(1);
        // A failure in the body lands here. With redo, OP_CLEAR resets the error and the jump runs
        // OP_DO_LONG again; without it, OP_RAISE passes the code on after the first pass.
        c.place(undo);
        if (redo)
            c.op(OP_CLEAR).jumpTo(OP_JUMP_LONG, redoPoint);
        else
            c.op(OP_RAISE);
        CodeBlock* block = codeOf(c);

        Value* stack = machine->stack;
        Value result = gqVoid;
        int32_t code = raised([&] { result = run(block, alpha(), {}); });
        if (redo) {
            EXPECT_EQ(code, kNoRaise);
            EXPECT_EQ(result, makeInteger(3)) << "the body ran three times";
            EXPECT_EQ(machine->error, 0) << "redo clears the error";
        } else {
            EXPECT_EQ(code, 0x20000055) << "the undo part re-raises the same code to the caller";
        }
        EXPECT_EQ(machine->stack, stack);
        EXPECT_EQ(machine->handler, nullptr);
    }
}

TEST_F(Calls, RedoInsideTheBodyNeverLinksTheHandlerTwice) {
    // do; (first pass only) jump back to the do; done; return.
    CodeBuilder c;
    auto again = c.newLabel(), undo = c.newLabel(), out = c.newLabel();
    c.prologue(0, 1).opByte(OP_SMALL_INTEGER, 0).opByte(OP_SAVE_SLOT, -1);
    // The second pass arrives here from inside the body, with the handler still linked because no
    // OP_DONE has run. Linking it again would leave an entry behind after the single OP_DONE at
    // out.
    c.place(again).jumpTo(OP_DO_LONG, undo);
    c.opByte(OP_LOAD_SLOT, -1).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).op(OP_SELF).op(OP_PUSH);
    c.op(OP_NONE).opByte(OP_DROP, 3);
    // Computes 0 = counter, with the counter as argument and 0 as receiver. It is true on the
    // first pass only, since the branch sets the counter to 1 before jumping back.
    c.opByte(OP_LOAD_SLOT, -1).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
    c.opByte(OP_SMALL_INTEGER, 0).op(OP_PUSH).op(OP_BINARY_EQUAL).op(OP_CALL).opByte(OP_DROP, 3);
    c.jumpTo(OP_JUMP_FALSE_LONG, out); // counter = 0: first pass
    c.opByte(OP_SMALL_INTEGER, 1).opByte(OP_SAVE_SLOT, -1).op(OP_CLEAR).jumpTo(OP_JUMP_LONG, again);
    c.place(out).op(OP_DONE).opByte(OP_LOAD_SLOT, -1).opByte(OP_SAVE_SLOT, 0).epilogue(1);
    c.place(undo).op(OP_RAISE);
    EXPECT_EQ(run(codeOf(c), alpha(), {}), makeInteger(1));
    EXPECT_EQ(machine->handler, nullptr) << "one DONE unlinked the one link";
}

TEST_F(Calls, NativesCallBackIntoQel) {
    EXPECT_EQ(send(alpha(), message("CallFib"), {makeInteger(15)}), makeInteger(610));
    Value* p3 = rootedInstance(point3);
    EXPECT_EQ(send(alpha(), message("RecallAnswer"), {*p3}), makeInteger(42))
        << "cPoint's method on a cPoint3";
    EXPECT_EQ(machine->scratch, gqVoid) << "the class travelled in scratch and was cleared";
    Value* p = rootedInstance(point);
    EXPECT_EQ(raised([&] { send(alpha(), message("RecallAnswer"), {*p}); }), kRuntimeFailure)
        << "the receiver's own class is refused";
}

TEST_F(Calls, ARaiseInsideTheCalleeUnwindsThroughTheNativesHandler) {
    Value* stack = machine->stack;
    // The handler turns the caught code into an ordinary result, so this send returns normally
    // with the code as an integer.
    EXPECT_EQ(send(alpha(), message("Guarded"), {}), makeInteger(kRuntimeFailure));
    EXPECT_EQ(machine->stack, stack);
    EXPECT_EQ(machine->handler, nullptr);
}

TEST_F(Calls, UnbalancedNativesAndRoutinesRaise) {
    EXPECT_EQ(raised([&] { send(alpha(), message("Unbalanced"), {}); }), kRuntimeFailure);
    CodeBuilder c; // returns with a local still on the stack
    // The prologue reserves one local and no epilogue(1) gives it back before OP_RETURN.
    c.prologue(0, 1).op(OP_RETURN);
    CodeBlock* block = codeOf(c);
    EXPECT_EQ(raised([&] { run(block, alpha(), {}); }), kRuntimeFailure);
    CodeBuilder d; // returns with its do handler still linked
    auto undo = d.newLabel();
    // OP_RETURN runs between OP_DO_LONG and any OP_DONE, so the routine would leave its handler in
    // the chain.
    d.prologue(0, 0).jumpTo(OP_DO_LONG, undo).op(OP_RETURN).place(undo).op(OP_RAISE);
    CodeBlock* linked = codeOf(d);
    EXPECT_EQ(raised([&] { run(linked, alpha(), {}); }), kRuntimeFailure);
    EXPECT_EQ(machine->handler, nullptr) << "no dangling handler is left in the chain";
}

} // namespace
