// fqRunMain: the whole life of the kernel around the host's main program, and the main
// machine it runs on.

#include <pthread.h>

#include <cstring>
#include <functional>

#include "interpreter/failure_sites.h"
#include "memory/chunks_internal.h"
#include "modules/bundles.h"
#include "modules/module_loader_compile.h"
#include "modules/module_loader_internal.h"
#include "natives/natives_generator.h"
#include "programs/machines_internal.h"
#include "programs/programs.h"
#include "qel/compiler.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/interpreter.h"
#include "qel/kernel.h"
#include "qel/modules.h"
#include "qel/objects.h"
#include "qel/records.h"
#include "qel/text.h"

using namespace qel;

namespace {

constexpr uint32_t kSmallestMemory = 524288;

// Steps 10 to 13 of a run: the main program on the main machine, with the command line.
void runMainProgram(Machine* machine, ModuleRecord* module, int32_t argc, const char* const* argv) {
    if (module->references == nullptr || module->mainSlot >= module->slotCount)
        fqJump(machine, kRuntimeFailure);
    Value main = module->references[module->mainSlot];
    if (main.tag != kTagMachine || main.payload == 0) fqJump(machine, kRuntimeFailure);
    auto* program = kernelPointer<ProgramRecord>(main.payload);
    machine->program = program;
    program->pool = machine;
    machine->thread = pthread_self();

    int32_t slots = argc + 3;
    fqOverflow(machine, -slots);
    for (int32_t i = argc - 1; i >= 0; --i) {
        // The system encoding is UTF-8 here, the encoding of qel strings.
        fqCreateString(machine, static_cast<int32_t>(std::strlen(argv[i])), argv[i]);
        *--machine->stack = machine->accumulator;
    }
    *--machine->stack = makeInteger(argc);
    *--machine->stack = gqVoid; // self
    *--machine->stack = gqVoid; // result
    fqDecode(machine, module, nullptr, nullptr, program->code);
    fqOverflow(machine, slots);
    machine->stack += slots;

    machine->thread = {};
    // Workers of the main program stay in its pool until the pools stop.
    program->pool = machine->nextInPool;
    machine->nextInPool = nullptr;
    machine->program = nullptr;
}

} // namespace

namespace {

// A run that ends before the kernel starts: the failure listener learns the code alone.
int32_t endedBeforeRunning(int32_t code) {
    reportMainFailure(nullptr, code);
    return code;
}

// The whole run around loadMain, which loads the main module once KERNEL is loaded.
int32_t runMain(uint32_t memory, uint32_t nextMemory, uint32_t kernelHeapSize, uint32_t machineHeapSize,
                uint32_t stackSize, int32_t argc, const char* const* argv,
                const std::function<ModuleRecord*()>& loadMain) {
    if (memory < kSmallestMemory) return endedBeforeRunning(kRuntimeFailure);
    if (argc < 0 || (argc > 0 && argv == nullptr)) return endedBeforeRunning(kRuntimeFailure);
    gqChunkSize = nextMemory;
    uint64_t first = uint64_t{memory} + kernelHeapSize + machineHeapSize + stackSize;
    if (int32_t status = fqCreateBlock(first); status != 0) return endedBeforeRunning(status);
    forgetFailureSites();

    resetLoader();
    fqResetReportedErrors();
    fqInitializeKernel(kernelHeapSize, machineHeapSize, stackSize);
    fqInitializeUnicode();
    // Imports of modules compiled while the kernel runs are loaded like any library.
    fqSetLibraryLoader(fqLoadLibrary);
    Machine* machine = fqCreateMainMachine();
    gqKernel->mainMachine = machine;
    setMainContext(machine);

    bool readerHeld = false;
    fqProtect(
        machine,
        [&] {
            fqLockKernelReader(machine);
            readerHeld = true;
            fqLockKernelWriter(machine);
            fqLoadKernel();
            ModuleRecord* module = loadMain();
            fqCollectBlocks();
            fqUnlockKernelWriter(machine);
            runMainProgram(machine, module, argc, argv);
            // A KERNEL.Lock the program never undid ends with the run.
            fqReleaseKernelWriter(machine);
            fqUnlockKernelReader(machine);
            readerHeld = false;
        },
        [&](int32_t) {
            fqReleaseKernelWriter(machine);
            if (readerHeld) fqUnlockKernelReader(machine);
        });

    int32_t result = machine->error;
    if (result != 0) reportMainFailure(machine, result);
    stopWorkerPools(machine);
    natives::abandonOpenGeneratorStreams();
    gqKernel->mainMachine = nullptr;
    setMainContext(nullptr);
    fqDeleteMainMachine(machine);
    closeAllBundles();
    fqSetLibraryLoader(nullptr);
    fqTerminateUnicode();
    fqTerminateKernel();
    fqDeleteBlocks();
    return result;
}

} // namespace

extern "C" {

Machine* fqCreateMainMachine() {
    // The stack is cleared through the allocator, which leaves fresh pages untouched: a
    // small program never faults in most of it.
    uint64_t blockBytes = sizeof(Machine) + gqKernel->stackSize / sizeof(Value) * sizeof(Value);
    fqLockChunk(nullptr);
    auto* machine = static_cast<Machine*>(createClearedChunk(blockBytes));
    fqUnlockChunk(nullptr);
    formatMachine(machine, blockBytes);
    HeapSegment* heap = fqCreateMachineHeap(machine, gqKernel->machineHeapSize);
    machine->firstHeap = heap;
    machine->lastHeap = heap;
    return machine;
}

void fqDeleteMainMachine(Machine* machine) {
    fqDropMachineHeaps(machine);
    fqDeleteMachineChunk(machine, machine);
}

int32_t fqRunMain(uint32_t memory, uint32_t nextMemory, uint32_t kernelHeapSize, uint32_t machineHeapSize,
                  uint32_t stackSize, const char* mainModule, const char* mainBundlePath,
                  Dispatcher mainDispatcher, int32_t argc, const char* const* argv) {
    return runMain(memory, nextMemory, kernelHeapSize, machineHeapSize, stackSize, argc, argv,
                   [&] { return fqLoadMain(mainModule, mainBundlePath, mainDispatcher, argc, argv); });
}

} // extern "C"

int32_t qel::runMainImage(uint32_t memory, uint32_t nextMemory, uint32_t kernelHeapSize,
                          uint32_t machineHeapSize, uint32_t stackSize, const char* mainModule,
                          const char* bundlePath, std::span<const uint8_t> image, int32_t argc,
                          const char* const* argv) {
    return runMain(memory, nextMemory, kernelHeapSize, machineHeapSize, stackSize, argc, argv,
                   [&] { return loadMainImage(mainModule, bundlePath, image); });
}
