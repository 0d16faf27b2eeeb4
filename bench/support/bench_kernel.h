// A small kernel for benchmarks over assembled byte code: one memory block, the kernel
// record, a KERNEL module with the basic classes bound and INTEGER's "binary +",
// "binary -" and "binary <" answered by natives, and a main machine.
#pragma once

#include <cstring>
#include <vector>

#include "interpreter/code_builder.h"
#include "model/kernel_record_internal.h"
#include "programs/machines_internal.h"
#include "qel/errors.h"
#include "qel/names.h"
#include "qel/records.h"

namespace qel::bench {

inline void answer(Machine* machine, Value value) {
    machine->frame->slots[kSlotResult] = value;
    machine->accumulator = value;
}
inline int32_t selfOf(Machine* m) {
    return integerOf(m->frame->slots[kSlotSelf]);
}
inline int32_t argumentOf(Machine* m) {
    return integerOf(m->frame->slots[kSlotFirstArgument]);
}

inline void poke(Machine*) {}
inline void plus(Machine* m) {
    answer(m, makeInteger(static_cast<int32_t>(uint32_t(selfOf(m)) + uint32_t(argumentOf(m)))));
}
inline void minus(Machine* m) {
    answer(m, makeInteger(static_cast<int32_t>(uint32_t(selfOf(m)) - uint32_t(argumentOf(m)))));
}
inline void less(Machine* m) {
    answer(m, makeBoolean(selfOf(m) < argumentOf(m)));
}

inline constexpr NativeFunction integerExternals[] = {poke, plus, minus, less, nullptr};
inline void integerMain(uint16_t selector, Machine* machine) {
    fqDispatch(integerExternals, 4, selector, machine);
}

// The message of that name, made on first use.
inline MessageRecord* message(const char* name) {
    MessageRecord* found = fqGetMessage(name, nullptr);
    return found ? found : fqCreateMessage(fqCreateName(name), nullptr);
}

// The builder's code as a code block in kernel memory.
inline CodeBlock* block(CodeBuilder& builder) {
    std::vector<uint8_t> bytes = builder.finish();
    void* chunk = fqCreateChunk(bytes.size());
    std::memcpy(chunk, bytes.data(), bytes.size());
    return static_cast<CodeBlock*>(chunk);
}

// Makes the kernel (memory of memoryBytes, machines with stackBytes of stack) and answers
// the main machine.
inline Machine* makeBenchKernel(uint32_t memoryBytes, uint32_t stackBytes) {
    fqCreateBlock(memoryBytes);
    fqInitializeKernel(1 << 20, 1 << 20, stackBytes);
    Machine* machine = createMachineRecord(stackBytes);
    gqKernel->mainMachine = machine;
    ModuleRecord* kernel = fqCreateModule("KERNEL");
    for (const char* name : gqKernelClassNames)
        fqCreateClass(fqCreateName(name), kernel, 1, -1, -1);
    fqInherit();
    setKernelWriterHolder(machine);
    fqBindKernel(kernel);
    clearKernelWriterHolder();
    kernel->dispatcher = integerMain;
    const char* operators[] = {"binary +", "binary -", "binary <"};
    for (uint16_t i = 0; i < 3; ++i) {
        CodeBuilder native;
        native.prologue(1, 0).paired(OP_NATIVE_LONG, i + 1).op(OP_RETURN);
        fqCreateMethod(gqKernel->basicClasses[kTagInteger], message(operators[i]), -1, -1, block(native));
    }
    fqInheritAll();
    return machine;
}

} // namespace qel::bench
