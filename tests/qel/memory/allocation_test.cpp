// Allocation in the machine heap and the collector's handling of garbage runs: objects
// made in space that earlier objects left dirty read as fresh, and a collection over long
// runs of garbage between survivors keeps every survivor and leaves a walkable heap.
// Every test runs with and without the stress switch.

#include "../model/model_fixture.h"

namespace qel::testing {
namespace {

class Allocation : public ModelFixture, public ::testing::WithParamInterface<bool> {
  public:
    void SetUp() override {
        ModelFixture::SetUp();
        if (GetParam()) setHeapStress(true);
    }

    // Fills the heap's free space with objects of non-zero bytes, then drops them, so the
    // next objects are made where those bytes were.
    // A live object keeps the segment, which an empty heap would give back.
    void dirtyFreeSpace() {
        if (machine->stack == machine->stackTop) {
            fqCreateString(machine, 3, "key");
            push(machine->accumulator);
        }
        machine->accumulator = gqVoid;
        fqCollectMachineHeaps(machine);
        for (int i = 0; i < 8; ++i) {
            std::string junk(200, '\xFF');
            fqCreateString(machine, static_cast<int32_t>(junk.size()), junk.data());
            fqCreateArray(machine, 24, nullptr);
            // Non-zero, yet no Value the collector would follow (the tag is positive).
            std::memset(dataOf(headerOf(machine->accumulator)), 0x5A, 24 * sizeof(Value));
        }
        machine->accumulator = gqVoid;
        fqCollectMachineHeaps(machine);
    }

    static void expectFreshHeader(Value value, uint32_t dataSize, ClassRecord* owner) {
        HeapHeader* header = headerOf(value);
        EXPECT_EQ(header->dataSize, dataSize);
        EXPECT_EQ(header->size, ((dataSize + 7u) & ~7u) + sizeof(HeapHeader));
        EXPECT_EQ(header->objectClass, owner);
        EXPECT_EQ(header->holdsValues, owner->holdsValues);
        EXPECT_EQ(header->mark, 0);
        EXPECT_EQ(header->permanent, 0);
        EXPECT_EQ(header->checkMark, 0);
        EXPECT_EQ(header->scan, 0u);
        EXPECT_EQ(header->link, 0u);
    }

    // The bytes of an object's data from `from` to its rounded end.
    static std::string tailOf(Value value, uint32_t from) {
        HeapHeader* header = headerOf(value);
        return std::string(dataOf(header) + from, header->size - sizeof(HeapHeader) - from);
    }
};

TEST_P(Allocation, StringsOfEveryLengthEndInZeroBytesWhereOldDataLay) {
    for (int32_t length = 0; length <= 24; ++length) {
        dirtyFreeSpace();
        std::string text(static_cast<size_t>(length), 'q');
        fqCreateString(machine, length, text.data());
        Value made = machine->accumulator;
        expectFreshHeader(made, static_cast<uint32_t>(length) + 1, basic(kClassString));
        EXPECT_EQ(std::string(dataOf(headerOf(made)), static_cast<size_t>(length)), text) << length;
        std::string tail = tailOf(made, static_cast<uint32_t>(length));
        EXPECT_EQ(tail, std::string(tail.size(), '\0')) << length;
    }
}

TEST_P(Allocation, ArraysRecordsAndVectorsWithoutSourceAreNoneOrZero) {
    ClassRecord* record = makeClass("cPair");
    fqCreateField(record, message("LEFT"), 0, 0);
    fqCreateField(record, message("RIGHT"), 0, 0);
    fqInherit();
    struct Case {
        const char* name;
        std::function<void()> make;
        ClassRecord* owner;
        uint32_t dataSize;
    };
    const Case cases[] = {
        {"empty array", [&] { fqCreateArray(machine, 0, nullptr); }, basic(kClassArray), 0},
        {"small array", [&] { fqCreateArray(machine, 3, nullptr); }, basic(kClassArray), 24},
        {"large array", [&] { fqCreateArray(machine, 40, nullptr); }, basic(kClassArray), 320},
        {"record", [&] { fqCreateRecord(machine, record); }, record, 16},
        {"vector", [&] { fqCreateVector(machine, basic(kClassVector), 13, nullptr); }, basic(kClassVector),
         13},
    };
    for (const Case& c : cases) {
        dirtyFreeSpace();
        c.make();
        Value made = machine->accumulator;
        expectFreshHeader(made, c.dataSize, c.owner);
        std::string data = tailOf(made, 0);
        EXPECT_EQ(data, std::string(data.size(), '\0')) << c.name;
    }
}

TEST_P(Allocation, ArraysFromASourceCopyItExactly) {
    dirtyFreeSpace();
    const Value source[] = {makeInteger(1), gqTrue, makeInteger(-5)};
    fqCreateArray(machine, 3, source);
    Value made = machine->accumulator;
    expectFreshHeader(made, 24, basic(kClassArray));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(slotsOf(headerOf(made))[i], source[i]);
}

TEST_P(Allocation, ACollectionOverLongGarbageRunsKeepsEverySurvivorInOrder) {
    // Survivors every seventh object across several segments, the rest garbage in runs.
    constexpr int kObjects = 700;
    int kept = 0;
    for (int i = 0; i < kObjects; ++i) {
        if (i % 7 == 3) {
            fqCreateArray(machine, 2, nullptr);
            slotsOf(headerOf(machine->accumulator))[0] = makeInteger(i);
            push(machine->accumulator);
            ++kept;
        } else {
            std::string junk(static_cast<size_t>(i % 50), 'j');
            fqCreateString(machine, static_cast<int32_t>(junk.size()), junk.data());
        }
    }
    // Each survivor refers to the one made before it, across the garbage.
    for (int k = 0; k + 1 < kept; ++k)
        slotsOf(headerOf(machine->stack[k]))[1] = machine->stack[k + 1];
    machine->accumulator = gqVoid;
    fqCollectMachineHeaps(machine);

    for (int k = 0; k < kept; ++k) {
        Value survivor = machine->stack[k];
        int made = 3 + 7 * (kept - 1 - k);
        EXPECT_EQ(slotsOf(headerOf(survivor))[0], makeInteger(made)) << k;
        if (k + 1 < kept) {
            EXPECT_EQ(slotsOf(headerOf(survivor))[1], machine->stack[k + 1]) << k;
        }
    }
    // The heap holds exactly the survivors, oldest first, and its use is their size.
    std::vector<int32_t> walked;
    uint64_t bytes = 0;
    for (HeapSegment* segment = machine->firstHeap; segment != nullptr; segment = segment->next)
        forEachObject(segment, [&](HeapHeader* header) {
            EXPECT_EQ(header->objectClass, basic(kClassArray));
            walked.push_back(integerOf(slotsOf(header)[0]));
            bytes += header->size;
        });
    ASSERT_EQ(walked.size(), static_cast<size_t>(kept));
    for (int k = 0; k < kept; ++k)
        EXPECT_EQ(walked[static_cast<size_t>(k)], 3 + 7 * k);
    EXPECT_EQ(bytes, machine->heapUsed);

    // New objects after the collection land in the freed space and read as fresh.
    fqCreateArray(machine, 5, nullptr);
    std::string data = tailOf(machine->accumulator, 0);
    EXPECT_EQ(data, std::string(data.size(), '\0'));
}

INSTANTIATE_TEST_SUITE_P(Stress, Allocation, ::testing::Bool());

} // namespace
} // namespace qel::testing
