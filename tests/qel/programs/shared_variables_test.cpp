// Shared variables: ownership, waiting, giving up, and values handed between machines.

#include "programs_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// A machine owns a variable from its first use until it shares it, and other machines wait
// meanwhile. The tests run qel programs that use and share variables, then look into the
// variable's record for its owner, value and private heap.
class SharedVariables : public ProgramsFixture {
  protected:
    VariableRecord* variable(ModuleRecord* module, const char* name) {
        return fqGetVariable(name, module, 0);
    }
};

// The writer hold keeps every worker from finishing a run before all four are queued, so
// each run starts a worker of its own.
TEST_F(SharedVariables, FourWorkersPassOneVariableTenThousandTimes) {
    // Reading counter takes it and share gives it up, so each addition is one undivided step;
    // without that, additions of two workers could overwrite each other. M shares counter before
    // starting the workers, which would otherwise wait for it.
    ModuleRecord* module = loadModule(
        "module is M use counter; end;\n"
        "program BUMP(n) use i; do from i := 0; while i < n loop counter := counter + 1; share counter; "
        "step i := i + 1; end; result := n; end;\n"
        "program M() use a; b; c; d; k; do counter := 0; share counter; BUMP.SETPOOLSIZE(4); "
        "k := 0; k.LOCK(); a := BUMP(2500); b := BUMP(2500); c := BUMP(2500); d := BUMP(2500); k.UNLOCK(); "
        "result := a.EVALUATE() + b.EVALUATE() + c.EVALUATE() + d.EVALUATE(); "
        "result := counter * 100000 + result; share counter; end;");
    ASSERT_NE(module, nullptr);
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    // The high digits are counter and the low ones the sum of the four answers, 4 * 2500. The
    // total, 1000010000, still fits an int32_t.
    EXPECT_EQ(value, makeInteger(10000 * 100000 + 10000));
    EXPECT_EQ(variable(module, "counter")->owner, nullptr);
    EXPECT_EQ(fqGetProgram("BUMP", module, 0)->workers, 4u);
}

TEST_F(SharedVariables, ASecondMachineWaitsUntilTheOwnerSharesAndSeesItsValue) {
    // M owns box from its first store, so READER cannot finish before the share and READY answers
    // false whatever the timing. B is 2 when READER starts and 4 when box is shared; an answer of
    // 2 would mean a value taken too early.
    ModuleRecord* module =
        loadModule("module is M use box; end;\nclass cPair has A; B; end;\n"
                   "program READER() do result := box.B; end;\n"
                   "program M() use f; r; do box := new cPair; box.B := 2; f := READER(); "
                   "box.B := 4; r := f.READY(); share box; result := [r, f.EVALUATE()]; end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    ASSERT_EQ(value.tag, kTagObject);
    Value* pair = slotsOf(headerOf(value));
    EXPECT_EQ(pair[0], gqFalse) << "the reader waited while the main machine owned the variable";
    EXPECT_EQ(pair[1], makeInteger(4));
}

TEST_F(SharedVariables, ShareByAMachineThatDoesNotOwnTheVariableChangesNothing) {
    // The first share gives g up, and the second finds it unowned and must leave both value and
    // record alone.
    ModuleRecord* module = loadModule("module is M use g; end;\nprogram M() do g := 5; share g; share g; "
                                      "result := g; end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(5));
    VariableRecord* g = variable(module, "g");
    // The read in result := g took the variable again. It is not given back when M ends on the
    // main machine, and as the only one owned it heads the machine's list.
    EXPECT_EQ(g->owner, machine);
    EXPECT_EQ(machine->variables, g);
}

TEST_F(SharedVariables, AValueSharedAsObjectsComesBackWhole) {
    setHeapStress(true);
    // g is shared as [[1, 2], [5, 0]], read back, wrapped and shared again, so the answer is [[[1,
    // 2], [5, 0]], [6]]. Heap stress makes the allocations in between collect.
    ModuleRecord* module =
        loadModule("module is M use g; end;\n"
                   "program M() use x; y; do y := [5, 0]; x := [[1, 2], y]; g := x; share g; x := g; "
                   "x := [x, [6]]; g := x; share g; result := g; end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    ASSERT_EQ(value.tag, kTagObject);
    Value* outer = slotsOf(headerOf(value));
    ASSERT_EQ(outer[0].tag, kTagObject);
    ASSERT_EQ(outer[1].tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(outer[1]))[0], makeInteger(6)) << "an object hung on a value brought in";
    Value* inner = slotsOf(headerOf(outer[0]));
    ASSERT_EQ(inner[0].tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(inner[0]))[1], makeInteger(2));
    ASSERT_EQ(inner[1].tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(inner[1]))[0], makeInteger(5));
    fqCollectMachineHeaps(machine);
    // The value is read anew from the record, since the pointers above were taken before the
    // collection.
    Value kept = variable(module, "g")->value;
    ASSERT_EQ(kept.tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(slotsOf(headerOf(kept))[1]))[0], makeInteger(6)) << "after a collection";
}

TEST_F(SharedVariables, StoringIntoAnUnownedVariableDropsItsOldPrivateHeap) {
    // Sharing the array leaves it in a private heap of the variable. The store of 7 comes while
    // nobody owns g, and an integer needs no heap, so the old one must go.
    ModuleRecord* module = loadModule(
        "module is M use g; end;\nprogram M() do g := [1, 2, 3]; share g; g := 7; result := g; end;");
    VariableRecord* g = variable(module, "g");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(7));
    EXPECT_EQ(g->privateHeap, nullptr);
    EXPECT_EQ(g->value, makeInteger(7));
}

TEST_F(SharedVariables, ShareAndStoreOnSlotsWithoutAVariableRaise) {
    ModuleRecord* module = loadModule("module is M use g; end;\nprogram M() do result := 1; end;");
    ASSERT_NE(module, nullptr);
    // No program is running here, so the test builds the frame that tells fqShare and fqStore
    // which module the slot belongs to.
    CallFrame frame{machine->stack, nullptr, module};
    machine->frame = &frame;
    // This slot exists but holds a program, not a variable; 60000 below lies far past the slots of
    // so small a module.
    uint16_t programSlot = fqGetProgram("M", module, 0)->slot;
    EXPECT_EQ(raised([&] { fqShare(machine, programSlot); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqStore(machine, programSlot); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqShare(machine, 60000); }), kRuntimeFailure);
    // The frame is a local of this test, so the machine must not point to it once the test
    // returns.
    machine->frame = nullptr;
}

TEST_F(SharedVariables, AWorkerGivesItsVariablesBackWhenItsRunEnds) {
    // KEEP never shares g. If the end of its run did not give g back, M would wait for ever at
    // g.A. Evaluating f first makes sure that KEEP has stored its object by then.
    ModuleRecord* module =
        loadModule("module is M use g; end;\nclass cPair has A; B; end;\n"
                   "program KEEP() use p; do p := new cPair; p.A := 9; g := p; result := 1; end;\n"
                   "program M() use f; do f := KEEP(); f := f.EVALUATE(); result := g.A; end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(9));
}

} // namespace
