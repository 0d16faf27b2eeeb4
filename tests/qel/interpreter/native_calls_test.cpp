// Module stubs and natives: dispatch by selector, the natives' view of their call slots,
// calls that resolve Q_ identifiers in the frame's module, and the native balance check.

#include <cstring>
#include <vector>

#include "kernel_fixture.h"

using namespace qel;
using namespace qel::testing;

// A stub written the way qelc writes one: Q_ constants, gqModule, qelPeek/qelPoke,
// the externals table and the dispatcher.
namespace alpha {
// The Q_ values index the module's references table, which the fixture fills in the same order; 3
// is the first index outside it.
constexpr uint16_t Q_WIDGET = 0; // a class
constexpr uint16_t Q_RESIZE = 1; // a message
constexpr uint16_t Q_LIMIT = 2;  // a named object (an INTEGER here)

// Bound by qelPoke when selector 0 runs, and read back by qelPeek.
ModuleRecord* gqModule = nullptr;
void qelPoke(Machine* machine) {
    gqModule = machine->frame->module;
}
// Needs an earlier qelPoke; until then it would put a null module into the frame.
void qelPeek(Machine* machine) {
    machine->frame->module = gqModule;
}

// Answers self plus the sum of its arguments; reads the count to accept optional ones.
void cWidgetAdd(Machine* machine) {
    Value* slots = machine->frame->slots;
    int32_t total = integerOf(slots[kSlotSelf]);
    // The arguments lie upwards from kSlotFirstArgument in call order. With self 100 and 1, 2, 3
    // the total goes 101, 103, 106; with a count of 0 the loop is skipped and self is the answer.
    for (int32_t i = 0; i < integerOf(slots[kSlotCount]); ++i)
        total += integerOf(slots[kSlotFirstArgument + i]);
    slots[kSlotResult] = makeInteger(total);
    // The accumulator must carry the answer too, because callNative returns it and pops the slot
    // unread.
    machine->accumulator = slots[kSlotResult];
}

// Reserves stack for a call of its own, then fails: the raise must unwind to the caller's handler.
void cWidgetFail(Machine* machine) {
    fqOverflow(machine, -4);
    fqUse(machine, 4);
    // The four slots are still claimed here, so restoring the stack is left entirely to the
    // unwinding.
    fqJump(machine, 0x20000077);
}

// Leaves one slot too many on the stack.
void cWidgetUnbalanced(Machine* machine) {
    // The native returns normally with the slot still claimed, so the failure the test expects
    // comes from the balance check after the call.
    fqUse(machine, 1);
}

// Selectors are positions in this table: 1 adds, 2 raises, 3 leaves the stack unbalanced, and 4
// falls on the nullptr.
const NativeFunction externals[] = {qelPoke, cWidgetAdd, cWidgetFail, cWidgetUnbalanced, nullptr};
// Five entries less the terminator give 4, so selector 4 is the first one out of range.
constexpr size_t kExternalCount = sizeof externals / sizeof externals[0] - 1;
void ALPHAMain(uint16_t selector, Machine* machine) {
    fqDispatch(externals, kExternalCount, selector, machine);
}
} // namespace alpha

namespace beta {
// Has the same name as alpha's variable but is a separate one, as in two stub files; binding alpha
// must leave it null.
ModuleRecord* gqModule = nullptr;
void qelPoke(Machine* machine) {
    gqModule = machine->frame->module;
}
const NativeFunction externals[] = {qelPoke, nullptr};
void BETAMain(uint16_t selector, Machine* machine) {
    fqDispatch(externals, 1, selector, machine);
}
} // namespace beta

