// Copying value graphs through private heaps and into the kernel heap.

#include "../model/model_fixture.h"
#include "memory/address_space_internal.h"
#include "memory/chunks_internal.h"

namespace qel::testing {
namespace {

class PrivateHeaps : public ModelFixture, public ::testing::WithParamInterface<bool> {
  public:
    void SetUp() override {
        ModelFixture::SetUp();
        if (GetParam()) setHeapStress(true);
        other = createMachineRecord(kStackBytes);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT leaves chunks in grabbed, so they go back here,
        // before the fixture's own teardown. releaseKernelMemory clears the list, so nothing is
        // deleted twice.
        for (void* chunk : grabbed)
            fqDeleteChunk(chunk);
        ModelFixture::TearDown();
    }

    Value pushArray(Machine* on, int32_t n) {
        fqCreateArray(on, n, nullptr);
        fqOverflow(on, -1);
        *--on->stack = on->accumulator;
        return on->accumulator;
    }
    static Value* elements(Value array) { return slotsOf(headerOf(array)); }

    // Builds a = [b, b, permanent], b = [a, "text"] on the stack; answers a.
    Value buildGraph(Value permanent) {
        Value a = pushArray(machine, 3);
        Value b = pushArray(machine, 2);
        fqCreateString(machine, 4, "text");
        // Creating b and the string may have moved the arrays, so both are read again from the
        // stack. Nothing is allocated after this, so the two locals hold until the end.
        a = top(1);
        b = top(0);
        elements(b)[1] = machine->accumulator;
        elements(b)[0] = a;
        elements(a)[0] = b;
        elements(a)[1] = b;
        elements(a)[2] = permanent;
        // The graph leaves the stack here and the accumulator holds just the string, so the caller
        // must use the answer or push it before anything else allocates.
        pop();
        return pop();
    }

    // Checks the shape buildGraph made.
    static void expectGraph(Value a, Value permanent) {
        Value b = elements(a)[0];
        EXPECT_EQ(elements(a)[1], b);
        EXPECT_EQ(elements(a)[2], permanent);
        EXPECT_EQ(elements(b)[0], a);
        EXPECT_STREQ(dataOf(headerOf(elements(b)[1])), "text");
    }

    // Takes every byte of kernel memory, so the next chunk request fails.
    void exhaustKernelMemory() {
        // First the space for new blocks goes, then the free chunks one by one. The list is
        // circular around gqAvailableChunk: its link at offset 4 names the next free chunk, or
        // itself when none is left.
        takeKernelSpace(kKernelSpaceSize - kernelSpaceUsed(), 0);
        for (;;) {
            char* head = kernelPointer<char>(*reinterpret_cast<uint32_t*>(gqAvailableChunk + 4));
            if (head == gqAvailableChunk) break;
            // Asking for the chunk's size less its overhead takes the whole chunk, so no remainder
            // goes back on the list.
            grabbed.push_back(fqCreateChunk(chunkSize(head) - kChunkOverhead));
        }
    }
    void releaseKernelMemory() {
        // Just the chunks come back; the space taken with takeKernelSpace stays taken, so later
        // requests are served from these chunks.
        for (void* chunk : grabbed)
            fqDeleteChunk(chunk);
        grabbed.clear();
    }

    Value permanentArray() {
        auto* data = static_cast<Value*>(fqAllocateKernelHeap(sizeof(Value), basic(kClassArray)));
        data[0] = makeInteger(99);
        return Value{kTagObject, kernelOffset(data)};
    }

