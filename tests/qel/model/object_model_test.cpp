// Object-model operations: dispatch by column, inherited look-up, fields with the
// permanent-object rule, conformance, support, default instances and the ID family.

#include "model_fixture.h"

namespace qel::testing {
namespace {

// Checks the object model against one small set of classes: cCircle inherits from cShape,
// overrides its DRAW and adds RADIUS to the inherited WIDTH, while cOther stands apart with SPIN.
// Two basic classes, integer and none, get a method each so that values without a heap object can
// be receivers too. The tests push a receiver, run one operation and then read the accumulator,
// the returned record or the raised code. They balance the stack themselves.
class ObjectModel : public ModelFixture {
  public:
    void SetUp() override {
        ModelFixture::SetUp();
        shape = makeClass("cShape");
        circle = makeClass("cCircle");
        unrelated = makeClass("cOther");
        fqCreateField(shape, message("WIDTH"), 0, 0);
        fqCreateMethod(shape, message("DRAW"), 0, 0, nullptr);
        fqCreateMethod(circle, message("DRAW"), 0, 0, nullptr);
        fqCreateField(circle, message("RADIUS"), 0, 0);
        fqCreateParent(circle, shape);
        fqCreateMethod(unrelated, message("SPIN"), 0, 0, nullptr);
        fqCreateMethod(basic(kTagInteger), message("DOUBLE"), 0, 0, nullptr);
        fqCreateMethod(basic(kTagNone), message("ISNONE"), 0, 0, nullptr);
        // Inheritance is worked out once every field, method and parent above is in place. The
        // tests rely on the result: circle answers WIDTH, which only shape declares.
        fqInherit();
    }
    ClassRecord* shape = nullptr;
    ClassRecord* circle = nullptr;
    ClassRecord* unrelated = nullptr;
};

TEST_F(ObjectModel, ImmediateValuesDispatchThroughTheirBasicClass) {
    // An integer has no header naming a class, so its tag has to select the basic class whose
    // method is found.
    push(makeInteger(21));
    EXPECT_EQ(fqLookupMethod(machine, message("DOUBLE"))->owner, basic(kTagInteger));
    pop();
    push(gqVoid);
    EXPECT_EQ(fqLookupMethod(machine, message("ISNONE"))->owner, basic(kTagNone));
    // The refused look-up leaves the receiver on the stack, which is why a pop still follows.
    EXPECT_EQ(raised([&] { fqLookupMethod(machine, message("DOUBLE")); }), kRuntimeFailure);
    pop();
}

TEST_F(ObjectModel, AMessageOfAnotherClassAtTheSameColumnIsRefused) {
    // SPIN and DRAW were both first placed in column 0 of their own classes.
    ASSERT_EQ(message("SPIN")->methodColumn, message("DRAW")->methodColumn);
    push(instance(circle));
    // Kept to show that a refused look-up does not move the stack pointer; otherwise the DRAW
    // look-up below would see another receiver.
    Value* stackBefore = machine->stack;
    EXPECT_EQ(raised([&] { fqLookupMethod(machine, message("SPIN")); }), kRuntimeFailure);
    EXPECT_EQ(machine->stack, stackBefore);
    EXPECT_EQ(fqLookupMethod(machine, message("DRAW"))->owner, circle);
    pop();
}

TEST_F(ObjectModel, InheritedLookUpNeedsAProperAncestor) {
    push(instance(circle));
    // A marker other than void, so that the check after the look-up can tell that a successful
    // call clears scratch.
    machine->scratch = Value{kTagType, kernelOffset(shape)};
    EXPECT_EQ(fqLookupInheritedMethod(machine, shape, message("DRAW"))->owner, shape);
    EXPECT_EQ(machine->scratch, gqVoid);
    // The receiver's own class is refused although it has a DRAW method: only a class above it
    // counts. The next two calls fail for a class outside the ancestry, even though it owns SPIN,
    // and for no class at all.
    EXPECT_EQ(raised([&] { fqLookupInheritedMethod(machine, circle, message("DRAW")); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqLookupInheritedMethod(machine, unrelated, message("SPIN")); }), kRuntimeFailure);
    EXPECT_EQ(raised([&] { fqLookupInheritedMethod(machine, nullptr, message("DRAW")); }), kRuntimeFailure);
    pop();
}

TEST_F(ObjectModel, FieldsOfHeapObjectsOnly) {
    push(instance(circle));
    put("WIDTH", makeInteger(3));
    put("RADIUS", makeInteger(4));
    EXPECT_EQ(get("WIDTH"), makeInteger(3));
    EXPECT_EQ(get("RADIUS"), makeInteger(4));
    pop();
    // A plain shape has WIDTH but not RADIUS, which belongs to the subclass. A field never written
    // reads as void, whereas a field the class lacks raises.
    push(instance(shape));
    EXPECT_EQ(get("WIDTH"), gqVoid);
    EXPECT_EQ(raised([&] { get("RADIUS"); }), kRuntimeFailure);
    pop();
    push(makeInteger(1));
    EXPECT_EQ(raised([&] { get("WIDTH"); }), kRuntimeFailure);
    // A put expects two values on the stack, the new value and above it the receiver. Here both
    // are integers, so the receiver has no fields to write.
    push(makeInteger(2));
    EXPECT_EQ(raised([&] { fqPut(machine, message("WIDTH")); }), kRuntimeFailure);
    pop();
    pop();
}

TEST_F(ObjectModel, ConformanceAndSupport) {
    struct Case {
        ClassRecord* of;
        ClassRecord* to;
        bool expected;
    };
    // Conformance runs upwards only: a circle passes as a shape, but a shape does not pass as a
    // circle.
    for (const Case& test : {Case{circle, circle, true}, Case{circle, shape, true},
                             Case{shape, circle, false}, Case{circle, unrelated, false}}) {
        push(instance(test.of));
        // The answer goes to the accumulator and the tested value stays on the stack, so each
        // round ends with its own pop.
        fqConform(machine, test.to);
        EXPECT_EQ(machine->accumulator, makeBoolean(test.expected))
            << test.of->name << " to " << test.to->name;
        pop();
    }
    push(makeInteger(1));
    fqSupply(machine, message("DOUBLE"));
    EXPECT_EQ(machine->accumulator, gqTrue);
    fqSupply(machine, message("WIDTH"));
    EXPECT_EQ(machine->accumulator, gqFalse);
    fqConform(machine, basic(kTagInteger));
    EXPECT_EQ(machine->accumulator, gqTrue);
    pop();
    push(instance(circle));
    // Support covers fields as well as methods, and inherited members as well as the class's own:
    // WIDTH comes from shape, RADIUS and DRAW from circle.
    for (const char* name : {"WIDTH", "RADIUS", "DRAW"}) {
        fqSupply(machine, message(name));
        EXPECT_EQ(machine->accumulator, gqTrue) << name;
    }
    fqSupply(machine, message("SPIN"));
    EXPECT_EQ(machine->accumulator, gqFalse);
    EXPECT_EQ(raised([&] { fqConform(machine, nullptr); }), kRuntimeFailure);
    pop();
}

TEST_F(ObjectModel, DefaultInstancesStringsArraysAndVectors) {
    // For the immediate classes the default instance is the bare tag with payload 0, so nothing
    // has to be followed on the heap.
    for (int tag = 0; tag <= kTagFuture; ++tag) {
        fqCreateRecord(machine, basic(tag));
        EXPECT_EQ(machine->accumulator, makeValue(tag, 0));
    }
    fqCreateRecord(machine, basic(kClassString));
    // The one byte is the terminating zero: an empty string still has data that can be read as a C
    // string.
    EXPECT_EQ(headerOf(machine->accumulator)->dataSize, 1u);
    EXPECT_STREQ(dataOf(headerOf(machine->accumulator)), "");
    fqCreateString(machine, 0, nullptr);
    EXPECT_EQ(headerOf(machine->accumulator)->objectClass, basic(kClassString));
    EXPECT_EQ(raised([&] { fqCreateString(machine, -1, nullptr); }), kRuntimeFailure);
    // The length decides, not the end of the source: five of the eleven characters are copied and
    // a terminator is added.
    fqCreateString(machine, 5, "hello world");
    EXPECT_STREQ(dataOf(headerOf(machine->accumulator)), "hello");

    int32_t numbers[] = {1, -2, 3};
    // The size is given in bytes, 12 for three 32-bit numbers. The vector keeps them as raw data,
    // which holdsValues 0 records, so its contents compare byte for byte.
    fqCreateVector(machine, basic(kClassIntegers), sizeof numbers, numbers);
    HeapHeader* vector = headerOf(machine->accumulator);
    EXPECT_EQ(vector->holdsValues, 0);
    EXPECT_EQ(std::memcmp(dataOf(vector), numbers, sizeof numbers), 0);
    EXPECT_EQ(raised([&] { fqCreateVector(machine, basic(kClassReals), -4, nullptr); }), kRuntimeFailure);

    // Pushed in reverse because the stack grows downwards: the last value pushed lies at
    // machine->stack and becomes element 0, giving 10, 20, 30.
    push(makeInteger(30));
    push(makeInteger(20));
    push(makeInteger(10));
    fqCreateArray(machine, 3, machine->stack);
    Value* elements = slotsOf(headerOf(machine->accumulator));
    EXPECT_EQ(elements[0], makeInteger(10));
    EXPECT_EQ(elements[2], makeInteger(30));
    // Creating the array reads the values but does not take them off, so the three slots are
    // dropped here.
    machine->stack += 3;
    // With no source the elements start as void.
    fqCreateArray(machine, 2, nullptr);
    EXPECT_EQ(slotsOf(headerOf(machine->accumulator))[1], gqVoid);
    EXPECT_EQ(raised([&] { fqCreateRecord(machine, nullptr); }), kRuntimeFailure);
}

TEST_F(ObjectModel, APutIntoAPermanentObjectNeedsTheWriterLock) {
    // One value slot for each field of circle, allocated in the kernel heap instead of the
    // machine's own, which makes the object permanent.
    auto* data = static_cast<Value*>(fqAllocateKernelHeap(circle->fieldSlots * sizeof(Value), circle));
    Value permanent{kTagObject, kernelOffset(data)};
    fqCreateString(machine, 3, "new");
    Value string = machine->accumulator;
    // The value goes below and the receiver on top, the order fqPut reads them in. Both stay there
    // through the refused put, so the same pair serves again once the lock is held.
    push(string);
    push(permanent);
    EXPECT_EQ(raised([&] { fqPut(machine, message("WIDTH")); }), kRuntimeFailure);
    // The refused put must not have written anything before it raised.
    EXPECT_EQ(get("WIDTH"), gqVoid);
    EXPECT_EQ(raised([&] { fqTestHeap(machine, &permanent); }), kRuntimeFailure);

    setKernelWriterHolder(machine);
    // With the lock held the test answers 1 for the permanent object and 0 for the ordinary
    // string. Without it, the permanent object raised.
    EXPECT_EQ(fqTestHeap(machine, &permanent), 1);
    EXPECT_EQ(fqTestHeap(machine, &string), 0);
    fqPut(machine, message("WIDTH"));
    Value stored = get("WIDTH");
    // The string was an ordinary heap object, yet what the field holds is permanent: a permanent
    // object must not refer to something that lives only on a machine's heap.
    EXPECT_EQ(headerOf(stored)->permanent, 1);
    EXPECT_STREQ(dataOf(headerOf(stored)), "new");
    EXPECT_EQ(top(1), stored); // the stack's reference to the value followed it
    clearKernelWriterHolder();
    pop();
    pop();
}

TEST_F(ObjectModel, IdentifierFormsResolveThroughTheFrameModule) {
    ModuleRecord* module = fqCreateModule("Natives");
    module->slotCount = 5;
    // IDs are indexes into this table, and slotCount bounds them: 0 to 4 are valid here, so ID 9
    // is refused.
    module->references = static_cast<Value*>(fqCreateChunk(5 * sizeof(Value)));
    module->references[0] = Value{kTagType, kernelOffset(circle)};
    module->references[1] = Value{kTagMessage, kernelOffset(message("WIDTH"))};
    module->references[2] = Value{kTagType, kernelOffset(shape)};
    module->references[3] = Value{kTagType, 0}; // a class that refers to nothing
    module->references[4] = Value{kTagMessage, kernelOffset(message("DRAW"))};
    // The ID calls find the table through the current frame's module. The frame is a local
    // variable, so machine->frame has to be cleared before the test returns.
    CallFrame frame{machine->stack, nullptr, module};
    machine->frame = &frame;

    fqCreateID(machine, 0);
    push(machine->accumulator);
    push(makeInteger(8));
    // The object is pushed a second time because the receiver must lie above the value. Dropping
    // two slots afterwards removes this copy and the 8, and leaves the first reference as receiver
    // for the calls that follow.
    push(top(1));
    fqPutID(machine, 1);
    machine->stack += 2;
    fqGetID(machine, 1);
    EXPECT_EQ(machine->accumulator, makeInteger(8));
    fqConformID(machine, 2);
    EXPECT_EQ(machine->accumulator, gqTrue);
    fqSupplyID(machine, 4);
    EXPECT_EQ(machine->accumulator, gqTrue);
    EXPECT_EQ(raised([&] { fqGetID(machine, 0); }), kRuntimeFailure);     // a class, not a message
    EXPECT_EQ(raised([&] { fqCreateID(machine, 1); }), kRuntimeFailure);  // a message, not a class
    EXPECT_EQ(raised([&] { fqCreateID(machine, 3); }), kRuntimeFailure);  // payload 0
    EXPECT_EQ(raised([&] { fqConformID(machine, 9); }), kRuntimeFailure); // outside the table
    pop();
    machine->frame = nullptr;
}

} // namespace
} // namespace qel::testing