namespace {

// Runs alpha's natives against a module record built by hand, without loading a bundle. The outer
// frame stands at the bottom of the frame chain, and callNative puts one more frame on top of it
// for the length of a call.
class NativeCalls : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        references[alpha::Q_WIDGET] = makeValue(kTagType, 0x1000);
        references[alpha::Q_RESIZE] = makeValue(kTagMessage, 0x2000);
        references[alpha::Q_LIMIT] = makeInteger(99);
        module.name = const_cast<char*>("ALPHA");
        module.path = const_cast<char*>("/modules/ALPHA.bundle");
        // Must equal the length of references, since the fetches are checked against it: id 3 has
        // to raise.
        module.slotCount = 3;
        module.references = references;
        module.dispatcher = alpha::ALPHAMain;
        // The address serves as a distinct non-null identity for the bundle; the resource test
        // compares it and does not look behind it.
        module.bundle = reinterpret_cast<Bundle*>(&bundleToken);
        // No call slots have been pushed yet, so this frame's slots simply start at the current
        // top of the stack.
        outer = CallFrame{machine->stack, nullptr, &module};
        machine->frame = &outer;
        // Both variables are globals that outlive a test, so a binding left by an earlier test
        // would hide a missing one.
        alpha::gqModule = nullptr;
        beta::gqModule = nullptr;
    }

    // Pushes arguments last first, the count, self and the result slot, enters a frame
    // and calls native selector; answers the accumulator and pops everything again.
    Value callNative(uint16_t selector, Value self, const std::vector<Value>& arguments) {
        int32_t n = static_cast<int32_t>(arguments.size());
        // Room is checked before anything is written: n arguments plus the count, self and the
        // result slot, so 6 slots for three arguments.
        fqOverflow(machine, -(n + 3));
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
            *--machine->stack = *it;
        *--machine->stack = makeInteger(n);
        *--machine->stack = self;
        *--machine->stack = gqVoid;
        // Built after the pushes, so that slots[0] is the result slot, with self and the count
        // above it.
        CallFrame frame{machine->stack, machine->frame, &module};
        machine->frame = &frame;
        // When the native raises, the lines below do not run. The frame is a local of this
        // function, so the unwinding has to reset machine->frame before it dangles.
        fqCallNative(machine, &module, selector);
        machine->frame = frame.previous;
        fqOverflow(machine, n + 3);
        machine->stack += n + 3;
        return machine->accumulator;
    }

    Value references[3]{};
    ModuleRecord module{};
    CallFrame outer{};
    int bundleToken = 0;
};

TEST_F(NativeCalls, SelectorZeroBindsOnlyItsOwnStub) {
    alpha::ALPHAMain(0, machine);
    EXPECT_EQ(alpha::gqModule, &module);
    EXPECT_EQ(beta::gqModule, nullptr) << "another file's stub is unaffected";

    // A host callback frame resolves its module through qelPeek.
    CallFrame callback{};
    ModuleRecord other{};
    // Gives the outer frame a different module, so that finding module again below can be due to
    // qelPeek alone.
    outer.module = &other;
    Value* stack = machine->stack;
    fqPushCallbackFrame(machine, &callback);
    alpha::qelPeek(machine);
    EXPECT_EQ(machine->frame->module, &module);
    // This works only with the right module in the frame: module holds 99 in slot 2, while other
    // has an empty table.
    fqFetchID(machine, alpha::Q_LIMIT);
    EXPECT_EQ(machine->accumulator, makeInteger(99));
    // A callback frame has call slots of its own, with a count of zero arguments.
    EXPECT_EQ(callback.slots[kSlotCount], makeInteger(0));
    fqPopCallbackFrame(machine, &callback);
    EXPECT_EQ(machine->frame, &outer);
    EXPECT_EQ(machine->stack, stack);
}

TEST_F(NativeCalls, NativeReadsSelfCountAndArgumentsAndAnswers) {
    EXPECT_EQ(callNative(1, makeInteger(100), {makeInteger(1), makeInteger(2), makeInteger(3)}),
              makeInteger(106));
    EXPECT_EQ(callNative(1, makeInteger(5), {}), makeInteger(5)) << "optional arguments tested by the count";
    EXPECT_EQ(machine->stack, machine->stackTop);
}

TEST_F(NativeCalls, RaiseInsideANativeUnwindsToTheInnermostHandler) {
    Value* stack = machine->stack;
    // When the native raises, 8 slots are in use: one argument, the count, self and the result
    // from callNative, and 4 claimed by the native.
    int32_t code = raisedCode(machine, [&] { callNative(2, gqVoid, {makeInteger(1)}); });
    EXPECT_EQ(code, 0x20000077);
    EXPECT_EQ(machine->stack, stack);
    EXPECT_EQ(machine->frame, &outer);
}

TEST_F(NativeCalls, UnbalancedNativesAndBadSelectorsFail) {
    EXPECT_EQ(raisedCode(machine, [&] { callNative(3, gqVoid, {}); }), kRuntimeFailure);
    EXPECT_EQ(raisedCode(machine, [&] { callNative(4, gqVoid, {}); }), kRuntimeFailure)
        << "the null terminator";
    EXPECT_EQ(raisedCode(machine, [&] { callNative(500, gqVoid, {}); }), kRuntimeFailure);
    // Selector 1 is valid in alpha's table, so this failure can come only from the missing
    // dispatcher.
    module.dispatcher = nullptr;
    EXPECT_EQ(raisedCode(machine, [&] { callNative(1, gqVoid, {}); }), kRuntimeFailure)
        << "module without natives";
}

