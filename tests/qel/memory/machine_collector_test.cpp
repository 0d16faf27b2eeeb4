// The machine collector: moving, keeping contents and structure, permanent objects,
// segments, bounded growth, roots, and the MEMORY natives. Every test runs with and
// without the stress switch.

#include "../model/model_fixture.h"
#include "natives/memory_natives.h"

namespace qel::testing {
namespace {

class Collector : public ModelFixture, public ::testing::WithParamInterface<bool> {
  public:
    void SetUp() override {
        ModelFixture::SetUp();
        if (GetParam()) setHeapStress(true);
    }

    // A new ARRAY of n NONE Values, pushed on the stack.
    Value pushArray(int32_t n) {
        // The new object arrives in the accumulator, so after the push two roots hold it. A test
        // that wants it dead has to clear both.
        fqCreateArray(machine, n, nullptr);
        push(machine->accumulator);
        return machine->accumulator;
    }
    // A new STRING of length bytes of fill, pushed on the stack.
    Value pushString(int32_t length, char fill) {
        std::string text(static_cast<size_t>(length), fill);
        fqCreateString(machine, length, text.c_str());
        push(machine->accumulator);
        return machine->accumulator;
    }
    static Value* elements(Value array) { return slotsOf(headerOf(array)); }
    static const char* text(Value string) { return dataOf(headerOf(string)); }
    int segmentCount() const {
        int count = 0;
        for (HeapSegment* s = machine->firstHeap; s != nullptr; s = s->next)
            ++count;
        return count;
    }
};

TEST_P(Collector, ACollectionMovesObjectsAndKeepsTheirContents) {
    pushString(500, 'g'); // garbage once it leaves the stack
    pushString(20, 's');
    Value array = pushArray(3);
    elements(array)[0] = makeInteger(77);
    elements(array)[1] = top(1);
    elements(array)[2] = array; // a cycle through itself
    Value before = top(0);
    // The stack grows downward, so index 0 is the array, 1 the short string and 2 the 500-byte
    // filler. Clearing the filler's slot leaves a gap in front of the survivors that compaction
    // closes.
    machine->stack[2] = gqVoid;
    fqCollectMachineHeaps(machine);
    Value after = top(0);
    EXPECT_NE(after.payload, before.payload);
    EXPECT_EQ(elements(after)[0], makeInteger(77));
    EXPECT_EQ(elements(after)[2], after);
    EXPECT_EQ(elements(after)[1], top(1));
    EXPECT_EQ(std::string(text(top(1))), std::string(20, 's'));
    // mark and link are working fields of a collection, so both have to be zero again when it
    // ends.
    EXPECT_EQ(headerOf(after)->mark, 0);
    EXPECT_EQ(headerOf(after)->link, 0u);
    // Exactly the two survivors count. The accumulator still holds the array as well, which adds
    // nothing, since a shared object is kept once.
    EXPECT_EQ(machine->heapUsed, headerOf(after)->size + headerOf(top(1))->size);
}

TEST_P(Collector, SharingAndCyclesSurvive) {
    pushString(300, 'g');
    Value a = pushArray(2);
    Value b = pushArray(1);
    elements(a)[0] = b;
    elements(a)[1] = b;
    elements(b)[0] = a;
    pop();
    // After the pop, a is at index 0 and the filler at index 1. b is off the stack and is reached
    // afterwards through a.
    machine->stack[1] = gqVoid;
    fqCollectMachineHeaps(machine);
    a = top(0);
    b = elements(a)[0];
    // Both elements must name one object at its new address; two separate copies would differ
    // here.
    EXPECT_EQ(elements(a)[1], b);
    EXPECT_EQ(elements(b)[0], a);
    EXPECT_EQ(segmentCount(), 1);
}

TEST_P(Collector, PermanentObjectsNeverMove) {
    auto* kernelData = static_cast<Value*>(fqAllocateKernelHeap(2 * sizeof(Value), basic(kClassArray)));
    Value permanent{kTagObject, kernelOffset(kernelData)};
    kernelData[0] = makeInteger(5);
    EXPECT_EQ(headerOf(permanent)->permanent, 1);
    pushString(400, 'g');
    Value holder = pushArray(1);
    elements(holder)[0] = permanent;
    machine->stack[1] = gqVoid;
    fqCollectMachineHeaps(machine);
    EXPECT_NE(top(0).payload, holder.payload);
    EXPECT_EQ(elements(top(0))[0], permanent);
    EXPECT_EQ(kernelData[0], makeInteger(5));
    EXPECT_EQ(headerOf(permanent)->mark, 0);
}

TEST_P(Collector, EmptiedSegmentsGoAndTheNextAllocationMakesOne) {
    for (int i = 0; i < 60; ++i) {
        pushString(1000, 'x');
        pop();
    }
    machine->accumulator = gqVoid; // the accumulator is a root too
    fqCollectMachineHeaps(machine);
    EXPECT_EQ(machine->firstHeap, nullptr);
    EXPECT_EQ(machine->lastHeap, nullptr);
    EXPECT_EQ(machine->heapUsed, 0u);
    Value string = pushString(3, 'k');
    // An empty heap has no segment at all, so this small string forces a new one, which becomes
    // both ends of the list and gets the standard kHeapSize.
    ASSERT_NE(machine->firstHeap, nullptr);
    EXPECT_EQ(machine->firstHeap, machine->lastHeap);
    EXPECT_EQ(machine->firstHeap->end - machine->firstHeap->start, kHeapSize);
    EXPECT_STREQ(text(string), "kkk");
}

TEST_P(Collector, ALargeRequestGetsASegmentOfItsSize) {
    pushString(1, 'a');
    Value large = pushString(40000, 'L');
    HeapSegment* segment = machine->lastHeap;
    EXPECT_EQ(static_cast<uint32_t>(segment->end - segment->start), headerOf(large)->size);
    // 40000 characters and the terminator make a dataSize of 40001, which is rounded up to a
    // multiple of 8, 40008, before the header is added. The segment holds exactly that.
    EXPECT_EQ(headerOf(large)->size, 40008u + sizeof(HeapHeader));
    EXPECT_EQ(headerOf(large)->dataSize, 40001u);
}

TEST_P(Collector, PlanningMovesOnAcrossSegmentsUntilTheObjectFits) {
    pushString(15000, 'a');             // first segment, nearly full
    pushString(15000, 'g');             // second segment, garbage soon
    Value big = pushString(30000, 'X'); // a segment of its own
    HeapSegment* bigSegment = machine->lastHeap;
    ASSERT_EQ(segmentCount(), 3);
    // Index 1 is the string in the second segment. The large object fits neither behind the first
    // string nor in the emptied second segment, so it stays at the start of its own and keeps its
    // address, while the second segment is released.
    machine->stack[1] = gqVoid;
    fqCollectMachineHeaps(machine);
    EXPECT_EQ(segmentCount(), 2);
    EXPECT_EQ(machine->lastHeap, bigSegment);
    EXPECT_EQ(top(0), big);
    EXPECT_EQ(std::string(text(top(0))), std::string(30000, 'X'));
    EXPECT_EQ(std::string(text(top(2))), std::string(15000, 'a'));
}

TEST_P(Collector, AHeapAllocatingFarBeyondItsSizeStaysBounded) {
    constexpr int kLive = 8;
    for (int i = 0; i < kLive; ++i)
        pushArray(2);
    uint64_t allocated = 0;
    for (int round = 0; allocated < 100ull * kHeapSize; ++round) {
        Value garbage = pushString(120, 'z');
        allocated += headerOf(garbage)->size;
        pop();
        // Replace one live array now and then, linking it to the string so it stays.
        if (round % 50 == 0) {
            pushString(10, static_cast<char>('a' + round % 26));
            Value array = pushArray(2);
            // pushArray may collect and move the string, so it is read back from the stack, which
            // the collector updates.
            elements(array)[0] = top(1);
            elements(array)[1] = makeInteger(round);
            Value kept = pop();
            pop();
            // Slots are replaced in turn: round 0 writes slot 0, round 50 slot 1, and round 400
            // slot 0 again. No allocation happens between the pops and this store, so kept still
            // names the array.
            machine->stack[round / 50 % kLive] = kept;
        }
        ASSERT_LE(segmentCount(), 2);
    }
    EXPECT_LE(machine->heapUsed, 2 * kHeapSize);
    EXPECT_LE(machine->heapPeak, 2 * kHeapSize);
    for (int i = 0; i < kLive; ++i) {
        Value array = top(i);
        if (elements(array)[0].tag != kTagObject) continue;
        // Round 50 stored the letter 'a' + 24, and the integer beside it gives the same letter
        // back, as 50 % 26 is 24.
        EXPECT_EQ(text(elements(array)[0])[0], 'a' + integerOf(elements(array)[1]) % 26);
    }
}

TEST_P(Collector, RootsKeepObjectsAliveAndFollowThem) {
    VariableRecord* variable = fqCreateVariable(fqCreateName("gShared"), nullptr, 1, -1, -1, 0);
    pushString(900, 'g');
    Value owned = pushString(5, 'v');
    Value program = pushString(5, 'p');
    variable->value = owned;
    variable->owner = machine;
    machine->variables = variable;
    machine->programRegister = program;
    fqCreateString(machine, 5, "accum");
    Value accumulated = machine->accumulator;
    // Drops the three strings from the stack, so the variable, the program register and the
    // accumulator are what keeps their objects alive. The 900-byte filler is dead, and the
    // survivors slide into its place.
    machine->stack += 3;
    fqCollectMachineHeaps(machine);
    EXPECT_NE(variable->value.payload, owned.payload);
    EXPECT_STREQ(text(variable->value), "vvvvv");
    EXPECT_STREQ(text(machine->programRegister), "ppppp");
    EXPECT_STREQ(text(machine->accumulator), "accum");
    EXPECT_NE(machine->accumulator.payload, accumulated.payload);
    machine->variables = nullptr;
}

TEST_P(Collector, ACollectionIsSkippedWhileDisabled) {
    // A count of zero makes fqCollectMachineHeaps return without collecting, so 40 popped strings
    // of 1000 characters pile up into at least three segments.
    machine->collectCount = 0;
    for (int i = 0; i < 40; ++i) {
        pushString(1000, 'x');
        pop();
    }
    EXPECT_GE(segmentCount(), 3);
    fqCollectMachineHeaps(machine);
    EXPECT_GE(segmentCount(), 3);
    machine->collectCount = 1;
    machine->accumulator = gqVoid;
    fqCollectMachineHeaps(machine);
    EXPECT_EQ(segmentCount(), 0);
}

// Calls a MEMORY native with one argument (or none) through a frame of its own.
Value callNative(ModelFixture& test, void (*native)(Machine*), const Value* argument) {
    Machine* machine = test.machine;
    if (argument != nullptr) test.push(*argument);
    // The native finds its argument, if there is one, then the argument count and two void slots
    // on the stack. It leaves its answer in the top slot, which is read before the frame is
    // unlinked and 4 or 3 slots are dropped.
    test.push(makeInteger(argument != nullptr ? 1 : 0));
    test.push(gqVoid);
    test.push(gqVoid);
    CallFrame frame{machine->stack, machine->frame, nullptr};
    machine->frame = &frame;
    native(machine);
    Value result = machine->stack[0];
    machine->frame = frame.previous;
    machine->stack += argument != nullptr ? 4 : 3;
    return result;
}

TEST_P(Collector, MemoryNativesControlCollectionAndReportSizes) {
    Value off = gqFalse, on = gqTrue;
    callNative(*this, MemoryEnableGarbageCollection, &off);
    callNative(*this, MemoryEnableGarbageCollection, &off);
    // Switching off nests: after two offs the first on leaves collection disabled, and the second
    // enables it.
    callNative(*this, MemoryEnableGarbageCollection, &on);
    EXPECT_EQ(callNative(*this, MemoryIsGarbageCollectionEnabled, nullptr), gqFalse);
    callNative(*this, MemoryEnableGarbageCollection, &on);
    EXPECT_EQ(callNative(*this, MemoryIsGarbageCollectionEnabled, nullptr), gqTrue);

    pushString(100, 'k');
    EXPECT_EQ(callNative(*this, MemoryGetHeapCurrentSize, nullptr),
              makeInteger(static_cast<int32_t>(machine->heapUsed)));
    // Eight bytes per Value: the string pushed above and the three slots callNative pushes when
    // there is no argument.
    EXPECT_EQ(callNative(*this, MemoryGetStackCurrentSize, nullptr),
              makeInteger(8 * 4)); // the string and the frame
    EXPECT_EQ(callNative(*this, MemoryGetChunkCurrentSize, nullptr),
              makeInteger(static_cast<int32_t>(gqChunkMark)));
    Value grow = makeInteger(50000);
    int before = segmentCount();
    callNative(*this, MemoryGrow, &grow);
    EXPECT_EQ(segmentCount(), before + 1);
    EXPECT_GE(machine->lastHeap->end - machine->lastHeap->freePointer, 50000);
    Value wrong = makeInteger(1);
    EXPECT_EQ(raised([&] { callNative(*this, MemoryEnableGarbageCollection, &wrong); }), kRuntimeFailure);
    EXPECT_EQ(callNative(*this, MemoryGetKernelCurrentSize, nullptr),
              makeInteger(static_cast<int32_t>(gqKernel->kernelHeapUsed)));
}

INSTANTIATE_TEST_SUITE_P(StressOffAndOn, Collector, ::testing::Bool());

} // namespace
} // namespace qel::testing
