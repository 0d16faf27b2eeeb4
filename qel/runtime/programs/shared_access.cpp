// Reference slots that hold shared variables, as the interpreter and natives reach them.

#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/futures.h"

using namespace qel;

namespace {

// The shared variable in reference slot `slot` of the running module; anything else raises.
VariableRecord* variableIn(Machine* machine, uint16_t slot) {
    CallFrame* frame = machine->frame;
    if (frame == nullptr || frame->module == nullptr) fqJump(machine, kRuntimeFailure);
    ModuleRecord* module = frame->module;
    if (slot >= module->slotCount || module->references == nullptr) fqJump(machine, kRuntimeFailure);
    Value value = module->references[slot];
    if (value.tag != kTagVariable || value.payload == 0) fqJump(machine, kRuntimeFailure);
    return kernelPointer<VariableRecord>(value.payload);
}

} // namespace

extern "C" {

void fqFetch(Machine* machine, uint16_t slot) {
    fqFetchID(machine, slot);
}

void fqShare(Machine* machine, uint16_t slot) {
    fqShareVariable(machine, variableIn(machine, slot));
}

void fqStore(Machine* machine, uint16_t slot) {
    fqStoreVariable(machine, variableIn(machine, slot));
}

void fqShareID(Machine* machine, uint16_t id) {
    fqShare(machine, id);
}

void fqStoreID(Machine* machine, uint16_t id) {
    fqStore(machine, id);
}

} // extern "C"
