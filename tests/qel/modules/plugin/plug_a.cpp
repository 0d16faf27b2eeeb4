// A plug-in for the loader tests: its stub (externals, gqModule, qelPoke, the dispatcher
// PlugAMain) and one native that reads its own module's slot 1 through a Q_ identifier.
// It links nothing of the kernel: the kernel's functions come from the process that
// loads it.

#include "qel/errors.h"
#include "qel/module.h"

#define PLUGIN_API extern "C" __attribute__((visibility("default")))

using namespace qel;

namespace {

constexpr uint16_t Q_GSEED = 1;

ModuleRecord* gqModule = nullptr;

void qelPoke(Machine* machine) {
    gqModule = machine->frame->module;
}

// Answers gSeed + 1.
void plugAnswer(Machine* machine) {
    fqFetchID(machine, Q_GSEED);
    fqVerify(machine, kTagInteger);
    Value result = makeInteger(integerOf(machine->accumulator) + 1);
    machine->frame->slots[kSlotResult] = result;
    machine->accumulator = result;
}

const NativeFunction externals[] = {qelPoke, plugAnswer, nullptr};

} // namespace

PLUGIN_API const uint32_t PlugANativeCount = 1;

PLUGIN_API void PlugAMain(uint16_t selector, Machine* machine) {
    fqDispatch(externals, 2, selector, machine);
}

PLUGIN_API ModuleRecord* PlugAModule() {
    return gqModule;
}
