// Program runs on worker pools and their futures, from compiled qel source.

#include "programs_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// A CPU-bound worker program: the sum 0 + 1 + ... + (n - 1), plus a tag.
constexpr const char* kSumProgram =
    "program SUM(n, tag) use i; s; do s := 0; from i := 0; while i < n loop s := s + i; step i := i + 1; "
    "end; result := s * 10 + tag; end;\n";

// The tests load qel source as module M and run its main program on the fixture's machine through
// runRaised, which returns the code raised and leaves the answer in value. The first loadModule
// also trades the writer role for a reader hold, without which no worker could run.
class Futures : public ProgramsFixture {};

TEST_F(Futures, FourWorkersComputeRunsAndTheFuturesCollectTheirResults) {
    ModuleRecord* module = loadModule(std::string("module is M end;\n") + kSumProgram +
                                      "program M() use a; b; c; d; e; do SUM.SETPOOLSIZE(4);\n"
                                      "a := SUM(1000, 1); b := SUM(2000, 2); c := SUM(3000, 3); "
                                      "d := SUM(4000, 4); e := SUM(10, 5);\n"
                                      "result := a.EVALUATE() + b.EVALUATE() + c.EVALUATE() + d.EVALUATE() + "
                                      "e.EVALUATE(); end;");
    ASSERT_NE(module, nullptr);
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    // SUM answers its sum times ten plus the tag, so SUM(10, 5) is 45 * 10 + 5 = 455. The five
    // together make 149950465, which still fits the int32_t of a qel integer.
    int64_t expected = 0;
    for (int64_t n : {1000, 2000, 3000, 4000, 10})
        expected += n * (n - 1) / 2 * 10;
    expected += 1 + 2 + 3 + 4 + 5;
    EXPECT_EQ(value, makeInteger(static_cast<int32_t>(expected)));
    ProgramRecord* sum = fqGetProgram("SUM", module, 0);
    // A worker that is already idle again takes the next run, so how many start depends on
    // timing; never more than the pool size.
    EXPECT_GE(sum->workers, 1u);
    EXPECT_LE(sum->workers, 4u) << "five runs on a pool of four start at most four workers";
    EXPECT_EQ(machine->futures, nullptr) << "every resolved future was freed";
}

// Starting a run is itself a resolution: had f finished before g started, that start
// would replace f, and f.EVALUATE() would be a plain use that resolves nothing. The writer
// hold keeps the workers from running until both runs exist.
TEST_F(Futures, OneResolutionReplacesTheStackTheRecordFieldAndTheAccumulator) {
    // LOCK is bound to integers, so k must hold 0 before it can receive the message. The loop on
    // g.READY() lets g finish first, so that evaluating f finds both results there.
    ModuleRecord* module =
        loadModule(std::string("module is M end;\n") + kSumProgram +
                   "program M() use f; g; k; box; do k := 0; k.LOCK(); f := SUM(100, 7); box := [f, 0]; "
                   "g := SUM(10, 1); k.UNLOCK(); from until g.READY() loop end; k := f.EVALUATE(); "
                   "result := [k, f, box, g]; end;");
    ASSERT_NE(module, nullptr);
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    ASSERT_EQ(value.tag, kTagObject);
    Value* slots = slotsOf(headerOf(value));
    // 4950 * 10 + 7 = 49507. The same number must stand in three places that held the future f:
    // the accumulator, the local and the array box, which was built while f was still unresolved.
    Value expected = makeInteger(100 * 99 / 2 * 10 + 7);
    EXPECT_EQ(slots[0], expected) << "the answer of EVALUATE";
    EXPECT_EQ(slots[1], expected) << "the local on the stack";
    ASSERT_EQ(slots[2].tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(slots[2]))[0], expected) << "the slot of an object";
    EXPECT_EQ(slots[3], makeInteger(45 * 10 + 1)) << "a finished run nobody asked for is replaced too";
}

