// A CPU-bound computation split into eight runs of one program over a pool of 1, 2, 4
// and 8 workers, collected through futures. The speed-up counter compares each pool with
// the pool of one measured in the same process.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench_kernel.h"
#include "interpreter/code_builder.h"
#include "model/kernel_record_internal.h"
#include "programs/machines_internal.h"
#include "programs/programs.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/futures.h"
#include "qel/interpreter.h"
#include "qel/kernel.h"
#include "qel/names.h"
#include "qel/objects.h"
#include "qel/records.h"

using namespace qel;

namespace {

constexpr int kRuns = 8;
constexpr int32_t kWork = 4000000; // loop turns over all runs

// A kernel with INTEGER's + and < and one program COUNT(n) that counts to n.
struct Kernel {
    Machine* machine = nullptr;
    ModuleRecord* module = nullptr;
    ProgramRecord* count = nullptr;

    Kernel() {
        machine = bench::makeBenchKernel(64u << 20, 256 << 10);
        module = fqCreateModule("BENCH");
        count = fqCreateProgram(fqCreateName("COUNT"), module, 1, -1, -1, 0, countingLoop());
        fqLockKernelReader(machine);
    }

    static MessageRecord* message(const char* name) { return bench::message(name); }
    static CodeBlock* block(CodeBuilder& builder) { return bench::block(builder); }
    // i := 0; while i < n: i := i + 1; result := i.
    static CodeBlock* countingLoop() {
        CodeBuilder c;
        auto top = c.newLabel(), out = c.newLabel();
        c.prologue(1, 1).opByte(OP_SMALL_INTEGER, 0).opByte(OP_SAVE_SLOT, -1);
        c.place(top);
        c.opByte(OP_LOAD_SLOT, 3)
            .op(OP_PUSH)
            .opByte(OP_SMALL_INTEGER, 1)
            .op(OP_PUSH)
            .opByte(OP_LOAD_SLOT, -1);
        c.op(OP_PUSH).op(OP_BINARY_LESS).op(OP_CALL).opByte(OP_DROP, 3).jumpTo(OP_JUMP_FALSE_LONG, out);
        c.opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        c.opByte(OP_LOAD_SLOT, -1).op(OP_PUSH).op(OP_BINARY_PLUS).op(OP_CALL).opByte(OP_DROP, 3);
        c.opByte(OP_SAVE_SLOT, -1).jumpTo(OP_JUMP_LONG, top);
        c.place(out).opByte(OP_LOAD_SLOT, -1).opByte(OP_SAVE_SLOT, 0).epilogue(1);
        return block(c);
    }

    // Starts kRuns runs of COUNT and collects them; answers the sum of their results.
    int64_t runAll(int32_t each) {
        int64_t total = -1;
        fqProtect(
            machine,
            [&] {
                for (int i = 0; i < kRuns; ++i) {
                    *--machine->stack = makeInteger(each);
                    *--machine->stack = makeInteger(1);
                    fqThread(machine, count);
                    machine->stack += 2;
                    *--machine->stack = machine->accumulator;
                }
                total = 0;
                for (int i = 0; i < kRuns; ++i) {
                    if (machine->stack[i].tag == kTagFuture) fqEvaluateFuture(machine, machine->stack[i]);
                    total += integerOf(machine->stack[i]);
                }
                machine->stack += kRuns;
            },
            [](int32_t) {});
        return total;
    }
};

Kernel& kernel() {
    static Kernel instance;
    return instance;
}

double onePoolSeconds = 0;

void BM_ParallelCount(benchmark::State& state) {
    Kernel& k = kernel();
    auto pool = static_cast<int32_t>(state.range(0));
    fqProtect(
        k.machine, [&] { changeProgramSize(k.machine, k.count, ProgramSize::pool, pool); }, [](int32_t) {});
    k.runAll(1); // start the workers
    double seconds = 0;
    int64_t iterations = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int64_t total = k.runAll(kWork / kRuns);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        iterations += 1;
        if (total != kWork) state.SkipWithError("the runs did not count to the total");
    }
    double perRun = iterations > 0 ? seconds / static_cast<double>(iterations) : 0;
    if (pool == 1) onePoolSeconds = perRun;
    state.counters["speedup"] = perRun > 0 && onePoolSeconds > 0 ? onePoolSeconds / perRun : 0;
    state.SetItemsProcessed(state.iterations() * kWork);
}
BENCHMARK(BM_ParallelCount)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
