// Reference slots as the interpreter reads them, and the entry points of shared
// variables, program runs and futures.
//
// Program pools, futures and shared variables are not part of this kernel yet: a module
// that reaches them (a variable reference in its table, OP_SHARE, OP_STORE, OP_RUN, or a
// FUTURE value) gets kRuntimeFailure, never a silent wrong answer.

#include "qel/errors.h"
#include "qel/futures.h"

using namespace qel;

extern "C" {

void fqFetch(Machine* machine, uint16_t slot) {
    fqFetchID(machine, slot);
    if (machine->accumulator.tag == kTagVariable) fqJump(machine, kRuntimeFailure);
}

void fqShare(Machine* machine, uint16_t) {
    fqJump(machine, kRuntimeFailure);
}
void fqStore(Machine* machine, uint16_t) {
    fqJump(machine, kRuntimeFailure);
}
void fqThread(Machine* machine, ProgramRecord*) {
    fqJump(machine, kRuntimeFailure);
}
void fqEvaluateFuture(Machine* machine, Value) {
    fqJump(machine, kRuntimeFailure);
}

} // extern "C"
