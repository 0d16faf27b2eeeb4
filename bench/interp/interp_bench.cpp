// Interpreter benchmarks over assembled byte code: message sends (recursive Fibonacci),
// counting loops with integer arithmetic, and field reads and writes. They are the base
// line for the language benchmarks against Lua.

#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_kernel.h"
#include "interpreter/code_builder.h"
#include "model/kernel_record_internal.h"
#include "programs/machines_internal.h"
#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/interpreter.h"
#include "qel/names.h"
#include "qel/objects.h"
#include "qel/records.h"

using namespace qel;

namespace {

// ---- a small kernel ----

struct Kernel {
    Machine* machine = nullptr;
    ModuleRecord* module = nullptr;
    ClassRecord* math = nullptr;
    Value* receiverSlot = nullptr; // a cMath instance kept on the stack

    Kernel() {
        machine = bench::makeBenchKernel(32u << 20, 1 << 20);
        module = fqCreateModule("BENCH");
        // The slot count must match the eight Values allocated and zeroed below; two slots are
        // filled and the other six stay zero.
        module->slotCount = 8;
        module->references = static_cast<Value*>(fqCreateChunk(8 * sizeof(Value)));
        std::memset(module->references, 0, 8 * sizeof(Value));
        math = fqCreateClass(fqCreateName("cMath"), module, 1, -1, -1);
        fqCreateField(math, message("X"), -1, -1);
        // These positions are the operands of OP_FETCH_LONG in the byte code: 0 sends Fib, 1 names
        // the field X. Reordering them means changing each of those operands.
        module->references[0] = makeValue(kTagMessage, kernelOffset(message("Fib")));
        module->references[1] = makeValue(kTagMessage, kernelOffset(message("X")));
        addFib();
        fqInheritAll();
        fqCreateRecord(machine, math);
        *--machine->stack = machine->accumulator;
        // Taken after the push, so it points at the instance itself. It stays valid because run()
        // removes all it pushes.
        receiverSlot = machine->stack;
    }

    static MessageRecord* message(const char* name) { return bench::message(name); }
    static CodeBlock* block(CodeBuilder& builder) { return bench::block(builder); }
    // accumulator := slot <op> k (an INTEGER operator send).
    static void sendOperator(CodeBuilder& c, int8_t slot, Opcode op, int8_t k) {
        // A send takes its argument first, then the argument count, then the receiver. The result
        // comes back in the accumulator, so dropping those three entries does not lose it. k must
        // fit in an int8_t.
        c.opByte(OP_SMALL_INTEGER, k).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        c.opByte(OP_LOAD_SLOT, slot).op(OP_PUSH).op(op).op(OP_CALL).opByte(OP_DROP, 3);
    }
    // Builds the doubly recursive method: n itself when n < 2, otherwise fib(n-2) + fib(n-1). For
    // n = 2 the stack holds 0, 1, 1 before the final plus, and the answer is 1.
    void addFib() {
        CodeBuilder c;
        auto recurse = c.newLabel();
        c.prologue(1, 0);
        sendOperator(c, 3, OP_BINARY_LESS, 2);
        c.jumpTo(OP_JUMP_FALSE_LONG, recurse).opByte(OP_LOAD_SLOT, 3).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        c.place(recurse);
        // n-2 goes first because its result must lie deepest, as the argument of the closing plus;
        // fib(n-1) ends on top as the receiver.
        for (int8_t k : {2, 1}) {
            sendOperator(c, 3, OP_BINARY_MINUS, k);
            c.op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).op(OP_SELF).op(OP_PUSH);
            c.paired(OP_FETCH_LONG, 0).op(OP_CALL).opByte(OP_DROP, 3).op(OP_PUSH);
            // The argument count for the closing plus, pushed between its two operands.
            if (k == 2) c.opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH);
        }
        // Stack: fib(n-2), 1, fib(n-1): send "binary +" to fib(n-1).
        c.op(OP_BINARY_PLUS).op(OP_CALL).opByte(OP_DROP, 3).opByte(OP_SAVE_SLOT, 0).op(OP_RETURN);
        fqCreateMethod(math, message("Fib"), -1, -1, block(c));
    }

    // Runs code as a routine with self = the cMath instance and one INTEGER argument.
    Value run(CodeBlock* code, int32_t argument) {
        *--machine->stack = makeInteger(argument);
        *--machine->stack = makeInteger(1);
        *--machine->stack = *receiverSlot;
        *--machine->stack = gqVoid;
        Value result = gqVoid;
        fqProtect(
            machine, [&] { fqDecode(machine, module, math, nullptr, code); }, [](int32_t) {});
        // The void pushed last is the result cell, which the code addresses as slot 0; self is
        // slot 1, the count slot 2 and the argument slot 3. All four are popped here.
        result = *machine->stack;
        machine->stack += 4;
        return result;
    }
};

