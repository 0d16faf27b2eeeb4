// A short tour of the qel kernel core, run by `make run` until the player exists:
// kernel memory, a machine, a module stub dispatching a native, a raise that unwinds to
// a handler, and a kernel collection.

#include <cstdio>

#include "programs/machines_internal.h"
#include "qel/qel.h"

using namespace qel;

namespace {

ModuleRecord* gqModule = nullptr;

void qelPoke(Machine* machine) {
    gqModule = machine->frame->module;
}

// Answers the sum of its INTEGER arguments.
void cDemoSum(Machine* machine) {
    Value* slots = machine->frame->slots;
    int32_t count = integerOf(slots[kSlotCount]);
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += integerOf(slots[kSlotFirstArgument + i]);
    slots[kSlotResult] = makeInteger(static_cast<int32_t>(sum));
    machine->accumulator = slots[kSlotResult];
}

// Raises a code of its own to show the unwinding.
void cDemoFail(Machine* machine) {
    fqJump(machine, 0x20000042);
}

const NativeFunction externals[] = {qelPoke, cDemoSum, cDemoFail, nullptr};

void DEMOMain(uint16_t selector, Machine* machine) {
    fqDispatch(externals, 3, selector, machine);
}

} // namespace

int main() {
    std::printf("Ostrel: the player is not built yet; this is a demonstration of the qel kernel core.\n\n");
    if (fqCreateBlock(1 << 20) != 0) return 1;
    std::printf("kernel memory: one block, %llu bytes obtained\n",
                static_cast<unsigned long long>(gqBlockMark));

    Machine* machine = createMachineRecord(4096);

    ModuleRecord module{};
    module.name = fqCreateName("DEMO");
    module.dispatcher = DEMOMain;

    CallFrame outer{machine->stack, nullptr, &module};
    machine->frame = &outer;
    fqProtect(
        machine,
        [&] {
            DEMOMain(0, machine);
            std::printf("module bound: %s\n", gqModule->name);
            // Push the arguments last first, the count, self and the result slot.
            fqOverflow(machine, -6);
            *--machine->stack = makeInteger(30);
            *--machine->stack = makeInteger(12);
            *--machine->stack = makeInteger(2);
            *--machine->stack = gqVoid;
            *--machine->stack = gqVoid;
            CallFrame call{machine->stack, machine->frame, &module};
            machine->frame = &call;
            fqCallNative(machine, &module, 1);
            machine->frame = call.previous;
            machine->stack += 4;
            std::printf("native Sum(12, 30) answered %d\n", integerOf(machine->accumulator));
            fqCallNative(machine, &module, 2);
        },
        [&](int32_t code) { std::printf("native Fail raised 0x%X; the handler caught it\n", code); });

    std::printf("chunks in use before collection: %llu bytes\n",
                static_cast<unsigned long long>(gqChunkMark));
    fqCollectBlocks();
    std::printf("chunks in use after collection (nothing is rooted yet): %llu bytes\n",
                static_cast<unsigned long long>(gqChunkMark));
    fqDeleteBlocks();
    return 0;
}
