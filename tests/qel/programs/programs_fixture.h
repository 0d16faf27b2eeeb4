// A kernel that compiles qel source and runs its programs on worker pools: the compile
// fixture's kernel with the FUTURE and MACHINE natives bound to the basic classes, and a
// test native that takes and releases the kernel writer lock. The fixture's machine runs
// the main program with a reader hold, as the main machine does; the pools stop at the end.
#pragma once

#include <string>

#include "../codegen/compile_fixture.h"
#include "programs/programs.h"
#include "qel/futures.h"
#include "qel/kernel.h"

void FutureEvaluate(qel::Machine* machine);
void FutureReady(qel::Machine* machine);
void MachineGetHeapSize(qel::Machine* machine);
void MachineGetStackSize(qel::Machine* machine);
void MachineGetPoolSize(qel::Machine* machine);
void MachineSetHeapSize(qel::Machine* machine);
void MachineSetStackSize(qel::Machine* machine);
void MachineSetPoolSize(qel::Machine* machine);
void MachineTestHeapSize(qel::Machine* machine);
void MachineTestStackSize(qel::Machine* machine);
void MachineTestPoolSize(qel::Machine* machine);
void MachineToString(qel::Machine* machine);

namespace qel::testing {

namespace program_natives {

// INTEGER.WRITE(): takes the kernel writer lock and gives it back, as a loader does.
inline void writeUnderLock(Machine* machine) {
    fqLockKernelWriter(machine);
    fqUnlockKernelWriter(machine);
    machine->frame->slots[kSlotResult] = machine->frame->slots[kSlotSelf];
    machine->accumulator = machine->frame->slots[kSlotSelf];
}

// INTEGER.FAIL(): raises the receiver as an error code.
inline void failWith(Machine* machine) {
    fqJump(machine, integerOf(machine->frame->slots[kSlotSelf]));
}

// INTEGER.LOCK() and INTEGER.UNLOCK(): hold the writer side across qel code, giving up the
// chunk lock that comes with it (as KERNEL.Lock does).
inline void lockWriter(Machine* machine) {
    fqLockKernelWriter(machine);
    fqUnlockChunk(machine);
    machine->frame->slots[kSlotResult] = gqVoid;
    machine->accumulator = gqVoid;
}
inline void unlockWriter(Machine* machine) {
    fqLockChunk(machine);
    fqUnlockKernelWriter(machine);
    machine->frame->slots[kSlotResult] = gqVoid;
    machine->accumulator = gqVoid;
}

// EVALUATE of a value that is no future (a future that some resolution already replaced):
// the value itself, as KERNEL's ANY.Evaluate answers it (this kernel has no ANY).
inline void identity(Machine* machine) {
    machine->frame->slots[kSlotResult] = machine->frame->slots[kSlotSelf];
    machine->accumulator = machine->frame->slots[kSlotSelf];
}

struct Binding {
    int basicClass;
    const char* message;
    int parameters;
    NativeFunction native;
};

inline const Binding bindings[] = {
    {kTagFuture, "EVALUATE", 0, FutureEvaluate},
    {kTagFuture, "READY", 0, FutureReady},
    {kTagMachine, "GETHEAPSIZE", 0, MachineGetHeapSize},
    {kTagMachine, "GETSTACKSIZE", 0, MachineGetStackSize},
    {kTagMachine, "GETPOOLSIZE", 0, MachineGetPoolSize},
    {kTagMachine, "SETHEAPSIZE", 1, MachineSetHeapSize},
    {kTagMachine, "SETSTACKSIZE", 1, MachineSetStackSize},
    {kTagMachine, "SETPOOLSIZE", 1, MachineSetPoolSize},
    {kTagMachine, "TESTHEAPSIZE", 0, MachineTestHeapSize},
    {kTagMachine, "TESTSTACKSIZE", 0, MachineTestStackSize},
    {kTagMachine, "TESTPOOLSIZE", 0, MachineTestPoolSize},
    {kTagMachine, "TOSTRING", 0, MachineToString},
    {kTagInteger, "WRITE", 0, writeUnderLock},
    {kTagInteger, "FAIL", 0, failWith},
    {kTagInteger, "LOCK", 0, lockWriter},
    {kTagInteger, "EVALUATE", 0, identity},
    {kTagNone, "EVALUATE", 0, identity},
    {kTagBoolean, "EVALUATE", 0, identity},
    {kClassArray, "EVALUATE", 0, identity},
    {kTagInteger, "UNLOCK", 0, unlockWriter},
};
constexpr int kBindingCount = sizeof(bindings) / sizeof(bindings[0]);
constexpr int kFirstSelector = integer_natives::kCount + 1;

inline void dispatcher(uint16_t selector, Machine* machine) {
    if (selector >= kFirstSelector && selector < kFirstSelector + kBindingCount) {
        bindings[selector - kFirstSelector].native(machine);
        return;
    }
    integer_natives::dispatcher(selector, machine);
}

} // namespace program_natives

class ProgramsFixture : public CompileFixture {
  protected:
    void SetUp() override {
        CompileFixture::SetUp();
        kernelModule->dispatcher = program_natives::dispatcher;
        for (int i = 0; i < program_natives::kBindingCount; ++i) {
            const auto& binding = program_natives::bindings[i];
            CodeBuilder builder;
            builder.prologue(binding.parameters, 0)
                .paired(OP_NATIVE_LONG, static_cast<uint16_t>(program_natives::kFirstSelector + i))
                .op(OP_RETURN);
            std::vector<uint8_t> bytes = builder.finish();
            void* code = fqCreateChunk(bytes.size());
            std::memcpy(code, bytes.data(), bytes.size());
            fqCreateMethod(basic(binding.basicClass), message(binding.message), -1, -1,
                           static_cast<CodeBlock*>(code));
        }
        fqInheritAll();
    }

    void TearDown() override {
        // Leaving workers take reader holds, so the pools stop before the writer role returns.
        stopWorkerPools(running ? machine : nullptr);
        if (running) stopRunning();
        CompileFixture::TearDown();
    }

    // Loads source as module M and leaves the writer side, so that programs can run.
    ModuleRecord* loadModule(const std::string& source) {
        LoadOutcome outcome = load(source);
        EXPECT_EQ(outcome.raised, kNoRaise);
        EXPECT_EQ(outcome.errors, std::vector<std::string>{});
        if (!running) {
            clearKernelWriterHolder();
            fqLockKernelReader(machine);
            running = true;
        }
        return outcome.raised == kNoRaise ? outcome.module : nullptr;
    }

    // Runs program name of module on the fixture's machine; answers the code it raised.
    int32_t runRaised(ModuleRecord* module, const char* name, Value& value,
                      const std::vector<Value>& arguments = {}) {
        return raised([&] { value = runProgram(module, name, arguments); });
    }

    // Gives the reader hold back (and the writer role the compile fixture expects).
    void stopRunning() {
        fqUnlockKernelReader(machine);
        setKernelWriterHolder(machine);
        running = false;
    }

    bool running = false;
};

} // namespace qel::testing
