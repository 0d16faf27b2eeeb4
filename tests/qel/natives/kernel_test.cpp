// The natives of the KERNEL object other than the loaders: errors and signals, types,
// compiler options, look-up by name and the lock held by qel code.

#include "natives_fixture.h"

namespace qel::testing {
namespace {

using Kernel = NativesFixture;

// Each test calls natives through the fixture's frames and looks at the answer, at the code raised
// or straight at the kernel's fields. What one native stores is read back through another or from
// gqKernel. Where holds matter, writerDepth and gqChunkMachine show what the machine still has
// after the call, since a native that raises must give back what it took.
TEST_F(Kernel, ErrorsAndSignals) {
    call(KernelSetError, gqVoid, {makeInteger(77)});
    EXPECT_EQ(call(KernelGetError, gqVoid), makeInteger(77));
    // The integer handed to KernelSignal is itself the code raised, whereas KernelCancel takes no
    // argument and raises kCancel.
    EXPECT_EQ(callRaises(KernelSignal, gqVoid, {makeInteger(0x2000000F)}), 0x2000000F);
    EXPECT_EQ(callRaises(KernelCancel, gqVoid), kCancel);
    // Digits in a string are not converted to a code, so this raises the failure for a wrong
    // argument and not 12.
    EXPECT_EQ(callRaises(KernelSignal, gqVoid, {string("12")}), kRuntimeFailure);
    EXPECT_EQ(callRaises(KernelSetError, gqVoid, {gqTrue}), kRuntimeFailure);
}

TEST_F(Kernel, TypesOfValuesAndItems) {
    EXPECT_EQ(call(KernelTypeOf, gqVoid, {makeInteger(5)}), type(basic(kTagInteger)));
    EXPECT_EQ(call(KernelTypeOf, gqVoid, {string("s")}), type(basic(kClassString)));
    int32_t numbers[] = {1, 2};
    // The size is in bytes, here 8 for two items. The new vector is left in the accumulator, which
    // has to be read before another call replaces it.
    fqCreateVector(machine, basic(kClassIntegers), sizeof numbers, numbers);
    EXPECT_EQ(call(KernelTypeOfItem, gqVoid, {machine->accumulator}), type(basic(kTagInteger)));
    fqCreateArray(machine, 2, nullptr);
    // An array or a plain integer has no item type to answer, and that gives gqVoid without
    // raising.
    EXPECT_EQ(call(KernelTypeOfItem, gqVoid, {machine->accumulator}), gqVoid);
    EXPECT_EQ(call(KernelTypeOfItem, gqVoid, {makeInteger(1)}), gqVoid);
}

TEST_F(Kernel, OptionListKeepsOneNameOfAnyCase) {
    call(KernelConfigureQOption, gqVoid, {string("Alpha")});
    call(KernelConfigureQOption, gqVoid, {string("ALPHA")});
    call(KernelConfigureQOption, gqVoid, {string("beta")});
    // memcmp is needed because the list holds NULs: 5 + 1 bytes for Alpha, 4 + 1 for beta and one
    // for the closing empty name make 12. The first spelling stays, and ALPHA adds nothing.
    EXPECT_EQ(std::memcmp(gqKernel->options, "Alpha\0beta\0\0", 12), 0);
    EXPECT_EQ(call(KernelTestQOption, gqVoid, {string("alpha")}), gqTrue);
    EXPECT_EQ(call(KernelTestQOption, gqVoid, {string("gamma")}), gqFalse);
    EXPECT_EQ(callRaises(KernelTestQOption, gqVoid, {makeInteger(3)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(KernelConfigureQOption, gqVoid, {gqVoid}), kRuntimeFailure);
    EXPECT_EQ(callRaises(KernelConfigureQOption, gqVoid, {string("")}), kRuntimeFailure);
    // The refused calls above must not leave a writer hold behind.
    EXPECT_EQ(writerDepth(), 0);
}

TEST_F(Kernel, OptionListStopsAtItsLimit) {
    // 1023 bytes hold names and NULs plus the final empty name: 1021 + 1 + 1 fits.
    std::string longest(1020, 'x');
    call(KernelConfigureQOption, gqVoid, {string(longest.c_str())});
    // The first name and its NUL fill bytes 0 to 1020. Adding "y" would take two more, and the
    // closing NUL would make 1024, one over the limit.
    EXPECT_EQ(callRaises(KernelConfigureQOption, gqVoid, {string("y")}), kRuntimeFailure);
    EXPECT_EQ(call(KernelTestQOption, gqVoid, {string("y")}), gqFalse);
    EXPECT_EQ(gqKernel->options[1021], 0);

    // Configuring without option names empties the list, so the next name is measured alone.
    call(KernelConfigureQ, gqVoid, {gqTrue, gqFalse, gqFalse, gqTrue});
    std::string exact(1021, 'w');
    call(KernelConfigureQOption, gqVoid, {string(exact.c_str())});
    EXPECT_EQ(call(KernelTestQOption, gqVoid, {string(exact.c_str())}), gqTrue);
    call(KernelConfigureQ, gqVoid, {gqTrue, gqFalse, gqFalse, gqTrue});
    // 1022 letters, a NUL and the closing NUL need 1024 bytes, so even an empty list has no room.
    std::string tooLong(1022, 'z');
    EXPECT_EQ(callRaises(KernelConfigureQOption, gqVoid, {string(tooLong.c_str())}), kRuntimeFailure);
    EXPECT_EQ(gqKernel->options[0], 0);
}

TEST_F(Kernel, ConfigureReplacesSettingsOnlyWhenEveryArgumentIsRight) {
    // Four booleans come first, in the order the fields are checked below, and any option names
    // follow them.
    call(KernelConfigureQ, gqVoid, {gqFalse, gqTrue, gqFalse, gqTrue, string("one"), string("two")});
    EXPECT_EQ(gqKernel->debug, 0);
    EXPECT_EQ(gqKernel->secondFlag, 1);
    EXPECT_EQ(gqKernel->thirdFlag, 0);
    EXPECT_EQ(gqKernel->exportByDefault, 1);
    EXPECT_EQ(std::memcmp(gqKernel->options, "one\0two\0\0", 9), 0);

    // The four flags are valid and differ from the stored ones in debug, thirdFlag and
    // exportByDefault; the fault is in the last argument. Storing values while still checking
    // would show up below as a changed flag or an option "x".
    EXPECT_EQ(
        callRaises(KernelConfigureQ, gqVoid, {gqTrue, gqTrue, gqTrue, gqFalse, string("x"), makeInteger(1)}),
        kRuntimeFailure);
    EXPECT_EQ(callRaises(KernelConfigureQ, gqVoid, {makeInteger(1), gqTrue, gqTrue, gqFalse}),
              kRuntimeFailure);
    EXPECT_EQ(gqKernel->debug, 0);
    EXPECT_EQ(gqKernel->exportByDefault, 1);
    EXPECT_EQ(std::memcmp(gqKernel->options, "one\0two\0\0", 9), 0);
    EXPECT_EQ(writerDepth(), 0);
}

TEST_F(Kernel, FetchFindsEntitiesByName) {
    // An object KERNEL in module KERNEL, as the KERNEL module declares it.
    kernelModule->slotCount = 2;
    kernelModule->references = static_cast<Value*>(fqCreateChunk(2 * sizeof(Value)));
    // Slot 0 holds the value that a fetch of an object declared on that slot must answer.
    kernelModule->references[0] = makeInteger(1234);
    kernelModule->references[1] = gqVoid;
    fqCreateObject(fqCreateName("KERNEL"), kernelModule, 1, -1, -1, 0);

    EXPECT_EQ(call(KernelFetch, gqVoid, {string("KERNEL!KERNEL")}), makeInteger(1234));
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("KERNEL!STRING")}), type(basic(kClassString)));
    // Neither the lower case nor a module that does not exist keeps the STRING class from being
    // found.
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("nomodule!string")}), type(basic(kClassString)));
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("KERNEL!nothing")}), gqVoid);
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("binary +")}),
              messageValue(fqGetMessage("binary +", nullptr)));
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("INTEGER")}), type(basic(kTagInteger)));

    // A class and an object of one name at the same level: nobody wins.
    makeClass("Twin", kernelModule, 1);
    fqCreateObject(fqCreateName("Twin"), kernelModule, 1, -1, -1, 1);
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("Twin")}), gqVoid);
    // One level higher, the object wins.
    makeClass("Tall", kernelModule, 1);
    // This object shares slot 0 with KERNEL, hence the same 1234 as its answer.
    fqCreateObject(fqCreateName("Tall"), kernelModule, 2, -1, -1, 0);
    EXPECT_EQ(call(KernelFetch, gqVoid, {string("Tall")}), makeInteger(1234));

    // The argument's text stays as it was.
    Value text = string("KERNEL!KERNEL");
    // call puts the stack back to where it stood before its own pushes, so this entry is still on
    // top afterwards and pop answers the same string.
    push(text);
    call(KernelFetch, gqVoid, {text});
    EXPECT_EQ(textOf(pop()), "KERNEL!KERNEL");

    EXPECT_EQ(callRaises(KernelFetch, gqVoid, {makeInteger(5)}), kRuntimeFailure);
    EXPECT_EQ(callRaises(KernelFetch, gqVoid, {gqVoid}), kRuntimeFailure);
}

