// Worker pools: sizes, their tests, refused changes, and workers that cannot start.

#include <unistd.h>

#include "programs/threads.h"
#include "programs_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// loadBodies appends the T programs to this text. ONE is the program whose pool is watched; RESIZE
// changes ONE's pool from another program, and OWN changes the pool it runs in.
constexpr const char* kPrograms = "module is M end;\n"
                                  "program ONE() do result := 1; end;\n"
                                  "program RESIZE() do ONE.SETPOOLSIZE(2); result := 1; end;\n"
                                  "program OWN() do OWN.SETPOOLSIZE(2); result := 1; end;\n"
                                  "program M() do result := 0; end;\n";

// The tests give loadBodies a list of bodies, run them by index and then compare the counters in
// ONE's record. Bodies of one test share that record, so the order of the runs matters: a size or
// worker left by one is there for the next.
class Pools : public ProgramsFixture {
  protected:
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave thread creation failing, so it is
        // switched back before the pools are stopped.
        failThreadCreation(0);
        ProgramsFixture::TearDown();
    }
    // Loads the pool programs with one main program T<n> per body; answers the module.
    void loadBodies(const std::vector<std::string>& bodies) {
        std::string source = kPrograms;
        // The body at index 0, "result := 1;", becomes "program T0() do result := 1; end;". A body
        // must bring its own last semicolon.
        for (size_t i = 0; i < bodies.size(); ++i)
            source += "program T" + std::to_string(i) + "() do " + bodies[i] + " end;\n";
        module = loadModule(source);
        ASSERT_NE(module, nullptr);
        one = fqGetProgram("ONE", module, 0);
    }
    // Runs main program T<index>; answers the code it raised.
    int32_t runBody(int index, Value& value) {
        return runRaised(module, ("T" + std::to_string(index)).c_str(), value);
    }

    // Waits (up to ten seconds) until ONE has count idle workers; false when it never does.
    bool waitUntilIdle(uint32_t count) {
        for (int turn = 0; turn < 10000; ++turn) {
            {
                // The idle count is read under the pool's mutex. The inner block lets go of it
                // before the sleep, so that a worker can take it meanwhile.
                MutexHold hold(&one->poolMutex);
                if (one->idle == count) return true;
            }
            usleep(1000);
        }
        return false;
    }

    // Both are set by loadBodies; one is the record of program ONE.
    ModuleRecord* module = nullptr;
    ProgramRecord* one = nullptr;
};

TEST_F(Pools, AFreshProgramHasItsDefaultsAndOneRunCanStart) {
    loadBodies({"result := [ONE.GETPOOLSIZE(), ONE.GETHEAPSIZE(), ONE.GETSTACKSIZE(), ONE.TESTPOOLSIZE(), "
                "ONE.TESTHEAPSIZE(), ONE.TOSTRING()];"});
    Value value{};
    ASSERT_EQ(runBody(0, value), kNoRaise);
    ASSERT_EQ(value.tag, kTagObject);
    Value* row = slotsOf(headerOf(value));
    EXPECT_EQ(row[0], makeInteger(1));
    EXPECT_EQ(row[1], makeInteger(static_cast<int32_t>(kHeapSize)));
    EXPECT_EQ(row[2], makeInteger(static_cast<int32_t>(kStackBytes)));
    // Pool 1 + idle 0 - workers 0 - queued 0: asking for the sizes starts no worker.
    EXPECT_EQ(row[3], makeInteger(1));
    EXPECT_EQ(row[4], makeInteger(0)) << "no machine yet";
    ASSERT_EQ(row[5].tag, kTagObject);
    EXPECT_STREQ(dataOf(headerOf(row[5])), "ONE");
}

