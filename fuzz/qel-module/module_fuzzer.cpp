// Arbitrary bytes as a compiled module, read into a fresh kernel that holds KERNEL's
// basic classes. Any outcome but a crash is fine: the reader must report and raise.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "modules/module_loader_internal.h"
#include "programs/machines_internal.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/kernel.h"
#include "qel/memory.h"
#include "qel/modules.h"
#include "qel/names.h"
#include "qel/records.h"
#include "qel/reports.h"

using namespace qel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fqCreateBlock(4u << 20) != 0) return 0;
    fqInitializeKernel(64 * 1024, 16 * 1024, 16 * 1024);
    Machine* machine = createMachineRecord(16 * 1024);
    gqKernel->mainMachine = machine;
    fqResetReportedErrors();
    ModuleRecord* kernel = fqCreateModule("KERNEL");
    kernel->slotCount = kBasicClassCount;
    kernel->references = static_cast<Value*>(fqCreateChunk(sizeof(Value) * kBasicClassCount));
    for (int n = 0; n < kBasicClassCount; ++n) {
        ClassRecord* basic = fqCreateClass(fqCreateName(gqKernelClassNames[n]), kernel, 1, -1, -1);
        kernel->references[n] = makeValue(kTagType, kernelOffset(basic));
    }
    fqInherit();
    fqLockKernelReader(machine);
    fqLockKernelWriter(machine);
    fqProtect(
        machine, [&] { fqBindKernel(kernel); }, [](int32_t) {});
    // Libraries the input names are never looked for on disk.
    setKernelFolder("/nonexistent-qel-fuzz");
    ModuleRecord* module = fqCreateModule("FUZZ");
    fqProtect(
        machine, [&] { fqReadModuleData(module, data, size, kUnknownNativeCount); }, [](int32_t) {});
    fqReleaseKernelWriter(machine);
    fqUnlockKernelReader(machine);
    gqKernel->mainMachine = nullptr;
    fqTerminateKernel();
    fqDeleteBlocks();
    return 0;
}
