// Classes with hundreds of methods: each class answers every message through a column of
// its own table, sends reach the right method, and clashes deep in a long method list are
// still reported.

#include <algorithm>
#include <set>

#include "../codegen/compile_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

class ManyMethods : public CompileFixture {
  protected:
    // Methods M<first> .. M<first + count - 1>, each answering its number plus offset.
    static std::string methods(int first, int count, int offset) {
        std::string text;
        for (int i = first; i < first + count; ++i)
            text +=
                "    M" + std::to_string(i) + "() do result := " + std::to_string(i + offset) + "; end;\n";
        return text;
    }

    // Every own method of owner sits at its message's column; no two share a column, and
    // the table ends at the highest column used.
    static void expectOwnColumns(ClassRecord* owner, size_t expectedCount) {
        std::set<int> columns;
        int highest = -1;
        size_t count = 0;
        for (MethodEntry* method = owner->methodList; method != nullptr; method = method->next) {
            int column = method->message->methodColumn;
            ASSERT_GE(column, 0) << method->message->name;
            ASSERT_LE(column, owner->topMethodColumn) << method->message->name;
            EXPECT_EQ(owner->methodTable[column], method) << method->message->name;
            EXPECT_TRUE(columns.insert(column).second) << method->message->name;
            highest = std::max(highest, column);
            count += 1;
        }
        EXPECT_EQ(count, expectedCount);
        EXPECT_EQ(owner->topMethodColumn, highest);
    }
};

TEST_F(ManyMethods, EachMessageHasAColumnAndSendsReachTheirMethod) {
    // cOther shares M300..M599 with cBig and brings M600..M899 of its own.
    std::string source = "module is M end;\nclass cBig has\n" + methods(0, 600, 0) +
                         "end;\nclass cOther has\n" + methods(300, 600, 1000) +
                         "end;\nobject big is cBig end;\nobject other is cOther end;\n"
                         "program M() do result := big.M0() + big.M599() + big.M300() + other.M300() + "
                         "other.M899(); end;\n";
    LoadOutcome outcome = load(source);
    ASSERT_EQ(outcome.raised, kNoRaise) << (outcome.errors.empty() ? "" : outcome.errors.front());
    ClassRecord* big = fqGetClass("cBig", outcome.module, 0);
    ClassRecord* other = fqGetClass("cOther", outcome.module, 0);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(other, nullptr);
    expectOwnColumns(big, 600);
    expectOwnColumns(other, 600);
    // Declaration order is kept: the newest method heads the list.
    EXPECT_STREQ(big->methodList->message->name, "M599");
    EXPECT_STREQ(other->methodList->message->name, "M899");

    Value value = gqVoid;
    ASSERT_EQ(raised([&] { value = runProgram(outcome.module, "M"); }), kNoRaise);
    EXPECT_EQ(value, makeInteger(0 + 599 + 300 + 1300 + 1899));
}

TEST_F(ManyMethods, ManyMessagesStillReuseGlobalOnes) {
    setLevel(1);
    LoadOutcome library = load("module is L end;\nprogram L() end;\nclass cL has SHARED; Other; end;\n", "L");
    ASSERT_EQ(library.raised, kNoRaise);
    MessageRecord* shared = fqGetMessage("SHARED", nullptr);
    ASSERT_NE(shared, nullptr);
    setLevel(0);
    // Enough messages that the linker screens names; one differs from a global one only
    // in case, another only in its last letter.
    std::string source = "module is M end;\nprogram M() end;\nclass cA has\n" + methods(0, 100, 0) +
                         "    shared() do end;\n    Othe() do end;\nend;\n";
    LoadOutcome outcome = load(source);
    ASSERT_EQ(outcome.raised, kNoRaise) << (outcome.errors.empty() ? "" : outcome.errors.front());
    EXPECT_EQ(outcome.warnings, std::vector<std::string>{"104: shared is imported"});
    EXPECT_EQ(fqCountMessages("shared"), 1);
    ClassRecord* owner = fqGetClass("cA", outcome.module, 0);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->methodList->next->message, shared);
    EXPECT_NE(fqGetMessage("Othe", outcome.module), nullptr);
    EXPECT_NE(fqGetMessage("M50", outcome.module), nullptr);
    EXPECT_EQ(fqGetMessage("M50", nullptr), nullptr);
}

TEST_F(ManyMethods, ClashesAfterManyMethodsAreReported) {
    struct Row {
        std::string features;
        std::string error;
    };
    const Row rows[] = {
        {methods(0, 400, 0) + "    M7() do end;\n", "M7 is already a method of cA"},
        {"    F;\n" + methods(0, 400, 0) + "    F() do end;\n", "F is a field of cA"},
        {methods(0, 400, 0) + "    M399() do end;\n", "M399 is already a method of cA"},
    };
    for (const Row& row : rows) {
        TearDown();
        SetUp();
        errors.clear();
        LoadOutcome outcome =
            load("module is M end;\nprogram M() end;\nclass cA has\n" + row.features + "end;\n");
        EXPECT_EQ(outcome.raised, kReportedErrors) << row.error;
        // Class clashes are the class model's reports.
        EXPECT_EQ(errors, std::vector<std::string>{row.error});
    }
}

} // namespace
