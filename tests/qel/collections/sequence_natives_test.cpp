// ANY, DUMMY, ARRAY and vector natives through call frames: answers, in-place changes,
// sends to elements (INTEGER answers "binary <", "binary *" and "Compare" here) and
// refused positions; each table also runs with a collection at every allocation.

#include "natives_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Runs the natives on small literal sequences and checks what each answers or changes, once
// normally and once with the heap under stress. Each call makes fresh operands and leaves the
// native's answer in `answered` and the receiver in `selfAfter`, so natives that work in place are
// checked through the second. Both must be read before the next call or allocation, since they may
// point to heap objects that are no longer on the live stack. Plain numbers in argument lists
// become INTEGER values, and positions count from 1.
class SequenceNatives : public NativesFixture, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        NativesFixture::SetUp();
        // Stress is switched on only after the base fixture has built its kernel and methods, so
        // it applies to the operands and natives of the test itself.
        setHeapStress(GetParam());
    }
};

using A = Arg;
using Elements = std::vector<uint32_t>;

TEST_P(SequenceNatives, ArraysCutJoinAndChange) {
    ASSERT_EQ(call(ArrayCount, A::array({1, 2, 3}), {}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(3));
    ASSERT_EQ(call(ArrayGetAt, A::array({1, 2, 3}), {2}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(2));
    // The new value comes first and the position second: position 3 is slot index 2. A heap string
    // is stored so that the array holds a reference and not just an immediate.
    ASSERT_EQ(call(ArrayPutAt, A::array({1, 2, 3}), {A::string("x"), 3}), kNoRaise);
    EXPECT_EQ(textOf(slotsOf(headerOf(selfAfter))[2]), "x");
    ASSERT_EQ(call(ArrayMerge, A::array({1, 2}), {A::array({3})}), kNoRaise);
    EXPECT_EQ(arrayOf(answered), (Elements{1, 2, 3}));
    // Takes a position and a count: 2 elements from position 2 give {2, 3}.
    ASSERT_EQ(call(ArrayTake, A::array({1, 2, 3, 4}), {2, 2}), kNoRaise);
    EXPECT_EQ(arrayOf(answered), (Elements{2, 3}));
    // Growing an array fills the new slots with gqVoid; a vector gets zeros instead.
    ASSERT_EQ(call(ArrayResize, A::array({1, 2}), {3}), kNoRaise);
    EXPECT_EQ(slotsOf(headerOf(answered))[2], gqVoid);
    ASSERT_EQ(call(ArrayReverse, A::array({1, 2, 3}), {}), kNoRaise);
    EXPECT_EQ(arrayOf(selfAfter), (Elements{3, 2, 1}));
    // Arguments are source, destination and count: the three elements from position 2 move to
    // position 1 and the last 4 stays where it was. The ranges overlap, so copying from the back
    // would spread the 4 over the whole array.
    ASSERT_EQ(call(ArrayMunger, A::array({1, 2, 3, 4}), {2, 1, 3}), kNoRaise);
    EXPECT_EQ(arrayOf(selfAfter), (Elements{2, 3, 4, 4}));
}

TEST_P(SequenceNatives, ArraySendsAndSearches) {
    A less = A::message("binary <");
    // The message goes to each element with the rest of the arguments, so this asks 5 < 3, then 1
    // < 3, and answers position 2. The search from the end asks 7, then 2, and answers 3.
    ASSERT_EQ(call(ArrayFirstThat, A::array({5, 1, 2, 7}), {less, 3}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(2));
    ASSERT_EQ(call(ArrayLastThat, A::array({5, 1, 2, 7}), {less, 3}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(3));
    // The search starts after the given position: from 1 it tries 5, then 2, and answers 3.
    // Backwards from 3 it tries 5, then 1, and answers 1. With nothing left on that side the
    // answer is 0, which is no valid position.
    ASSERT_EQ(call(ArrayNextThat, A::array({1, 5, 2}), {1, less, 3}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(3));
    ASSERT_EQ(call(ArrayNextThat, A::array({1, 2}), {2, less, 3}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(0));
    ASSERT_EQ(call(ArrayPreviousThat, A::array({1, 5, 2}), {3, less, 3}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(1));
    ASSERT_EQ(call(ArrayPreviousThat, A::array({1, 2}), {1, less, 3}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(0));
    // An empty array sends nothing, so even a message without a method raises nothing here.
    ASSERT_EQ(call(ArrayFirstThat, A::array({}), {A::message("NoMethodAnywhere")}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(0));
    // The answers replace the elements of the receiver itself.
    ASSERT_EQ(call(ArrayMap, A::array({1, 2, 3}), {A::message("binary *"), 10}), kNoRaise);
    EXPECT_EQ(arrayOf(selfAfter), (Elements{10, 20, 30}));
    // Answers of the sends are not required to be BOOLEAN here, unlike in the searches.
    ASSERT_EQ(call(ArrayEachUp, A::array({1, 2}), {A::message("binary *"), 2}), kNoRaise);
    // A search whose answer is not a BOOLEAN, and a message no element answers.
    EXPECT_EQ(call(ArrayFirstThat, A::array({1}), {A::message("binary *"), 2}), kRuntimeFailure);
    EXPECT_EQ(call(ArrayEachDown, A::array({1}), {A::message("NoMethodAnywhere")}), kRuntimeFailure);
}

TEST_P(SequenceNatives, VectorsCutJoinAndChange) {
    ASSERT_EQ(call(VectorCount, A::integers({1, 2, 3}), {}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(3));
    // The vector's class supplies the tag of the answer: an element of CHARACTERS comes back as a
    // CHARACTER.
    ASSERT_EQ(call(VectorGetAt, A::integers({'a', 'b'}, kClassCharacters), {2}), kNoRaise);
    EXPECT_EQ(answered, makeValue(kTagCharacter, 'b'));
    // The payload is stored as it is: a REAL with payload 77 goes into INTEGERS as the element 77,
    // without conversion.
    ASSERT_EQ(call(VectorPutAt, A::integers({1, 2}), {makeValue(kTagReal, 77), 1}), kNoRaise);
    EXPECT_EQ(elementsOf(selfAfter), (Elements{77, 2}));
    // The receiver's class decides the class of the result, and the other vector's elements are
    // joined on as raw payloads.
    ASSERT_EQ(call(VectorMerge, A::integers({1}, kClassReals), {A::integers({2, 3})}), kNoRaise);
    EXPECT_EQ(elementsOf(answered), (Elements{1, 2, 3}));
    EXPECT_EQ(headerOf(answered)->objectClass, basic(kClassReals));
    ASSERT_EQ(call(VectorTake, A::integers({1, 2, 3}), {3, 1}), kNoRaise);
    EXPECT_EQ(elementsOf(answered), (Elements{3}));
    ASSERT_EQ(call(VectorResize, A::integers({1, 2}), {4}), kNoRaise);
    EXPECT_EQ(elementsOf(answered), (Elements{1, 2, 0, 0}));
    ASSERT_EQ(call(VectorReverse, A::integers({1, 2, 3}), {}), kNoRaise);
    EXPECT_EQ(elementsOf(selfAfter), (Elements{3, 2, 1}));
    // Here the overlap runs the other way: 1, 2, 3 move from position 1 to 2. Copying from the
    // front would give {1, 1, 1, 1}.
    ASSERT_EQ(call(VectorMunger, A::integers({1, 2, 3, 4}), {1, 2, 3}), kNoRaise);
    EXPECT_EQ(elementsOf(selfAfter), (Elements{1, 1, 2, 3}));
    // The two new elements overwrite positions 3 and 4; the length does not change.
    ASSERT_EQ(call(VectorReplace, A::integers({1, 2, 3, 4}), {A::integers({8, 9}), 3}), kNoRaise);
    EXPECT_EQ(elementsOf(selfAfter), (Elements{1, 2, 8, 9}));
    ASSERT_EQ(call(VectorHash, A::integers({1, 2}), {100}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(4));
    ASSERT_EQ(call(VectorMap, A::integers({1, 2}), {A::message("binary *"), 3}), kNoRaise);
    EXPECT_EQ(elementsOf(selfAfter), (Elements{3, 6}));
    // An answer without the element tag (BOOLEAN for INTEGERS) raises.
    EXPECT_EQ(call(VectorMap, A::integers({1, 2}), {A::message("binary <"), 3}), kRuntimeFailure);
}

TEST_P(SequenceNatives, VectorComparisons) {
    struct Row {
        const char* name;
        NativeFunction native;
        Elements self;
        std::vector<Arg> arguments;
        // Comparisons answer -1, 0 or 1; searches answer a position, or 0 when nothing is found.
        int32_t expected;
    };
    // When one vector is the beginning of the other, the shorter is less. VectorFind takes the
    // pattern and a start: {2, 3} from position 3 skips the match at 2 and answers 4, and an empty
    // pattern matches at the start itself. VectorFindAt looks for one element: 7 from position 2
    // in {7, 6, 7} is found at 3.
    const Row rows[] = {
        {"shorter", VectorCompare, {1, 2}, {A::integers({1, 2, 3})}, -1},
        {"longer", VectorCompare, {1, 2, 3}, {A::integers({1, 2})}, 1},
        {"same", VectorCompare, {1, 2}, {A::integers({1, 2})}, 0},
        {"first difference", VectorCompare, {1, 3}, {A::integers({1, 2})}, 1},
        {"empty", VectorCompare, {}, {A::integers({})}, 0},
        {"find", VectorFind, {1, 2, 3, 2, 3}, {A::integers({2, 3}), 3}, 4},
        {"find none", VectorFind, {1, 2, 3}, {A::integers({3, 4}), 1}, 0},
        {"find empty pattern", VectorFind, {1, 2}, {A::integers({}), 2}, 2},
        {"find at", VectorFindAt, {5, 6, 7}, {7, 1}, 3},
        {"find at from start", VectorFindAt, {7, 6, 7}, {7, 2}, 3},
        {"find at none", VectorFindAt, {5, 6}, {9, 1}, 0},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(call(row.native, A::integers(row.self), row.arguments), kNoRaise) << row.name;
        EXPECT_EQ(answered, makeInteger(row.expected)) << row.name;
    }
}

TEST_P(SequenceNatives, BadPositionsRaiseRuntimeFailure) {
    struct Row {
        const char* name;
        NativeFunction native;
        // Held as an Arg and not as elements, because some rows give a native a receiver of the
        // wrong kind.
        Arg self;
        std::vector<Arg> arguments;
    };
    // Ranges must fit as a whole, not just at their start: taking 2 from position 2 of {1, 2}
    // would need a third element. The munger rows overrun once at the destination (2 elements to
    // position 2) and once at the source (2 elements from position 2). Other rows pass a zero or
    // negative number, or an operand of the wrong kind.
    const Row rows[] = {
        {"array get 0", ArrayGetAt, A::array({1}), {0}},
        {"array get past end", ArrayGetAt, A::array({1}), {2}},
        {"array put past end", ArrayPutAt, A::array({1}), {5, 2}},
        {"array take past end", ArrayTake, A::array({1, 2}), {2, 2}},
        {"array resize negative", ArrayResize, A::array({1}), {-1}},
        {"array munger out", ArrayMunger, A::array({1, 2}), {1, 2, 2}},
        {"array merge string", ArrayMerge, A::array({1}), {A::string("x")}},
        {"array count of a string", ArrayCount, A::string("abc"), {}},
        {"array map without message", ArrayMap, A::array({1}), {3}},
        {"vector get past end", VectorGetAt, A::integers({1}), {2}},
        {"vector put 0", VectorPutAt, A::integers({1}), {1, 0}},
        {"vector take negative", VectorTake, A::integers({1}), {1, -1}},
        {"vector munger out", VectorMunger, A::integers({1, 2}), {2, 1, 2}},
        {"vector replace out", VectorReplace, A::integers({1, 2}), {A::integers({1, 2}), 2}},
        {"vector hash zero", VectorHash, A::integers({1}), {0}},
        {"vector resize negative", VectorResize, A::integers({1}), {-5}},
        {"vector find start", VectorFind, A::integers({1}), {A::integers({1}), 3}},
        {"vector find at start", VectorFindAt, A::integers({1}), {1, 0}},
        {"vector find at heap value", VectorFindAt, A::integers({1}), {A::string("x"), 1}},
        {"vector count of an array", VectorCount, A::array({1}), {}},
    };
    // A row that fails does not stop the others, and call puts the stack back after a raise, so
    // rows do not affect each other.
    for (const Row& row : rows)
        EXPECT_EQ(call(row.native, row.self, row.arguments), kRuntimeFailure) << row.name;
}

TEST_P(SequenceNatives, EqualityAndClones) {
    // The two strings are separate heap objects, so a true answer must come from their contents.
    ASSERT_EQ(call(AnyEqual, A::string("abc"), {A::string("abc")}), kNoRaise);
    EXPECT_EQ(answered, gqTrue);
    // 0x3F800000 is the bit pattern of 1.0, yet an INTEGER and a REAL are not equal whatever
    // number they stand for.
    ASSERT_EQ(call(AnyEqual, makeInteger(1), {makeValue(kTagReal, 0x3F800000)}), kNoRaise);
    EXPECT_EQ(answered, gqFalse);
    ASSERT_EQ(call(AnyNotEqual, A::string("abc"), {A::string("abd")}), kNoRaise);
    EXPECT_EQ(answered, gqTrue);
    // Equal elements are not enough; the classes of the vectors must match too.
    ASSERT_EQ(call(AnyEqual, A::integers({1}), {A::integers({1}, kClassReals)}), kNoRaise);
    EXPECT_EQ(answered, gqFalse);
    // Unlike AnyEqual, this does not look at contents: two separate strings with the same text are
    // not equal.
    ASSERT_EQ(call(Dummy_EQUAL, A::string("abc"), {A::string("abc")}), kNoRaise);
    EXPECT_EQ(answered, gqFalse);
    ASSERT_EQ(call(Dummy_NOT_EQUAL, makeInteger(3), {makeInteger(3)}), kNoRaise);
    EXPECT_EQ(answered, gqFalse);
    ASSERT_EQ(call(AnyClone, A::array({1, 2}), {}), kNoRaise);
    // Different payloads show that the clone is a new heap object. It must also keep holdsValues,
    // which marks its data as Values and not raw elements.
    EXPECT_NE(answered.payload, selfAfter.payload);
    EXPECT_EQ(arrayOf(answered), (Elements{1, 2}));
    EXPECT_EQ(headerOf(answered)->holdsValues, 1);
    // An immediate has no heap object to copy, so the clone is the same value.
    ASSERT_EQ(call(AnyClone, makeInteger(9), {}), kNoRaise);
    EXPECT_EQ(answered, makeInteger(9));
}

// Every test above runs twice, and the suffix Plain or Stress in its name tells which heap mode
// failed.
INSTANTIATE_TEST_SUITE_P(Collector, SequenceNatives, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Stress" : "Plain"; });

} // namespace