TEST_F(Kernel, LockLeavesTheChunkMutexToRunningCode) {
    EXPECT_EQ(call(KernelIsLocked, gqVoid), gqFalse);
    call(KernelLock, gqVoid);
    EXPECT_EQ(call(KernelIsLocked, gqVoid), gqTrue);
    EXPECT_EQ(writerDepth(), 1);
    EXPECT_NE(gqChunkMachine, machine);
    // Running code may make heap segments meanwhile.
    void* chunk = fqCreateMachineChunk(machine, 64);
    fqDeleteMachineChunk(machine, chunk);
    // A second lock by the same machine deepens the hold, so it takes two unlocks to let go.
    call(KernelLock, gqVoid);
    EXPECT_EQ(writerDepth(), 2);
    call(KernelUnlock, gqVoid);
    EXPECT_EQ(writerDepth(), 1);
    EXPECT_NE(gqChunkMachine, machine);
    call(KernelUnlock, gqVoid);
    EXPECT_EQ(call(KernelIsLocked, gqVoid), gqFalse);
    // With no hold left, an unlock raises and does not take the depth below zero.
    EXPECT_EQ(callRaises(KernelUnlock, gqVoid), kRuntimeFailure);
    // The mutex is free again.
    chunk = fqCreateMachineChunk(machine, 64);
    fqDeleteMachineChunk(machine, chunk);
}

TEST_F(Kernel, ALockNeverUndoneIsReleasedWithoutTheChunkMutex) {
    call(KernelLock, gqVoid);
    // No KernelUnlock has run, so this call alone has to end the hold. The fixture's TearDown
    // relies on it in the same way.
    EXPECT_EQ(fqReleaseKernelWriter(machine), 1);
    EXPECT_EQ(call(KernelIsLocked, gqVoid), gqFalse);
    void* chunk = fqCreateMachineChunk(machine, 64);
    fqDeleteMachineChunk(machine, chunk);
}

TEST_F(Kernel, DebuggerDoesNothing) {
    EXPECT_EQ(call(DebuggerIsBreakEnabled, gqVoid), gqFalse);
    // Switching breaks on is accepted but changes nothing, so the next query still answers
    // gqFalse.
    call(DebuggerEnableBreak, gqVoid, {gqTrue});
    EXPECT_EQ(call(DebuggerIsBreakEnabled, gqVoid), gqFalse);
    call(DebuggerPrint, gqVoid, {string("text")});
    call(DebuggerBreak, gqVoid);
}

} // namespace
} // namespace qel::testing
