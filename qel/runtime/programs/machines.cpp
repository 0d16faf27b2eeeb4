// Machine records: layout of record and stack, and the collection-enable count.

#include <cstring>
#include <limits>

#include "programs/machines_internal.h"
#include "qel/errors.h"
#include "qel/memory.h"

namespace qel {

void formatMachine(Machine* machine, uint64_t blockBytes) {
    std::memset(machine, 0, sizeof(Machine));
    // The stack grows down from the end of the block, so an empty stack has stack equal to
    // stackTop, and stackLimit is the first slot after the record.
    auto* end = reinterpret_cast<Value*>(reinterpret_cast<char*>(machine) + blockBytes);
    machine->stack = end;
    machine->stackLowest = end;
    machine->stackTop = end;
    machine->stackLimit = reinterpret_cast<Value*>(machine + 1);
    // 1 is the resting count: raiseCollectCount refuses to go above it, so every raise needs an
    // earlier lower.
    machine->collectCount = 1;
}

Machine* createMachineRecord(uint64_t stackBytes) {
    uint64_t slots = stackBytes / sizeof(Value);
    uint64_t blockBytes = sizeof(Machine) + slots * sizeof(Value);
    auto* machine = static_cast<Machine*>(fqCreateChunk(blockBytes));
    // formatMachine clears only the record, so the stack slots are zeroed here.
    std::memset(machine, 0, blockBytes);
    formatMachine(machine, blockBytes);
    return machine;
}

void lowerCollectCount(Machine* machine) {
    // Starting from 1, 129 calls reach -128 and the next one raises.
    if (machine->collectCount == std::numeric_limits<int8_t>::min()) fqJump(machine, kRuntimeFailure);
    machine->collectCount -= 1;
}

void raiseCollectCount(Machine* machine) {
    if (machine->collectCount >= 1) fqJump(machine, kRuntimeFailure);
    machine->collectCount += 1;
}

} // namespace qel