TEST_F(NativeCalls, ReferenceSlotsAreCheckedForTheirKind) {
    // One access to a reference slot: the function under test, the slot it is given and the raise
    // code expected, which is kNoRaise where the kind fits.
    struct Case {
        const char* name;
        void (*call)(Machine*, uint16_t);
        uint16_t id;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"type from a class slot", fqFromType, alpha::Q_WIDGET, kNoRaise},
        {"type from a message slot", fqFromType, alpha::Q_RESIZE, kRuntimeFailure},
        {"message from a message slot", fqFromMessage, alpha::Q_RESIZE, kNoRaise},
        {"message from an object slot", fqFromMessage, alpha::Q_LIMIT, kRuntimeFailure},
        {"program from a class slot", fqFromMachine, alpha::Q_WIDGET, kRuntimeFailure},
        {"fetch outside the table", fqFetchID, 3, kRuntimeFailure},
        {"fetch anything", fqFetchID, alpha::Q_RESIZE, kNoRaise},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raisedCode(machine, [&] { c.call(machine, c.id); }), c.expected) << c.name;
    // The table above compares raise codes alone; this checks the value that a successful fetch
    // leaves in the accumulator.
    fqFromType(machine, alpha::Q_WIDGET);
    EXPECT_EQ(machine->accumulator, makeValue(kTagType, 0x1000));
    // The tag stays that of a class and just the offset becomes zero, so a test of the tag alone
    // would let it through.
    references[alpha::Q_WIDGET] = makeValue(kTagType, 0);
    EXPECT_EQ(raisedCode(machine, [&] { fqFromType(machine, alpha::Q_WIDGET); }), kRuntimeFailure)
        << "a null class is refused";
}

TEST_F(NativeCalls, ResourcesOpenAndCloseInPairs) {
    // Starting from 1, the first line opens and closes again, the second closes the host's own
    // opening, and the third finds nothing left to close.
    module.openCount = 1; // a host's main module starts open
    EXPECT_EQ(raisedCode(machine, [&] { fqCloseResources(machine, fqOpenResources(machine)); }), kNoRaise);
    EXPECT_EQ(raisedCode(machine, [&] { fqCloseResources(machine, module.bundle); }), kNoRaise);
    EXPECT_EQ(raisedCode(machine, [&] { fqCloseResources(machine, module.bundle); }), kRuntimeFailure);
    // Opened again so that the next close fails because of its bundle and not because of the
    // count.
    fqOpenResources(machine);
    EXPECT_EQ(raisedCode(machine, [&] { fqCloseResources(machine, nullptr); }), kRuntimeFailure)
        << "another bundle";
}

TEST_F(NativeCalls, ModuleInfoFillsBuffersThatFit) {
    char name[16], path[kPathBufferSize];
    fqModuleInfo(machine, name, sizeof name, path, sizeof path);
    EXPECT_STREQ(name, "ALPHA");
    EXPECT_STREQ(path, "/modules/ALPHA.bundle");
    // A null buffer of size 0 leaves out that half of the answer.
    fqModuleInfo(machine, nullptr, 0, path, sizeof path);
    // "ALPHA" needs 6 bytes with its terminator, so 5 is the largest size that must fail.
    char tiny[5];
    EXPECT_EQ(raisedCode(machine, [&] { fqModuleInfo(machine, tiny, sizeof tiny, nullptr, 0); }),
              kRuntimeFailure);
    EXPECT_EQ(fqMainContext(), nullptr) << "no main machine outside a run";
}

TEST(DataMemory, StatisticsFollowEveryBlock) {
    // Other code in the process may hold blocks already, so the checks are relative to this mark.
    uint64_t mark = gqDataMark;
    void* a = fqMalloc(1000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(gqDataMark, mark + 1000);
    EXPECT_GE(gqDataLimit, gqDataMark);
    // Reallocating null acts as an allocation: 1000 + 24 = 1024.
    void* b = fqRealloc(nullptr, 24);
    EXPECT_EQ(gqDataMark, mark + 1024);
    std::memset(a, 7, 1000);
    // The new size replaces the old one in the statistics: 4000 + 24 = 4024, not 5024.
    a = fqRealloc(a, 4000);
    // Byte 999 is the last one of the old block, so the whole content must have been copied.
    EXPECT_EQ(static_cast<unsigned char*>(a)[999], 7);
    EXPECT_EQ(gqDataMark, mark + 4024);
    uint64_t peak = gqDataLimit;
    fqFree(a);
    fqFree(b);
    fqFree(nullptr);
    EXPECT_EQ(gqDataMark, mark);
    EXPECT_EQ(gqDataLimit, peak) << "the peak stays at the highest mark";
    // A request that cannot be met answers null; it does not raise.
    EXPECT_EQ(fqMalloc(SIZE_MAX), nullptr);
}

} // namespace