TEST_F(Pools, SettersChangeTheSizesAndRestartThePool) {
    // T0 sets the sizes before it runs ONE, so the worker starts with them. T1 then looks at the
    // pool T0 left, and T2 changes it.
    loadBodies({"ONE.SETHEAPSIZE(8192); ONE.SETSTACKSIZE(16384); ONE.SETPOOLSIZE(3); "
                "result := [ONE.GETHEAPSIZE(), ONE.GETSTACKSIZE(), ONE.GETPOOLSIZE(), (ONE()).EVALUATE(), "
                "ONE.TESTSTACKSIZE() < 16384];",
                "result := ONE.TESTPOOLSIZE();", "ONE.SETPOOLSIZE(2); result := ONE.TESTPOOLSIZE();"});
    Value value{};
    ASSERT_EQ(runBody(0, value), kNoRaise);
    Value* row = slotsOf(headerOf(value));
    EXPECT_EQ(row[0], makeInteger(8192));
    EXPECT_EQ(row[1], makeInteger(16384));
    EXPECT_EQ(row[2], makeInteger(3));
    EXPECT_EQ(row[3], makeInteger(1));
    EXPECT_EQ(row[4], gqTrue) << "the run used some stack";
    // The worker wakes its creator before it goes back to idle: wait until it is idle.
    ASSERT_TRUE(waitUntilIdle(1));
    ASSERT_EQ(runBody(1, value), kNoRaise);
    EXPECT_EQ(value, makeInteger(3)) << "pool 3 + idle 1 - workers 1 - queued 0";
    EXPECT_EQ(one->workers, 1u);
    // A change while the worker idles stops it; nothing is queued, so none starts again.
    ASSERT_EQ(runBody(2, value), kNoRaise);
    EXPECT_EQ(value, makeInteger(2));
    EXPECT_EQ(one->workers, 0u);
    EXPECT_EQ(one->pool, nullptr);
}

TEST_F(Pools, SizesBelowTheSmallestAreRefused) {
    const std::vector<std::string> bodies = {"ONE.SETPOOLSIZE(0);",  "ONE.SETPOOLSIZE(-3);",
                                             "ONE.SETHEAPSIZE(-1);", "ONE.SETHEAPSIZE(16);",
                                             "ONE.SETSTACKSIZE(0);", "ONE.SETSTACKSIZE(64);"};
    loadBodies(bodies);
    for (size_t i = 0; i < bodies.size(); ++i) {
        Value value{};
        EXPECT_EQ(runBody(static_cast<int>(i), value), kRuntimeFailure) << bodies[i];
    }
    // A refused setter must leave the old size in place, so after six refusals the three defaults
    // still stand.
    EXPECT_EQ(one->poolSize, 1u);
    EXPECT_EQ(one->heapSize, kHeapSize);
    EXPECT_EQ(one->stackSize, kStackBytes);
}

TEST_F(Pools, AWorkerMayResizeAnotherPoolButNotItsOwn) {
    // A size change stops the pool's workers, so OWN would be asking to stop the worker it runs
    // on. RESIZE only touches ONE. OWN's failure is raised on its worker and reaches T1 through
    // EVALUATE.
    loadBodies({"result := (RESIZE()).EVALUATE();", "result := (OWN()).EVALUATE();"});
    Value value{};
    ASSERT_EQ(runBody(0, value), kNoRaise);
    EXPECT_EQ(value, makeInteger(1));
    EXPECT_EQ(one->poolSize, 2u);
    EXPECT_EQ(runBody(1, value), kRuntimeFailure);
}

TEST_F(Pools, ARunIsRefusedWhenNoWorkerThreadCanStart) {
    loadBodies({"result := ONE();", "result := (ONE()).EVALUATE();"});
    // Thread creation now fails with this number, which comes out unchanged as the code of the
    // raise.
    failThreadCreation(11);
    Value value{};
    EXPECT_EQ(runBody(0, value), 11);
    // The refused start must leave nothing behind: no worker counted, no run queued and no future
    // on the machine's list. Otherwise the next run of ONE would find a wrong count.
    EXPECT_EQ(one->workers, 0u);
    EXPECT_EQ(one->queued, 0u);
    EXPECT_EQ(machine->futures, nullptr);
    failThreadCreation(0);
    ASSERT_EQ(runBody(1, value), kNoRaise);
    EXPECT_EQ(value, makeInteger(1));
}

TEST_F(Pools, RunsOfAPoolOfOneShareOneWorker) {
    // The default pool size is 1, so the second run either finds the worker idle or waits in the
    // queue for it; a second worker may not start.
    loadBodies({"result := (ONE()).EVALUATE() + (ONE()).EVALUATE();"});
    Value value{};
    ASSERT_EQ(runBody(0, value), kNoRaise);
    EXPECT_EQ(value, makeInteger(2));
    EXPECT_EQ(one->workers, 1u);
}

} // namespace
