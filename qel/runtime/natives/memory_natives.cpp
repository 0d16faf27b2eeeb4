// Natives of the MEMORY object.

#include "natives/memory_natives.h"

#include <algorithm>

#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/module.h"
#include "qel/records.h"

namespace qel {
namespace {

// Raises kRuntimeFailure when no frame is current, since the slot is reached through the frame.
// The reference lets callers store the answer as well as read arguments.
Value& slot(Machine* machine, int k) {
    if (machine->frame == nullptr) fqJump(machine, kRuntimeFailure);
    return *callSlot(machine->frame, k);
}

// Answers a size as INTEGER; sizes past the INTEGER range answer its largest value.
void answerSize(Machine* machine, uint64_t bytes) {
    // The clamp runs on 64 bits before the narrowing cast, so 3000000000 bytes answer 2147483647
    // instead of a negative number.
    Value answer = makeInteger(static_cast<int32_t>(std::min<uint64_t>(bytes, INT32_MAX)));
    slot(machine, kSlotResult) = answer;
    machine->accumulator = answer;
}

// The first argument, which must carry tag.
Value argument(Machine* machine, int32_t tag) {
    if (integerOf(slot(machine, kSlotCount)) < 1) fqJump(machine, kRuntimeFailure);
    Value value = slot(machine, kSlotFirstArgument);
    if (value.tag != tag) fqJump(machine, kRuntimeFailure);
    return value;
}

// Requires low <= high: a negative distance would wrap to a huge unsigned size.
uint64_t bytesBetween(const Value* low, const Value* high) {
    return static_cast<uint64_t>(high - low) * sizeof(Value);
}

} // namespace

void MemoryCollectGarbage(Machine* machine) {
    fqCollectMachineHeaps(machine);
}

// Requests nest in a signed counter: true adds one, false takes one away. From 1, two disables
// give -1, and it then takes two enables to get above 0 again.
void MemoryEnableGarbageCollection(Machine* machine) {
    bool enable = argument(machine, kTagBoolean).payload != 0;
    // Checked before the step, because 127 + 1 cast to int8_t would wrap to -128 and turn enabled
    // into disabled.
    if (enable ? machine->collectCount == INT8_MAX : machine->collectCount == INT8_MIN)
        fqJump(machine, kRuntimeFailure);
    machine->collectCount = static_cast<int8_t>(machine->collectCount + (enable ? 1 : -1));
}

void MemoryIsGarbageCollectionEnabled(Machine* machine) {
    Value answer = makeBoolean(machine->collectCount > 0);
    slot(machine, kSlotResult) = answer;
    machine->accumulator = answer;
}

void MemoryGrow(Machine* machine) {
    int32_t bytes = integerOf(argument(machine, kTagInteger));
    // Must precede the unsigned cast, which would turn -1 into a request for 4294967295 bytes.
    if (bytes < 0) fqJump(machine, kRuntimeFailure);
    fqFindMachineHeap(machine, static_cast<uint32_t>(bytes), 0);
}

void MemoryGetSize(Machine* machine) {
    answerSize(machine, gqBlockMark);
}
void MemoryGetChunkCurrentSize(Machine* machine) {
    answerSize(machine, gqChunkMark);
}
void MemoryGetChunkPeakSize(Machine* machine) {
    // Taking the larger keeps the peak from being answered below the current size when the
    // recorded limit lags behind the mark.
    answerSize(machine, std::max(gqChunkLimit, gqChunkMark));
}
void MemoryGetDataCurrentSize(Machine* machine) {
    answerSize(machine, gqDataMark);
}
void MemoryGetDataPeakSize(Machine* machine) {
    answerSize(machine, std::max(gqDataLimit, gqDataMark));
}
void MemoryGetHeapCurrentSize(Machine* machine) {
    answerSize(machine, machine->heapUsed);
}
void MemoryGetHeapPeakSize(Machine* machine) {
    answerSize(machine, std::max(machine->heapPeak, machine->heapUsed));
}
void MemoryGetKernelCurrentSize(Machine* machine) {
    answerSize(machine, gqKernel != nullptr ? gqKernel->kernelHeapUsed : 0);
}
void MemoryGetKernelPeakSize(Machine* machine) {
    answerSize(machine,
               gqKernel != nullptr ? std::max(gqKernel->kernelHeapPeak, gqKernel->kernelHeapUsed) : 0);
}
void MemoryGetStackCurrentSize(Machine* machine) {
    // The stack grows downwards, so its used part runs from stack up to stackTop.
    answerSize(machine, bytesBetween(machine->stack, machine->stackTop));
}
void MemoryGetStackPeakSize(Machine* machine) {
    answerSize(machine, std::max(bytesBetween(machine->stackLowest, machine->stackTop),
                                 bytesBetween(machine->stack, machine->stackTop)));
}

} // namespace qel