TEST_F(Futures, EvaluatingTwiceIsAPlainUseOfTheResult) {
    // SUM(5, 0) is 100, used three times. The plain f after the plus needs the first EVALUATE to
    // have replaced the local, and the last EVALUATE then goes to an integer, which the fixture's
    // identity native answers.
    ModuleRecord* module = loadModule(std::string("module is M end;\n") + kSumProgram +
                                      "program M() use f; do f := SUM(5, 0); result := f.EVALUATE() + f; "
                                      "result := result + f.EVALUATE(); end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(300));
}

TEST_F(Futures, ARunThatFailsRaisesItsCodeWhenEvaluatedAndTheWorkerStays) {
    // FAIL raises its receiver as the code, so BAD fails on its worker with whatever M was given,
    // and the raise reaches M only through EVALUATE.
    ModuleRecord* module =
        loadModule("module is M end;\nprogram BAD(code) do result := code.FAIL(); end;\n"
                   "program GOOD() do result := 42; end;\n"
                   "program M(code) use f; do f := BAD(code); result := f.EVALUATE(); end;\n"
                   "program N() use f; do f := GOOD(); result := f.EVALUATE(); end;");
    ASSERT_NE(module, nullptr);
    // The code handed to BAD, and the code that M is then expected to raise.
    struct Row {
        int32_t code;
        int32_t expected;
    };
    // A cancel unwinds the run but reads as success: the run answers NONE.
    for (Row row : {Row{kRuntimeFailure, kRuntimeFailure}, Row{12345, 12345}, Row{kCancel, kNoRaise}}) {
        Value value{};
        EXPECT_EQ(runRaised(module, "M", value, {makeInteger(row.code)}), row.expected) << row.code;
        if (row.expected == kNoRaise) {
            EXPECT_EQ(value, gqVoid);
        }
    }
    Value value{};
    ASSERT_EQ(runRaised(module, "N", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(42));
    // Three runs of BAD were unwound and its one worker is still counted: a raise ends the run,
    // not the worker.
    EXPECT_EQ(fqGetProgram("BAD", module, 0)->workers, 1u);
    EXPECT_EQ(machine->futures, nullptr) << "an evaluated failure is freed too";
}

TEST_F(Futures, ARunWhoseArgumentsHoldAFutureWaitsForItFirst) {
    // M never evaluates f itself, it only passes it on. FIRST must still get the finished sum:
    // 1225 * 10 = 12250, and 12251 with its own 1.
    ModuleRecord* module = loadModule(std::string("module is M end;\n") + kSumProgram +
                                      "program FIRST(x) do result := x.EVALUATE() + 1; end;\n"
                                      "program M() use f; g; do f := SUM(50, 0); g := FIRST(f); "
                                      "result := g.EVALUATE(); end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(50 * 49 / 2 * 10 + 1));
}

TEST_F(Futures, ResultsThatAreObjectsSurviveCollectionsWhileTheyComeIn) {
    // Several finished runs answer arrays; they come in together while collections run.
    setHeapStress(true);
    // c is started last but evaluated first, so a and b may be finished by then and come in with
    // it. The array [1, 2, 3] adds one more allocation under heap stress while results are already
    // held.
    ModuleRecord* module =
        loadModule("module is M end;\nprogram PAIR(n) do result := [n, [n + 1, n + 2]]; end;\n"
                   "program M() use a; b; c; x; do a := PAIR(10); b := PAIR(20); c := PAIR(30); "
                   "x := c.EVALUATE(); result := [a.EVALUATE(), b.EVALUATE(), x, [1, 2, 3]]; end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    ASSERT_EQ(value.tag, kTagObject);
    // These are plain pointers into the heap, so everything is read through them before the
    // collection at the end of the test.
    Value* rows = slotsOf(headerOf(value));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(rows[i].tag, kTagObject) << i;
        Value* pair = slotsOf(headerOf(rows[i]));
        // For i = 1 the row is PAIR(20), that is [20, [21, 22]].
        int32_t n = 10 * (i + 1);
        EXPECT_EQ(pair[0], makeInteger(n));
        ASSERT_EQ(pair[1].tag, kTagObject);
        EXPECT_EQ(slotsOf(headerOf(pair[1]))[1], makeInteger(n + 2));
    }
    // Nothing is checked afterwards: the collection only has to get through the heaps with the
    // results brought in.
    fqCollectMachineHeaps(machine);
}

TEST_F(Futures, AFutureWhoseRunTakesTheWriterLockCompletesWhileItsCreatorWaits) {
    // WRITE makes the worker ask for the writer side while the creator waits in EVALUATE. The
    // creator entered with the reader hold from loadModule; if it kept that hold while waiting,
    // the two would block each other for ever.
    ModuleRecord* module = loadModule("module is M end;\nprogram LOADER(n) do result := n.WRITE() + 1; end;\n"
                                      "program M() use f; do f := LOADER(41); result := f.EVALUATE(); end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(42));
}

TEST_F(Futures, AMachineHoldingTheWriterLockIsRefusedInsteadOfWaitingForEver) {
    ModuleRecord* module = loadModule(std::string("module is M end;\n") + kSumProgram +
                                      "program M() use f; do f := SUM(3, 0); result := f.EVALUATE(); end;");
    // The worker cannot run SUM while this machine has the writer side, so waiting for the future
    // could never end. EVALUATE has to raise instead.
    fqLockKernelWriter(machine);
    fqUnlockChunk(machine); // the writer's chunk lock would keep the worker's heap from it
    Value value{};
    EXPECT_EQ(runRaised(module, "M", value), kRuntimeFailure);
    // The chunk lock belongs to the writer hold, so it is taken again before that hold is given
    // back, in the same order as in the fixture's unlockWriter.
    fqLockChunk(machine);
    fqUnlockKernelWriter(machine);
}

TEST_F(Futures, FuturesAWorkerNeverResolvedAreFreedWithTheRun) {
    // FORGET runs on a worker and ends without evaluating the run it started, so SUM(2000, 0) may
    // still be going when FORGET answers 1.
    ModuleRecord* module = loadModule(std::string("module is M end;\n") + kSumProgram +
                                      "program FORGET() use f; do f := SUM(2000, 0); result := 1; end;\n"
                                      "program M() use f; do f := FORGET(); result := f.EVALUATE(); end;");
    Value value{};
    ASSERT_EQ(runRaised(module, "M", value), kNoRaise);
    EXPECT_EQ(value, makeInteger(1));
    ProgramRecord* forget = fqGetProgram("FORGET", module, 0);
    // The pool outlives the run, so its list of futures can be read here. An empty list means that
    // the forgotten f went when FORGET's run ended.
    ASSERT_NE(forget->pool, nullptr);
    EXPECT_EQ(forget->pool->futures, nullptr);
}

} // namespace
