// Shared variables: one owner at a time, values handed over as private-heap copies.
//
// While a machine owns a variable, the value's objects live in that machine's heap and
// the variable is one of its collector roots (Machine::variables); while nobody owns it,
// the value lives in the variable's private heap. Taking ownership brings the value in
// before the variable joins the owner's roots, so a collection during that copy never
// walks (and marks) the private heap's objects.

#include <cstring>

#include "memory/heaps_internal.h"
#include "programs/shared_variables.h"
#include "programs/threads.h"
#include "qel/errors.h"
#include "qel/objects.h"

using namespace qel;

namespace {

void unlinkOwned(Machine* machine, VariableRecord* variable) {
    for (VariableRecord** link = &machine->variables; *link != nullptr; link = &(*link)->nextOwned)
        if (*link == variable) {
            *link = variable->nextOwned;
            break;
        }
    variable->nextOwned = nullptr;
}

// Locks the variable's mutex once nobody else owns it, waiting without the machine's
// reader hold; answers with the mutex held.
void lockWhenFree(Machine* machine, VariableRecord* variable) {
    for (;;) {
        fqLockMutex(&variable->mutex);
        if (variable->owner == nullptr || variable->owner == machine) return;
        fqUnlockMutex(&variable->mutex);
        KernelHoldRelease release(machine);
        MutexHold hold(&variable->mutex);
        while (variable->owner != nullptr)
            fqWaitCondition(&variable->condition, &variable->mutex);
    }
}

// Takes ownership (bringing the value in when fetching, dropping it when storing) and
// leaves the variable's value in place; the mutex is released on every path.
void takeOwnership(Machine* machine, VariableRecord* variable, bool fetching) {
    if (variable == nullptr) fqJump(machine, kRuntimeFailure);
    lockWhenFree(machine, variable);
    fqProtect(
        machine,
        [&] {
            if (variable->owner == machine) return;
            if (fetching) {
                Value value = variable->value;
                HeapSegment* heap = variable->privateHeap;
                fqPutHeap(machine, &value, &heap);
                variable->value = value;
                variable->privateHeap = heap;
            } else if (variable->privateHeap != nullptr) {
                fqDeleteMachineHeap(machine, variable->privateHeap);
                variable->privateHeap = nullptr;
            }
            variable->owner = machine;
            variable->nextOwned = machine->variables;
            machine->variables = variable;
        },
        [&](int32_t code) {
            fqUnlockMutex(&variable->mutex);
            fqJump(machine, code);
        });
    if (fetching)
        machine->accumulator = variable->value;
    else
        variable->value = machine->accumulator;
    fqUnlockMutex(&variable->mutex);
}

// Gives an owned variable up: its value (already free of futures) is copied out into a
// new private heap and one waiter wakes.
void handBack(Machine* machine, VariableRecord* variable) {
    MutexHold hold(&variable->mutex);
    Value value = variable->value;
    HeapSegment* heap = nullptr;
    fqGetHeap(machine, &value, &heap);
    variable->value = value;
    variable->privateHeap = heap;
    variable->owner = nullptr;
    unlinkOwned(machine, variable);
    fqSignalCondition(&variable->condition);
}

bool ownedBy(Machine* machine, VariableRecord* variable) {
    MutexHold hold(&variable->mutex);
    return variable->owner == machine;
}

} // namespace

namespace qel {

void releaseOwnedVariables(Machine* machine) {
    while (VariableRecord* variable = machine->variables) {
        machine->accumulator = variable->value;
        fqProtect(
            machine, [&] { fqEvaluateMachineHeap(machine, 0); },
            [&](int32_t) { machine->accumulator = gqVoid; });
        variable->value = machine->accumulator;
        machine->accumulator = gqVoid;
        handBack(machine, variable);
    }
}

} // namespace qel

extern "C" {

void fqFetchVariable(Machine* machine, VariableRecord* variable) {
    takeOwnership(machine, variable, true);
}

void fqStoreVariable(Machine* machine, VariableRecord* variable) {
    takeOwnership(machine, variable, false);
}

void fqShareVariable(Machine* machine, VariableRecord* variable) {
    if (variable == nullptr) fqJump(machine, kRuntimeFailure);
    if (!ownedBy(machine, variable)) return;
    // Futures are resolved before the mutex is taken: waiting for them must not keep
    // other machines from even looking at the variable.
    machine->accumulator = variable->value;
    fqEvaluateMachineHeap(machine, 0);
    variable->value = machine->accumulator;
    machine->accumulator = gqVoid;
    handBack(machine, variable);
}

} // extern "C"
