// Small qel programs compiled, linked and run through the interpreter.

#include "compile_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class Run : public CompileFixture {
  protected:
    // Loads the units as module M (main program M) and answers M's result.
    Value result(const std::string& units) {
        LoadOutcome outcome = load("module is M end;\n" + units);
        EXPECT_EQ(outcome.raised, kNoRaise) << units;
        EXPECT_EQ(outcome.errors, std::vector<std::string>{}) << units;
        if (outcome.raised != kNoRaise) return gqVoid;
        Value value = gqVoid;
        int32_t code = raised([&] { value = runProgram(outcome.module, "M"); });
        EXPECT_EQ(code, kNoRaise) << units;
        fqDeleteModuleRecords(outcome.module);
        return value;
    }
    // Removes a run's module from the dictionaries so the next one can declare the same names.
    static void fqDeleteModuleRecords(ModuleRecord* module) {
        for (ClassRecord* c = fqGetNextClass(nullptr); c != nullptr;) {
            ClassRecord* next = fqGetNextClass(c);
            if (c->module == module) fqDeleteClass(c);
            c = next;
        }
        for (ObjectRecord* o = fqGetNextObject(nullptr); o != nullptr;) {
            ObjectRecord* next = fqGetNextObject(o);
            if (o->module == module) fqDeleteObject(o);
            o = next;
        }
        for (ProgramRecord* p = fqGetNextProgram(nullptr); p != nullptr;) {
            ProgramRecord* next = fqGetNextProgram(p);
            if (p->module == module) fqDeleteProgram(p);
            p = next;
        }
    }
};

TEST_F(Run, ProgramsComputeTheirValues) {
    struct Row {
        std::string units;
        int32_t expected;
    };
    const Row rows[] = {
        // recursion through a method
        {"class cMath has FACT(n) do if n < 2 then result := 1; else result := n * self.FACT(n - 1); end; "
         "end; end;\nobject math is cMath end;\nprogram M() do result := math.FACT(6); end;",
         720},
        // inheritance, dynamic dispatch and an inherited call
        {"class cA has NAME() do result := 1; end; VALUE() do result := self.NAME() + 10; end; end;\n"
         "class cB is cA; has NAME() do result := 2; end; end;\n"
         "class cC is cB; has NAME() do result := self.cB:NAME() + 100; end; end;\n"
         "object b is cB end; object c is cC end;\nprogram M() do result := b.VALUE() * 1000 + c.VALUE(); "
         "end;",
         12112},
        // operators as methods of a class of the module
        {"class cV has X; binary +(other) do result := new cV; result.X := self.X + other.X; end; "
         "unary -() do result := 0 - self.X; end; end;\n"
         "object v is cV with X: 3; end; object w is cV with X: 4; end;\n"
         "program M() do result := (v + w).X * 10 + -w; end;",
         66},
        // loops, test first and test last
        {"program M() use i; s; do s := 0; from i := 1; while i < 11 loop s := s + i; step i := i + 1; end; "
         "from i := 0; loop s := s + 100; i := i + 1; until i = 3; result := s; end;",
         355},
        {"program M() use i; do from i := 5; until i < 10 loop i := i + 100; end; result := i; end;", 5},
        // do, undo and redo: the do part runs again until the check passes
        {"class cBox has N; end;\nobject box is cBox with N: 0; end;\n"
         "program M() do box.N := box.N + 1; check box.N = 3; result := box.N; undo redo; end;",
         3},
        // forwarding the extra arguments, argument @ and #argument
        {"class cT has SUM(...) use i; s; do s := 0; from i := 1; while i < #argument + 1 loop "
         "s := s + (argument @ i); step i := i + 1; end; result := s; end;\n"
         "FWD(a, ...) do result := self.SUM(a * 10, ...); end; end;\nobject t is cT end;\n"
         "program M() do result := t.FWD(1, 2, 3) + t.SUM(); end;",
         15},
        // globals, arrays and conditions with else if
        {"object seven is 7;\nobject list is [1, seven, 3];\n"
         "program M() do if seven = 6 then result := 1; else if seven = 7 then "
         "result := 2; else result := 3; end; end;",
         2},
    };
    for (const Row& row : rows) {
        Value value = result(row.units);
        EXPECT_EQ(value.tag, kTagInteger) << row.units;
        EXPECT_EQ(integerOf(value), row.expected) << row.units;
    }
}

TEST_F(Run, AFailedCheckWithoutUndoReachesTheCaller) {
    LoadOutcome outcome = load("module is M end;\nprogram M(n) do check n < 3; result := n; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    Value value = gqVoid;
    EXPECT_EQ(raised([&] { value = runProgram(outcome.module, "M", {makeInteger(2)}); }), kNoRaise);
    EXPECT_EQ(integerOf(value), 2);
    EXPECT_EQ(raised([&] { runProgram(outcome.module, "M", {makeInteger(5)}); }), kRuntimeFailure);
}

TEST_F(Run, AnUndoPartRaisesTheErrorAgain) {
    LoadOutcome outcome =
        load("module is M end;\nclass cLog has N; end;\nobject log is cLog with N: 0; end;\n"
             "program M() do check false; undo log.N := 41; end;");
    ASSERT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(raised([&] { runProgram(outcome.module, "M"); }), kRuntimeFailure);
    // The record's only field, N, was set by the undo part before the raise went on.
    Value object = objectValue(outcome.module, "log");
    ASSERT_EQ(object.tag, kTagObject);
    EXPECT_EQ(slotsOf(headerOf(object))[0], makeInteger(41));
}

} // namespace
