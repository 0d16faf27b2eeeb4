// Dispatching natives, reading a module's reference slots, resources and module
// information for natives, and the callback frame of code outside native calls.

#include <cstring>

#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/futures.h"
#include "qel/module.h"

using namespace qel;

namespace {

// Null until setMainContext stores a machine; fqMainContext hands out the same pointer.
Machine* mainMachine = nullptr;

// The Value in slot id of the current frame's module; an id outside the table raises.
const Value& referenceSlot(Machine* machine, uint16_t id) {
    CallFrame* frame = machine->frame;
    if (frame == nullptr || frame->module == nullptr) fqJump(machine, kRuntimeFailure);
    ModuleRecord* module = frame->module;
    if (id >= module->slotCount || module->references == nullptr) fqJump(machine, kRuntimeFailure);
    return module->references[id];
}

// Puts slot id in the accumulator only if it has the wanted tag and a nonzero payload. The
// accumulator is written last, so a failed check leaves it as it was.
void fetchOfKind(Machine* machine, uint16_t id, int32_t tag) {
    Value value = referenceSlot(machine, id);
    if (value.tag != tag || value.payload == 0) fqJump(machine, kRuntimeFailure);
    machine->accumulator = value;
}

ModuleRecord* frameModule(Machine* machine) {
    if (machine->frame == nullptr || machine->frame->module == nullptr) fqJump(machine, kRuntimeFailure);
    return machine->frame->module;
}

// Copies text whole or raises, never truncating. The length must stay below size to leave room for
// the closing zero: "ABC" fits a size of 4, but with 3 the test 3 >= 3 raises. A null text counts
// as empty, and a null buffer skips the copy.
void copyBounded(Machine* machine, const char* text, char* buffer, size_t size) {
    if (buffer == nullptr) return;
    size_t length = text == nullptr ? 0 : std::strlen(text);
    if (length >= size) fqJump(machine, kRuntimeFailure);
    if (length != 0) std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

} // namespace

namespace qel {
// Set by the kernel start-up while the main machine runs.
void setMainContext(Machine* machine) {
    mainMachine = machine;
}
} // namespace qel

extern "C" {

// The selector is a direct index into externals, so the table's order is the numbering of the
// natives: with a count of 3, selectors 0 to 2 pass. An empty entry raises too.
void fqDispatch(const NativeFunction* externals, size_t count, uint16_t selector, Machine* machine) {
    if (selector >= count || externals[selector] == nullptr) fqJump(machine, kRuntimeFailure);
    externals[selector](machine);
}

void fqCallNative(Machine* machine, ModuleRecord* module, uint16_t selector) {
    if (module == nullptr || module->dispatcher == nullptr) fqJump(machine, kRuntimeFailure);
    // Noted before the call because a native must return with the stack pointer and frame it was
    // given; a leftover push or an unpopped callback frame raises below.
    Value* stack = machine->stack;
    CallFrame* frame = machine->frame;
    module->dispatcher(selector, machine);
    if (machine->stack != stack || machine->frame != frame) fqJump(machine, kRuntimeFailure);
}

void fqFetchID(Machine* machine, uint16_t id) {
    Value value = referenceSlot(machine, id);
    // A shared variable is taken over first; its value becomes the answer.
    if (value.tag == kTagVariable) {
        if (value.payload == 0) fqJump(machine, kRuntimeFailure);
        fqFetchVariable(machine, kernelPointer<VariableRecord>(value.payload));
        return;
    }
    machine->accumulator = value;
}
void fqFromType(Machine* machine, uint16_t id) {
    fetchOfKind(machine, id, kTagType);
}
void fqFromMessage(Machine* machine, uint16_t id) {
    fetchOfKind(machine, id, kTagMessage);
}
void fqFromMachine(Machine* machine, uint16_t id) {
    fetchOfKind(machine, id, kTagMachine);
}

// Each open adds one to the count of the current frame's module, and fqCloseResources takes it off
// again, so both must run under frames of the same module.
Bundle* fqOpenResources(Machine* machine) {
    ModuleRecord* module = frameModule(machine);
    module->openCount += 1;
    return module->bundle;
}

void fqCloseResources(Machine* machine, Bundle* bundle) {
    ModuleRecord* module = frameModule(machine);
    if (bundle != module->bundle || module->openCount == 0) fqJump(machine, kRuntimeFailure);
    module->openCount -= 1;
}

void fqModuleInfo(Machine* machine, char* name, size_t nameSize, char* path, size_t pathSize) {
    ModuleRecord* module = frameModule(machine);
    copyBounded(machine, module->name, name, nameSize);
    copyBounded(machine, module->path, path, pathSize);
}

Machine* fqMainContext() {
    return mainMachine;
}

// The caller supplies the frame's storage, which must stay alive until fqPopCallbackFrame unlinks
// it. The stack grows downwards, so slots[0] and slots[1] end up void and slots[2] holds the
// INTEGER 0.
void fqPushCallbackFrame(Machine* machine, CallFrame* frame) {
    fqOverflow(machine, -3);
    *--machine->stack = makeInteger(0);
    *--machine->stack = gqVoid;
    *--machine->stack = gqVoid;
    frame->slots = machine->stack;
    frame->previous = machine->frame;
    // Inherits the module so that reference and resource look-ups keep working inside the
    // callback; with no frame before it the module is null and those look-ups raise.
    frame->module = machine->frame != nullptr ? machine->frame->module : nullptr;
    machine->frame = frame;
}

// Restores from the frame, not from the current stack pointer, so values still pushed above its
// three slots are dropped too. Frames must be popped in the reverse order of pushing.
void fqPopCallbackFrame(Machine* machine, CallFrame* frame) {
    machine->frame = frame->previous;
    machine->stack = frame->slots + 3;
}

void fqBreak(Value) {}
void fqYield() {}

} // extern "C"
