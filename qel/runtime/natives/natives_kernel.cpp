// Natives of the KERNEL object: errors and signals, the kernel lock held by qel code,
// and the class of a value.

#include "natives/natives_kernel.h"

#include "memory/chunks_internal.h"
#include "natives/natives_kernel_support.h"
#include "qel/kernel.h"
#include "qel/memory.h"
#include "qel/objects.h"

using namespace qel;
using namespace qel::natives;

namespace {

// Writer holds of machine, read under the lock's mutex (0 when another machine writes).
int32_t writerDepthOf(Machine* machine) {
    pthread_mutex_lock(&gqKernel->lock);
    int32_t depth = gqKernel->writer == machine ? gqKernel->writerDepth : 0;
    pthread_mutex_unlock(&gqKernel->lock);
    return depth;
}

} // namespace

void KernelCancel(Machine* machine) {
    fqJump(machine, kCancel);
}

void KernelSignal(Machine* machine) {
    fqJump(machine, integerOf(argument(machine, 1, kTagInteger)));
}

void KernelGetError(Machine* machine) {
    answerInteger(machine, machine->error);
}

void KernelSetError(Machine* machine) {
    machine->error = integerOf(argument(machine, 1, kTagInteger));
}

void KernelIsLocked(Machine* machine) {
    pthread_mutex_lock(&gqKernel->lock);
    bool locked = gqKernel->writerDepth > 0;
    pthread_mutex_unlock(&gqKernel->lock);
    answerBoolean(machine, locked);
}

// qel code that holds the writer side keeps running byte code, which makes heap segments
// under the chunk mutex; so the outermost hold gives that mutex up again at once.
void KernelLock(Machine* machine) {
    bool outermost = writerDepthOf(machine) == 0;
    fqLockKernelWriter(machine);
    if (outermost && gqChunkMachine == machine) fqUnlockChunk(machine);
}

// The outermost release takes the chunk mutex back first, because releasing the writer
// side hands it over. An Unlock without a Lock is refused.
void KernelUnlock(Machine* machine) {
    int32_t depth = writerDepthOf(machine);
    if (depth == 0) fqJump(machine, kRuntimeFailure);
    if (depth == 1 && gqChunkMachine != machine) fqLockChunk(machine);
    fqUnlockKernelWriter(machine);
}

void KernelTypeOf(Machine* machine) {
    ClassRecord* owner = fqClassOf(machine, argument(machine, 1));
    answer(machine, makeValue(kTagType, kernelOffset(owner)));
}

// The element class of a packed vector; NONE for every other class.
void KernelTypeOfItem(Machine* machine) {
    ClassRecord* owner = fqClassOf(machine, argument(machine, 1));
    uint16_t kind = owner->elementKind;
    ClassRecord* element = kind > 0 && kind <= kTagReal ? gqKernel->basicClasses[kind] : nullptr;
    answer(machine, element != nullptr ? makeValue(kTagType, kernelOffset(element)) : gqVoid);
}