// Built on first use and shared by the benchmarks, which call it before their timed loops so that
// set-up is not measured.
Kernel& kernel() {
    static Kernel instance;
    return instance;
}

// The assembled routine only forwards its argument to Fib on self. For 20 that makes 21891 Fib
// sends, besides the operator sends inside them.
void BM_FibonacciSends(benchmark::State& state) {
    Kernel& k = kernel();
    CodeBuilder c;
    c.prologue(1, 0).opByte(OP_LOAD_SLOT, 3).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).op(OP_SELF);
    c.op(OP_PUSH)
        .paired(OP_FETCH_LONG, 0)
        .op(OP_CALL)
        .opByte(OP_DROP, 3)
        .opByte(OP_SAVE_SLOT, 0)
        .op(OP_RETURN);
    CodeBlock* code = Kernel::block(c);
    for (auto _ : state) {
        Value result = k.run(code, static_cast<int32_t>(state.range(0)));
        // The expected value is fixed, so it holds only for the argument 20 registered below.
        if (integerOf(result) != 6765) state.SkipWithError("fib(20) is not 6765");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_FibonacciSends)->Arg(20)->Unit(benchmark::kMillisecond);

// i := 0; while i < n: i := i + 1 (two operator sends per turn).
void BM_CountingLoop(benchmark::State& state) {
    Kernel& k = kernel();
    CodeBuilder c;
    auto top = c.newLabel(), out = c.newLabel();
    // The counter i is the one local, at slot -1; the 1 given to epilogue matches it.
    c.prologue(1, 1).opByte(OP_SMALL_INTEGER, 0).opByte(OP_SAVE_SLOT, -1);
    c.place(top);
    // Spelled out because sendOperator takes only a constant right operand, and here the limit n
    // comes from a slot.
    c.opByte(OP_LOAD_SLOT, 3).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).opByte(OP_LOAD_SLOT, -1);
    c.op(OP_PUSH).op(OP_BINARY_LESS).op(OP_CALL).opByte(OP_DROP, 3).jumpTo(OP_JUMP_FALSE_LONG, out);
    Kernel::sendOperator(c, -1, OP_BINARY_PLUS, 1);
    c.opByte(OP_SAVE_SLOT, -1).jumpTo(OP_JUMP_LONG, top);
    c.place(out).opByte(OP_LOAD_SLOT, -1).opByte(OP_SAVE_SLOT, 0).epilogue(1);
    CodeBlock* code = Kernel::block(c);
    for (auto _ : state) {
        Value result = k.run(code, static_cast<int32_t>(state.range(0)));
        if (integerOf(result) != state.range(0)) state.SkipWithError("wrong count");
    }
    // An item is one loop turn, not one send.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CountingLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

// n times: self.X := self.X (a field read and a field write).
void BM_FieldAccess(benchmark::State& state) {
    Kernel& k = kernel();
    CodeBuilder c;
    auto top = c.newLabel(), out = c.newLabel();
    // No local is needed: the argument in slot 3 is itself the counter and is overwritten each
    // turn.
    c.prologue(1, 0);
    c.place(top);
    c.opByte(OP_SMALL_INTEGER, 0).op(OP_PUSH).opByte(OP_SMALL_INTEGER, 1).op(OP_PUSH).opByte(OP_LOAD_SLOT, 3);
    c.op(OP_PUSH).op(OP_BINARY_LESS).op(OP_CALL).opByte(OP_DROP, 3).jumpTo(OP_JUMP_TRUE_LONG, out);
    // The read leaves X in the accumulator and drops only the receiver. The write then pushes that
    // value below self, so it has two entries to drop.
    c.op(OP_SELF).op(OP_PUSH).paired(OP_FETCH_LONG, 1).op(OP_GET).opByte(OP_DROP, 1);
    c.op(OP_PUSH).op(OP_SELF).op(OP_PUSH).paired(OP_FETCH_LONG, 1).op(OP_PUT).opByte(OP_DROP, 2);
    Kernel::sendOperator(c, 3, OP_BINARY_MINUS, 1);
    c.opByte(OP_SAVE_SLOT, 3).jumpTo(OP_JUMP_LONG, top);
    c.place(out).op(OP_RETURN);
    CodeBlock* code = Kernel::block(c);
    // The routine stores nothing in slot 0, so there is no result to check, unlike in the other
    // two benchmarks.
    for (auto _ : state)
        benchmark::DoNotOptimize(k.run(code, static_cast<int32_t>(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FieldAccess)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