    Machine* other = nullptr;
    std::vector<void*> grabbed;
};

TEST_P(PrivateHeaps, GraphsCrossMachinesWithSharingAndCycles) {
    Value permanent = permanentArray();
    Value value = buildGraph(permanent);
    Value source = value;
    HeapSegment* segment = nullptr;
    // fqGetHeap redirects value to the copy, while source still names the original, so the two
    // graphs can be checked side by side.
    fqGetHeap(machine, &value, &segment);
    ASSERT_NE(segment, nullptr);
    EXPECT_NE(value.payload, source.payload);
    char* copy = kernelPointer<char>(value.payload);
    EXPECT_TRUE(copy > segment->start && copy < segment->end);
    EXPECT_EQ(segment->freePointer, segment->end); // exactly the graph's size
    expectGraph(value, permanent);
    expectGraph(source, permanent); // the source objects stay as they were

    machine->accumulator = gqVoid;
    fqCollectMachineHeaps(machine); // the source is garbage now; the copy is not touched
    expectGraph(value, permanent);

    fqPutHeap(other, &value, &segment);
    EXPECT_EQ(segment, nullptr);
    expectGraph(value, permanent);
    // The root has to lie in the used part of the reader's first segment, with no trace of the
    // copying left in link or permanent.
    HeapHeader* root = headerOf(value);
    EXPECT_TRUE(reinterpret_cast<char*>(root) >= other->firstHeap->start &&
                reinterpret_cast<char*>(root) < other->firstHeap->freePointer);
    EXPECT_EQ(root->link, 0u);
    EXPECT_EQ(root->permanent, 0);
    EXPECT_EQ(elements(permanent)[0], makeInteger(99));
}

TEST_P(PrivateHeaps, ImmediateAndPermanentValuesNeedNoPrivateHeap) {
    // Starts non-null, so the null checked below can only come from fqGetHeap.
    HeapSegment* segment = reinterpret_cast<HeapSegment*>(this);
    Value number = makeInteger(4);
    fqGetHeap(machine, &number, &segment);
    EXPECT_EQ(number, makeInteger(4));
    EXPECT_EQ(segment, nullptr);
    Value permanent = permanentArray();
    Value same = permanent;
    fqGetHeap(machine, &same, &segment);
    EXPECT_EQ(same, permanent);
    EXPECT_EQ(segment, nullptr);
    fqPutHeap(other, &same, &segment);
    EXPECT_EQ(same, permanent);
}

TEST_P(PrivateHeaps, ACopyWithoutMemoryIsNotLost) {
    Value first = buildGraph(gqVoid);
    HeapSegment* firstHeap = nullptr;
    fqGetHeap(machine, &first, &firstHeap);
    ASSERT_NE(firstHeap, nullptr);
    Value second = buildGraph(gqVoid);
    push(second); // keep it alive while memory runs out
    exhaustKernelMemory();

    HeapSegment* secondHeap = nullptr;
    // The giving machine is not interrupted by the failed copy. The value itself becomes a
    // kTagCopyFailure that carries the code in its payload, so the failure reaches whoever reads
    // it.
    EXPECT_EQ(raised([&] { fqGetHeap(machine, &second, &secondHeap); }), kNoRaise);
    EXPECT_EQ(second.tag, kTagCopyFailure);
    EXPECT_EQ(static_cast<int32_t>(second.payload), kOutOfMemory);
    EXPECT_EQ(secondHeap, nullptr);
    EXPECT_EQ(machine->error, kOutOfMemory);
    // Reading the failed copy raises its code instead of answering NONE.
    int32_t code = kNoRaise;
    fqProtect(
        other, [&] { fqPutHeap(other, &second, &secondHeap); }, [&](int32_t c) { code = c; });
    EXPECT_EQ(code, kOutOfMemory);

    // No room in the reading machine: the value and its private heap stay with the owner.
    Value kept = first;
    code = kNoRaise;
    fqProtect(
        other, [&] { fqPutHeap(other, &first, &firstHeap); }, [&](int32_t c) { code = c; });
    EXPECT_EQ(code, kOutOfMemory);
    // A failed fqPutHeap leaves both the value and the segment pointer as they were, so the same
    // call can be repeated below once memory is back.
    EXPECT_EQ(first, kept);
    ASSERT_NE(firstHeap, nullptr);
    releaseKernelMemory();
    code = kNoRaise;
    fqProtect(
        other, [&] { fqPutHeap(other, &first, &firstHeap); }, [&](int32_t c) { code = c; });
    EXPECT_EQ(code, kNoRaise);
    EXPECT_EQ(firstHeap, nullptr);
    expectGraph(first, gqVoid);
}

TEST_P(PrivateHeaps, SwapMovesAGraphIntoTheKernelHeapAndRedirectsItsRoot) {
    Value root = pushArray(machine, 2);
    Value inner = pushArray(machine, 1);
    Value holder = pushArray(machine, 2);
    // Each later pushArray may have moved the arrays made before it, so all three are read again.
    root = top(2);
    inner = top(1);
    holder = top(0);
    elements(inner)[0] = makeInteger(7);
    elements(root)[0] = inner;
    elements(root)[1] = makeInteger(5);
    elements(holder)[0] = root;
    elements(holder)[1] = inner;
    uint32_t kernelBefore = gqKernel->kernelHeapUsed;
    Value moved = root;
    fqSwapHeap(machine, &moved);
    EXPECT_EQ(headerOf(moved)->permanent, 1);
    // Two objects are copied, root and inner. The originals are still in the machine heap, so
    // their headers can be read for the sizes.
    EXPECT_EQ(gqKernel->kernelHeapUsed - kernelBefore, headerOf(root)->size + headerOf(inner)->size);
    Value movedInner = elements(moved)[0];
    EXPECT_EQ(headerOf(movedInner)->permanent, 1);
    EXPECT_EQ(elements(movedInner)[0], makeInteger(7));
    EXPECT_EQ(elements(moved)[1], makeInteger(5));
    EXPECT_EQ(top(2), moved);              // stack references to the root follow it
    EXPECT_EQ(elements(holder)[0], moved); // so do heap references to the root
    EXPECT_EQ(elements(holder)[1], inner); // inner references stay, as the swap only redirects the root
    EXPECT_EQ(headerOf(inner)->link, 0u);

    machine->accumulator = gqVoid;
    fqCollectMachineHeaps(machine);
    EXPECT_EQ(top(2), moved); // permanent: never moved
    EXPECT_EQ(elements(top(0))[0], moved);
}

TEST_P(PrivateHeaps, CheckVariableFindsGraphsSharedWithTheStack) {
    VariableRecord* variable = fqCreateVariable(fqCreateName("gList"), nullptr, 1, -1, -1, 0);
    Value list = pushArray(machine, 1);
    Value element = pushArray(machine, 1);
    list = top(1);
    element = top(0);
    elements(list)[0] = element;
    variable->value = list;
    variable->owner = machine;
    machine->variables = variable;
    // Taking both arrays off the stack turns the answer to 1. The accumulator still names element,
    // which does not count as sharing.
    machine->stack += 2;
    EXPECT_EQ(fqCheckVariable(machine, variable), 1);
    // One stack reference to an inner object is enough for 0; the root of the graph need not be on
    // the stack itself.
    push(element);
    EXPECT_EQ(fqCheckVariable(machine, variable), 0);
    // Neither field may keep a mark after the search, or a later collection would meet a stale
    // one.
    EXPECT_EQ(headerOf(list)->checkMark, 0);
    EXPECT_EQ(headerOf(element)->mark, 0);
    pop();
    machine->variables = nullptr;
}

INSTANTIATE_TEST_SUITE_P(StressOffAndOn, PrivateHeaps, ::testing::Bool());

} // namespace
} // namespace qel::testing
