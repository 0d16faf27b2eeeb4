// Natives of MACHINE: a program's heap, stack and pool sizes and what is left of them.
// Self (call slot 1) is the program; answers go to slot 0 and the accumulator.

#include <algorithm>
#include <cstring>

#include "programs/programs.h"
#include "programs/threads.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/objects.h"

using namespace qel;

namespace {

// The payload is an offset into kernel space, not a pointer, so zero has to be refused before
// kernelPointer turns it into an address.
ProgramRecord* selfProgram(Machine* machine) {
    Value self = machine->frame->slots[kSlotSelf];
    if (self.tag != kTagMachine || self.payload == 0) fqJump(machine, kRuntimeFailure);
    return kernelPointer<ProgramRecord>(self.payload);
}

void answer(Machine* machine, Value value) {
    machine->frame->slots[kSlotResult] = value;
    machine->accumulator = value;
}

// Reads one figure of the program under its mutex and answers it as an INTEGER.
template <typename Read> void answerFigure(Machine* machine, Read read) {
    // Self is checked before the mutex is taken, so a wrong self raises with nothing held.
    ProgramRecord* program = selfProgram(machine);
    int64_t figure = 0;
    {
        // The inner block ends the hold before the answer is written; the reader must therefore
        // take all it needs from the program in this one call.
        MutexHold hold(&program->poolMutex);
        figure = read(program);
    }
    answer(machine, makeInteger(static_cast<int32_t>(figure)));
}

void setSize(Machine* machine, ProgramSize which) {
    ProgramRecord* program = selfProgram(machine);
    Value* slots = machine->frame->slots;
    // The count is tested first, so the argument slot is read only when the caller filled it.
    if (integerOf(slots[kSlotCount]) < 1 || slots[kSlotFirstArgument].tag != kTagInteger)
        fqJump(machine, kRuntimeFailure);
    // The poolMutex is not held here, unlike in answerFigure. NONE is answered only once this call
    // has returned.
    changeProgramSize(machine, program, which, integerOf(slots[kSlotFirstArgument]));
    answer(machine, gqVoid);
}

} // namespace

void MachineGetHeapSize(Machine* machine) {
    answerFigure(machine, [](ProgramRecord* p) { return int64_t{p->heapSize}; });
}

void MachineGetStackSize(Machine* machine) {
    answerFigure(machine, [](ProgramRecord* p) { return int64_t{p->stackSize}; });
}

void MachineGetPoolSize(Machine* machine) {
    answerFigure(machine, [](ProgramRecord* p) { return int64_t{p->poolSize}; });
}

void MachineSetHeapSize(Machine* machine) {
    setSize(machine, ProgramSize::heap);
}

void MachineSetStackSize(Machine* machine) {
    setSize(machine, ProgramSize::stack);
}

void MachineSetPoolSize(Machine* machine) {
    setSize(machine, ProgramSize::pool);
}

// Answers what the hungriest machine of the pool leaves. With a heapSize of 1000, one machine at
// peak 300 and one at peak 600 but 650 in use, the answer is 350. Without a pool it is 0, not the
// full size.
void MachineTestHeapSize(Machine* machine) {
    answerFigure(machine, [](ProgramRecord* p) {
        if (p->pool == nullptr) return int64_t{0};
        int64_t largest = 0;
        for (Machine* m = p->pool; m != nullptr; m = m->nextInPool)
            largest = std::max<int64_t>(largest, std::max(m->heapPeak, m->heapUsed));
        return int64_t{p->heapSize} - largest;
    });
}

void MachineTestStackSize(Machine* machine) {
    answerFigure(machine, [](ProgramRecord* p) {
        if (p->pool == nullptr) return int64_t{0};
        int64_t largest = 0;
        for (Machine* m = p->pool; m != nullptr; m = m->nextInPool) {
            // The stack grows down from stackTop, so the lowest point reached marks the deepest
            // use. Differences count Values and are scaled to bytes to match stackSize: 100 Values
            // at the deepest and 40 now count as 100.
            int64_t lowest = (m->stackTop - m->stackLowest) * static_cast<int64_t>(sizeof(Value));
            int64_t now = (m->stackTop - m->stack) * static_cast<int64_t>(sizeof(Value));
            largest = std::max(largest, std::max(lowest, now));
        }
        return int64_t{p->stackSize} - largest;
    });
}

// Idle workers count as room, queued entries as room already taken: a poolSize of 10 with 5
// workers, 2 of them idle, and 1 queued gives 10 + 2 - 5 - 1 = 6.
void MachineTestPoolSize(Machine* machine) {
    answerFigure(machine, [](ProgramRecord* p) {
        return int64_t{p->poolSize} + p->idle - int64_t{p->workers} - p->queued;
    });
}

// A program without a name answers NONE. Otherwise fqCreateString leaves the new STRING in the
// accumulator, and answer copies it to the result slot.
void MachineToString(Machine* machine) {
    ProgramRecord* program = selfProgram(machine);
    if (program->name == nullptr) {
        answer(machine, gqVoid);
        return;
    }
    fqCreateString(machine, static_cast<int32_t>(std::strlen(program->name)), program->name);
    answer(machine, machine->accumulator);
}
