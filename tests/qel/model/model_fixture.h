// A small kernel for object-model tests: one memory block, the kernel record, a KERNEL
// module with the 20 basic classes bound, and one machine that is the main machine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory/heaps_internal.h"
#include "model/kernel_record_internal.h"
#include "model/model_reports.h"
#include "programs/machines_internal.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/names.h"
#include "qel/objects.h"
#include "qel/records.h"
#include "qel/reports.h"

namespace qel::testing {

constexpr int32_t kNoRaise = -1;

class ModelFixture : public ::testing::Test {
  public:
    static constexpr uint32_t kHeapSize = 16 * 1024;
    static constexpr uint32_t kStackBytes = 64 * 1024;

    void SetUp() override {
        stressBefore = heapStress();
        ASSERT_EQ(fqCreateBlock(8u << 20), 0);
        fqInitializeKernel(64 * 1024, kHeapSize, kStackBytes);
        machine = createMachineRecord(kStackBytes);
        gqKernel->mainMachine = machine;
        fqResetReportedErrors();
        setModelReportObserver(&ModelFixture::observe, this);
        kernelModule = fqCreateModule("KERNEL");
        for (const char* name : gqKernelClassNames)
            fqCreateClass(fqCreateName(name), kernelModule, 1, -1, -1);
        fqInherit();
        setKernelWriterHolder(machine);
        fqBindKernel(kernelModule);
        clearKernelWriterHolder();
    }

    void TearDown() override {
        setModelReportObserver(nullptr, nullptr);
        setHeapStress(stressBefore);
        fqTerminateKernel();
        fqDeleteBlocks();
    }

    static void observe(ReportKind kind, const char* text, void* argument) {
        auto* self = static_cast<ModelFixture*>(argument);
        (kind == ReportKind::error ? self->errors : self->warnings).push_back(text);
    }

    // Runs body under a handler; answers the code raised, or kNoRaise.
    int32_t raised(const std::function<void()>& body) {
        int32_t code = kNoRaise;
        fqProtect(machine, body, [&](int32_t raisedCode) { code = raisedCode; });
        return code;
    }

    ClassRecord* basic(int number) { return gqKernel->basicClasses[number]; }
    MessageRecord* message(const char* name) {
        MessageRecord* found = fqGetMessage(name, nullptr);
        return found != nullptr ? found : fqCreateMessage(fqCreateName(name), nullptr);
    }
    ClassRecord* makeClass(const char* name, ModuleRecord* module = nullptr, int8_t level = 1) {
        return fqCreateClass(fqCreateName(name), module, level, -1, -1);
    }

    void push(Value value) {
        fqOverflow(machine, -1);
        *--machine->stack = value;
    }
    Value pop() { return *machine->stack++; }
    Value& top(int depth = 0) { return machine->stack[depth]; }

    // A new default instance of a class, left in the accumulator.
    Value instance(ClassRecord* owner) {
        fqCreateRecord(machine, owner);
        return machine->accumulator;
    }
    // Reads field name of the object on the stack top.
    Value get(const char* name) {
        fqGet(machine, message(name));
        return machine->accumulator;
    }
    // Writes field name of the object on the stack top.
    void put(const char* name, Value value) {
        Value object = pop();
        push(value);
        push(object);
        fqPut(machine, message(name));
        pop();
        pop();
        push(object);
    }

    bool stressBefore = false;
    Machine* machine = nullptr;
    ModuleRecord* kernelModule = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

} // namespace qel::testing
