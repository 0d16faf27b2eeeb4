// The error protocol: raising, catching, re-raising and the stack checks.

#include <vector>

#include "kernel_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class ErrorProtocol : public KernelFixture {};

// Two nested sites per case: fqProtect is the inner one and raisedCode the outer one. The outer
// site sees a code only if the inner handler raises again; a handler that simply returns ends the
// failure there.
TEST_F(ErrorProtocol, HandlerSitesCatchSwallowAndReRaise) {
    struct Case {
        const char* name;
        int32_t code;
        bool innerReRaises;
        int32_t expectedOuter; // what the outer site sees
    };
    const std::vector<Case> cases = {
        {"swallowed inside", 42, false, kNoRaise},
        {"re-raised to outer", 42, true, 42},
        {"runtime failure re-raised", kRuntimeFailure, true, kRuntimeFailure},
        {"cancel unwinds like any code", kCancel, true, kCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from kNoRaise makes a handler that did not run show up as a mismatch with
        // c.code.
        int32_t innerSaw = kNoRaise;
        int32_t outer = raisedCode(machine, [&] {
            fqProtect(
                machine, [&] { fqJump(machine, c.code); },
                [&](int32_t code) {
                    innerSaw = code;
                    // Raises from machine->error and not from the parameter, so the case also
                    // depends on the machine still holding the code while the handler runs.
                    if (c.innerReRaises) fqJump(machine, machine->error);
                });
        });
        EXPECT_EQ(innerSaw, c.code);
        EXPECT_EQ(outer, c.expectedOuter);
        EXPECT_EQ(machine->handler, nullptr) << "every site unlinks exactly once";
        EXPECT_EQ(machine->error, c.code) << "the code stays in the machine after a swallow";
    }
}

TEST_F(ErrorProtocol, CatcherRestoresStackAndFrameButRaiseDoesNot) {
    Value* stackBefore = machine->stack;
    CallFrame outer{machine->stack, nullptr, nullptr};
    machine->frame = &outer;
    // Declared outside the body because its address is stored in the machine and compared after
    // the body has been unwound.
    CallFrame inner{};
    Value* stackAtRaise = nullptr;
    CallFrame* frameAtRaise = nullptr;
    int32_t code = raisedCode(machine, [&] {
        fqUse(machine, 5);
        inner = CallFrame{machine->stack, &outer, nullptr};
        machine->frame = &inner;
        // A raise travels as a C++ exception, so it can be watched on its way out. The rethrow is
        // needed for raisedCode's own site to receive it and restore the stack and frame.
        try {
            fqJump(machine, 7);
        } catch (const RaiseSignal&) {
            // Observe the state the raise leaves before the site restores it.
            stackAtRaise = machine->stack;
            frameAtRaise = machine->frame;
            throw;
        }
    });
    EXPECT_EQ(code, 7);
    // The five slots taken by fqUse are still in use at this point, and the stack grows downward,
    // hence minus 5.
    EXPECT_EQ(stackAtRaise, stackBefore - 5);
    EXPECT_EQ(frameAtRaise, &inner);
    EXPECT_EQ(machine->stack, stackBefore);
    EXPECT_EQ(machine->frame, &outer);
}

TEST_F(ErrorProtocol, NestedHandlersUnwindOneAtATime) {
    std::vector<int> order;
    int32_t outermost = raisedCode(machine, [&] {
        fqProtect(
            machine,
            [&] {
                fqProtect(
                    machine, [&] { fqJump(machine, 3); },
                    [&](int32_t code) {
                        order.push_back(1);
                        // The inner site is already unlinked when its handler runs, so this raise
                        // goes to the next site out. The code grows by one at each step: 3 is
                        // raised, the middle handler gets 4, and the outermost site sees 5.
                        fqJump(machine, code + 1);
                    });
            },
            [&](int32_t code) {
                order.push_back(2);
                fqJump(machine, code + 1);
            });
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(outermost, 5);
}

TEST_F(ErrorProtocol, RaiseWithoutHandlerStopsTheProcess) {
    // The death test runs the statement in a child process and matches the text against its error
    // output, so the test program itself survives.
    EXPECT_DEATH(fqJump(machine, 99), "no error handler linked");
}

TEST_F(ErrorProtocol, OverflowChecksRoomToPushAndSlotsToPop) {
    // The stack is empty here, so the distance from its top to its limit is also the number of
    // free slots.
    const int32_t capacity = static_cast<int32_t>(machine->stackTop - machine->stackLimit);
    ASSERT_EQ(capacity, 64);

    // Exactly the free slots succeed and record the new low-water mark.
    EXPECT_EQ(raisedCode(machine, [&] { fqOverflow(machine, -capacity); }), kNoRaise);
    // The check does not move the stack; it only notes how low the coming pushes may reach.
    EXPECT_EQ(machine->stackLowest, machine->stackLimit);
    // One more raises and leaves the stack untouched.
    Value* stack = machine->stack;
    EXPECT_EQ(raisedCode(machine, [&] { fqOverflow(machine, -capacity - 1); }), kRuntimeFailure);
    EXPECT_EQ(machine->stack, stack);
    // A huge request must not wrap into a pass.
    EXPECT_EQ(raisedCode(machine, [&] { fqOverflow(machine, INT32_MIN); }), kRuntimeFailure);

    // With three slots in use, a positive request passes up to 3 and fails at 4. Zero asks for
    // nothing and passes.
    fqUse(machine, 3);
    EXPECT_EQ(raisedCode(machine, [&] { fqOverflow(machine, 3); }), kNoRaise);
    EXPECT_EQ(raisedCode(machine, [&] { fqOverflow(machine, 4); }), kRuntimeFailure);
    EXPECT_EQ(raisedCode(machine, [&] { fqOverflow(machine, 0); }), kNoRaise);
}

TEST_F(ErrorProtocol, VerifyMatchesTheTagExactly) {
    // The payload 1234 stands for no real object; the outcome here turns on the tag. Each tag is
    // tried against both values, so a check that accepted everything would fail.
    machine->accumulator = makeValue(kTagObject, 1234);
    EXPECT_EQ(raisedCode(machine, [&] { fqVerify(machine, kTagInteger); }), kRuntimeFailure);
    EXPECT_EQ(raisedCode(machine, [&] { fqVerify(machine, kTagObject); }), kNoRaise);
    machine->accumulator = makeInteger(5);
    EXPECT_EQ(raisedCode(machine, [&] { fqVerify(machine, kTagInteger); }), kNoRaise);
    EXPECT_EQ(raisedCode(machine, [&] { fqVerify(machine, kTagObject); }), kRuntimeFailure);
}

TEST_F(ErrorProtocol, UsePushesNoneOrPops) {
    Value* top = machine->stack;
    EXPECT_EQ(fqUse(machine, 0), top);
    // Puts leftovers into the two free slots just below the top, the ones the next fqUse hands
    // out. They must come back as gqVoid, which shows that new slots are cleared and do not keep
    // old contents.
    machine->stack[-1] = makeInteger(9);
    machine->stack[-2] = makeInteger(9);
    Value* pushed = fqUse(machine, 2);
    EXPECT_EQ(pushed, top - 2);
    EXPECT_EQ(pushed[0], gqVoid);
    EXPECT_EQ(pushed[1], gqVoid);
    // A negative count gives slots back and returns the new top, here the address the test began
    // with.
    EXPECT_EQ(fqUse(machine, -2), top);
}

TEST_F(ErrorProtocol, CollectCountLocksNeverWrap) {
    EXPECT_EQ(machine->collectCount, 1);
    int locks = 0;
    int32_t code = raisedCode(machine, [&] {
        for (;;) {
            // The call that would go below -128 raises before locks is increased, so locks counts
            // successful calls only: 1 - (-128) = 129.
            lowerCollectCount(machine);
            ++locks;
        }
    });
    EXPECT_EQ(code, kRuntimeFailure);
    EXPECT_EQ(locks, 129) << "from 1 down to -128";
    EXPECT_EQ(machine->collectCount, -128);
    // Each lock is undone by one raise of the count, which brings it from -128 back to 1. That is
    // also the upper bound, so one more is refused.
    for (int i = 0; i < locks; ++i)
        raiseCollectCount(machine);
    EXPECT_EQ(machine->collectCount, 1);
    EXPECT_EQ(raisedCode(machine, [&] { raiseCollectCount(machine); }), kRuntimeFailure);
}

TEST(ValueLayout, ConstantsAndSizes) {
    EXPECT_EQ(sizeof(Value), 8u);
    // Void is tag 0 with payload 0, while FALSE and TRUE share tag 1 and differ in the payload
    // alone.
    EXPECT_EQ(gqVoid, makeValue(0, 0));
    EXPECT_EQ(gqFalse, makeValue(1, 0));
    EXPECT_EQ(gqTrue, makeValue(1, 1));
    EXPECT_TRUE(isHeapObject(makeValue(kTagObject, 8)));
    // The same payload with another tag is not a heap object, so the tag decides and not the
    // payload.
    EXPECT_FALSE(isHeapObject(makeValue(kTagFuture, 8)));
}

} // namespace
