// Where a failing program raised, as the failure listener is told it: programs compiled
// with line marks run until they fail, and the report names the line of the failing send.

#include <string>
#include <vector>

#include "../codegen/compile_fixture.h"
#include "interpreter/failure_sites.h"
#include "qel/reports.h"

using namespace qel;
using namespace qel::testing;

namespace {

// INTEGER's "/" (refusing a zero divisor) and SIGNAL (raising the receiver as a code), as
// natives of the test's KERNEL module, beside the compile fixture's operators.
void divide(Machine* machine) {
    int32_t a = 0, b = 0;
    integer_natives::operands(machine, a, b);
    if (b == 0) fqJump(machine, kRuntimeFailure);
    integer_natives::answer(machine, makeInteger(a / b));
}
void signal(Machine* machine) {
    fqJump(machine, integerOf(machine->frame->slots[kSlotSelf]));
}
constexpr int kDivideSelector = integer_natives::kCount + 1;
constexpr int kSignalSelector = integer_natives::kCount + 2;

void dispatch(uint16_t selector, Machine* machine) {
    if (selector == kDivideSelector) return divide(machine);
    if (selector == kSignalSelector) return signal(machine);
    integer_natives::dispatcher(selector, machine);
}

// What the listener was told, copied out of the call.
struct Told {
    int calls = 0;
    int32_t code = 0;
    std::string codeName;
    std::string file;
    int32_t line = 0;
    std::string message;
    std::string receiverClass;
};
Told told;

void listen(const QelFailure* failure) {
    told.calls += 1;
    told.code = failure->code;
    told.codeName = failure->codeName != nullptr ? failure->codeName : "";
    told.file = failure->file != nullptr ? failure->file : "";
    told.line = failure->line;
    told.message = failure->message != nullptr ? failure->message : "";
    told.receiverClass = failure->receiverClass != nullptr ? failure->receiverClass : "";
}

// Line numbers matter: each program's failing send is on a line of its own.
constexpr const char* kSource = "module is M end;\n"                                          // 1
                                "class cThing has\n"                                          // 2
                                "    Field;\n"                                                // 3
                                "    Deep(n) do result := self.Deep(n + 1) + 1; end;\n"       // 4
                                "    Divide(n) do result := 10 / n; end;\n"                   // 5
                                "    Clean(n) use i; do i := 0;\n"                            // 6
                                "        result := n / i;\n"                                  // 7
                                "    undo i := 1; end;\n"                                     // 8
                                "    Retry(n) do\n"                                           // 9
                                "        result := n.Frob();\n"                               // 10
                                "    undo n := self; redo; end;\n"                            // 11
                                "    Frob() do result := 1; end;\n"                           // 12
                                "end;\n"                                                      // 13
                                "class cOther has Other; end;\n"                              // 14
                                "program STACK() do result := (new cThing).Deep(1); end;\n"   // 15
                                "program NATIVE() use t; do t := new cThing;\n"               // 16
                                "    result := t.Divide(0); end;\n"                           // 17
                                "program METHOD() do\n"                                       // 18
                                "    result := (3).Frob(); end;\n"                            // 19
                                "program NOFIELD() do\n"                                      // 20
                                "    result := (new cOther).Field; end;\n"                    // 21
                                "program PASSED() do result := (new cThing).Clean(5); end;\n" // 22
                                "program LATER() do (new cThing).Retry(3);\n"                 // 23
                                "    result := 4 / 0; end;\n"                                 // 24
                                "program CONDITION() do\n"                                    // 25
                                "    if 3 then result := 1; end; end;\n"                      // 26
                                "program ARGUMENTS() do\n"                                    // 27
                                "    result := (new cThing).Deep(); end;\n"                   // 28
                                "program SIGNALLED() do\n"                                    // 29
                                "    result := (12345).SIGNAL(); end;\n"                      // 30
                                "program PASSES() do result := (new cThing).Retry(3); end;\n" // 31
                                "program M() do end;\n";                                      // 32

class FailureSites : public CompileFixture {
  protected:
    void SetUp() override {
        CompileFixture::SetUp();
        kernelModule->dispatcher = dispatch;
        bind("binary /", 1, kDivideSelector);
        bind("SIGNAL", 0, kSignalSelector);
        fqInheritAll();
        forgetFailureSites();
        fqSetFailureListener(listen);
    }
    void TearDown() override {
        fqSetFailureListener(nullptr);
        forgetFailureSites();
        CompileFixture::TearDown();
    }

    // Gives INTEGER a method for message that runs the native selector.
    void bind(const char* name, int parameters, int selector) {
        CodeBuilder builder;
        builder.prologue(parameters, 0).paired(OP_NATIVE_LONG, static_cast<uint16_t>(selector)).op(OP_RETURN);
        std::vector<uint8_t> bytes = builder.finish();
        void* code = fqCreateChunk(bytes.size());
        std::memcpy(code, bytes.data(), bytes.size());
        fqCreateMethod(basic(kTagInteger), message(name), -1, -1, static_cast<CodeBlock*>(code));
    }

    // Runs program of module as a main program ends: its failure told to the listener.
    int32_t runToEnd(ModuleRecord* module, const char* program) {
        told = Told{};
        int32_t code = kNoRaise;
        fqProtect(
            machine, [&] { runProgram(module, program); },
            [&](int32_t raised) {
                code = raised;
                reportMainFailure(machine, raised);
            });
        return code;
    }
};

TEST_F(FailureSites, TheListenerLearnsTheLineOfTheFailingSendAndWhatWasNotUnderstood) {
    setDebug(true);
    LoadOutcome outcome = load(kSource);
    ASSERT_EQ(outcome.raised, kNoRaise) << (outcome.errors.empty() ? "" : outcome.errors[0]);
    struct Case {
        const char* program;
        int32_t code;
        int32_t line;
        const char* message;
        const char* receiverClass;
    };
    const std::vector<Case> cases = {
        {"STACK", kRuntimeFailure, 4, "", ""},               // the recursive send overflows the stack
        {"NATIVE", kRuntimeFailure, 5, "", ""},              // a native refuses, inside the method
        {"METHOD", kRuntimeFailure, 19, "Frob", "INTEGER"},  // no such method
        {"NOFIELD", kRuntimeFailure, 21, "Field", "cOther"}, // no such field
        {"PASSED", kRuntimeFailure, 7, "", ""},              // an undo part passes the failure on
        {"LATER", kRuntimeFailure, 24, "", ""},              // a failure retried away earlier is forgotten
        {"CONDITION", kRuntimeFailure, 26, "", ""},          // a condition that is no BOOLEAN
        {"ARGUMENTS", kRuntimeFailure, 28, "", ""},          // too few arguments: the send that gave them
        {"SIGNALLED", 12345, 30, "", ""},                    // a code of the program's own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_EQ(runToEnd(outcome.module, c.program), c.code);
        ASSERT_EQ(told.calls, 1);
        EXPECT_EQ(told.code, c.code);
        EXPECT_EQ(told.codeName, c.code == kRuntimeFailure ? "runtime failure" : "");
        EXPECT_EQ(told.file, "test.q");
        EXPECT_EQ(told.line, c.line);
        EXPECT_EQ(told.message, c.message);
        EXPECT_EQ(told.receiverClass, c.receiverClass);
    }
    EXPECT_EQ(runToEnd(outcome.module, "PASSES"), kNoRaise) << "a failure retried away ends nothing";
    EXPECT_EQ(told.calls, 0);
}

TEST_F(FailureSites, RoutinesWithoutLineMarksGiveNoPositionButStillTheLookUp) {
    setDebug(false);
    LoadOutcome outcome = load(kSource);
    ASSERT_EQ(outcome.raised, kNoRaise);
    ASSERT_EQ(runToEnd(outcome.module, "METHOD"), kRuntimeFailure);
    ASSERT_EQ(told.calls, 1);
    EXPECT_EQ(told.file, "");
    EXPECT_EQ(told.line, 0);
    EXPECT_EQ(told.message, "Frob");
    EXPECT_EQ(told.receiverClass, "INTEGER");
}

TEST_F(FailureSites, NothingIsNotedWhileNoListenerIsInstalled) {
    setDebug(true);
    LoadOutcome outcome = load(kSource);
    ASSERT_EQ(outcome.raised, kNoRaise);
    fqSetFailureListener(nullptr);
    ASSERT_EQ(runToEnd(outcome.module, "METHOD"), kRuntimeFailure);
    // Installed only now, the listener hears of the failure but learns nothing of it.
    fqSetFailureListener(listen);
    reportMainFailure(machine, kRuntimeFailure);
    ASSERT_EQ(told.calls, 1);
    EXPECT_EQ(told.line, 0);
    EXPECT_EQ(told.message, "");
}

} // namespace
