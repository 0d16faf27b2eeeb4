// Code generation: the exact bytes of routines, expressions, conditions and constants,
// and the limits that refuse code without an encoding.

#include "compile_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

using Bytes = std::vector<uint8_t>;

// A routine compiled with the debug flag clear: the length, the skip over the empty name
// table, OP_ARGUMENTS, the locals, body, the drop of the locals and OP_RETURN.
Bytes routine(int arguments, int locals, const Bytes& body) {
    // Offsets in a block count from its first length byte, and the two length bytes are added only
    // below. They put the skip at byte 2, its two-byte target at 3, the empty table at 5 and 6 and
    // OP_ARGUMENTS at 7, hence the target 7. Without locals the body starts at byte 9.
    Bytes code{1, 0, 7, 0, 0, 7, static_cast<uint8_t>(arguments)};
    if (locals > 0) {
        // One OP_NONE serves all the locals, as each OP_PUSH pushes the same value again. Two
        // locals take bytes 9 to 11, so the body then starts at byte 12.
        code.push_back(OP_NONE);
        code.insert(code.end(), static_cast<size_t>(locals), OP_PUSH);
    }
    code.insert(code.end(), body.begin(), body.end());
    if (locals > 0) code.insert(code.end(), {OP_DROP, static_cast<uint8_t>(locals)});
    code.push_back(OP_RETURN);
    // The length counts its own two bytes and is written high byte first: an empty routine has 8
    // bytes at this point and gets 0, 10 in front.
    size_t length = code.size() + 2;
    code.insert(code.begin(), {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    return code;
}

// Negative operands are single bytes in two's complement, so s8(-2) is 254.
uint8_t s8(int n) {
    return static_cast<uint8_t>(n);
}

// The operand is written high byte first. Shifting the unsigned copy gives a negative number its
// two's complement bytes: -1 becomes OP_INTEGER and four times 255.
Bytes integer(int32_t n) {
    auto u = static_cast<uint32_t>(n);
    return {OP_INTEGER, uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}

// The left operand is a copy that is extended and answered, so sums chain without changing their
// operands. A bare braced list cannot stand beside an operator, which is why the rows spell out
// Bytes{...}.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class Codegen : public CompileFixture {
  protected:
    // The first program's block of a module compiled (not linked) without errors.
    Bytes compiled(const std::string& units) {
        LoadOutcome outcome = load("module is M end;\n" + units, "M", true);
        EXPECT_EQ(outcome.raised, kNoRaise) << units;
        EXPECT_EQ(outcome.errors, std::vector<std::string>{}) << units;
        // After a raise the parser's tree is not read and the answer is empty.
        return outcome.raised == kNoRaise ? programBytes(outcome.parser) : Bytes{};
    }
    // The error reports of a module whose compilation fails.
    std::vector<std::string> refused(const std::string& units) {
        // Only the kind of raise is checked here; the texts, in the form "line: text", are left to
        // the caller to compare.
        LoadOutcome outcome = load("module is M end;\n" + units, "M", true);
        EXPECT_EQ(outcome.raised, kReportedErrors) << units;
        return outcome.errors;
    }
};

// Jump targets in the rows are absolute. With one local the body of the `if` row starts at byte
// 11: the fetch of c takes 11 and 12, the false jump 13 to 15, the constant 16 to 20, the store 21
// and 22 and the closing jump 23 to 25, so both jumps lead to 26, the drop of the local. In the
// `check` row the constant starts at 9 and the jump at 14, so a true value skips byte 17 and lands
// on OP_RETURN at 18.
TEST_F(Codegen, ExactBytes) {
    struct Row {
        std::string source;
        Bytes expected;
    };
    // Global names take slots 0, 1, ... in order of first use; the module's name M is
    // used last, at the end of the source.
    const Row rows[] = {
        {"program p() end;", Bytes{0, 10, 1, 0, 7, 0, 0, 7, 0, 70}},
        {"program p() use a; b; do a + b; end;",
         routine(0, 2, {32, s8(-2), 43, 39, 1, 43, 32, s8(-1), 43, OP_BINARY_PLUS, 17, 41, 3})},
        {"program p() use a; do -a; end;",
         routine(0, 1, {39, 0, 43, 32, s8(-1), 43, OP_UNARY_MINUS, 17, 41, 2})},
        {"program p(u, v) do x.f(y, ...); end;",
         routine(2, 0, {44, s8(-2), 9, 2, 43, 40, s8(-1), 43, 9, 0, 43, 9, 1, 17, 42, 1})},
        {"program p() do [1, 2]; end;",
         routine(0, 0, integer(2) + Bytes{43} + integer(1) + Bytes{43, 39, 2, 16, 41, 2})},
        {"program p() use x; do if c then x := 1; end; end;",
         routine(0, 1, Bytes{9, 0, 68, 0, 26} + integer(1) + Bytes{37, s8(-1), 64, 0, 26})},
        {"program p() do binary <=; unary #; end;", routine(0, 0, {OP_BINARY_LESS_EQUAL, OP_UNARY_HASH})},
        {"program p(a) do result := a; self; #argument; program; end;",
         routine(1, 0, {32, 3, 37, 0, OP_SELF, OP_COUNT, OP_LOAD_PROGRAM})},
        {"program p() do x.f := 1; x.f; end;",
         routine(0, 0, integer(1) + Bytes{43, 9, 0, 43, 9, 1, 22, 41, 2, 9, 0, 43, 9, 1, 21, 41, 1})},
        {"program p() do g := x is? T; x has? m; new T; end;",
         routine(0, 0, {9, 1, 43, 9, 2, 18, 41, 1, 13, 0, 9, 1, 43, 9, 3, 24, 41, 1, 9, 2, 19})},
        {"program p() do self.T:m(1); q(); end;",
         routine(0, 0, integer(1) + Bytes{43, 39, 1, 43, 36, 43, 9, 0, 43, 9,  1, 45,
                                          23, 41, 3, 39, 0,  43, 9, 2, 25, 41, 1})},
        {"program p() do share v; argument @ 2; void; true; false; end;",
         routine(0, 0, Bytes{11, 0} + integer(2) + Bytes{34, 80, 82, 81})},
        {"program p() do 'A'; 1:2; end;", routine(0, 0, {83, 0, 0, 0, 65, 85, 0, 0, 0x80, 0})},
        {"program p() do {}; {1, -1}; end;", routine(0, 0, {91, 0, 97, 8, 0, 0, 0, 1, 255, 255, 255, 255})},
        {"program p() do check 1; end;", routine(0, 0, integer(1) + Bytes{OP_JUMP_TRUE_LONG, 0, 18, 52})},
    };
    // The message is evaluated only on a mismatch, when the source is compiled once more to list
    // its code.
    for (const Row& row : rows)
        EXPECT_EQ(compiled(row.source), row.expected) << row.source << "\n"
                                                      << disassemble(compiled(row.source));
}

// The length of a string constant includes its closing zero, so 254 characters give 255, the
// largest one-byte length, and 255 characters give 256 and need the long form. Both routines have
// no locals, so the constant's opcode is at byte 9.
TEST_F(Codegen, LongAndShortConstants) {
    std::string text254(254, 'a');
    std::string text255(255, 'b');
    Bytes shortString = compiled("program p() do \"" + text254 + "\"; end;");
    // Guards the iterators below, since compiled() answers an empty vector after a raise.
    ASSERT_GT(shortString.size(), 11u);
    EXPECT_EQ(Bytes(shortString.begin() + 9, shortString.begin() + 11), (Bytes{OP_STRING, 255}));
    Bytes longString = compiled("program p() do \"" + text255 + "\"; end;");
    EXPECT_EQ(Bytes(longString.begin() + 9, longString.begin() + 12), (Bytes{OP_STRING_LONG, 1, 0}));
    // In the long form the opcode is at 9, the length at 10 and 11 and the text from 12 on, so the
    // closing zero follows 255 characters later, at 267.
    EXPECT_EQ(longString[12 + 255], 0);

    // Writes the source of a vector constant; vector(3) gives {0, 1, 2}.
    auto vector = [](int count) {
        std::string text = "{";
        for (int i = 0; i < count; ++i)
            text += (i == 0 ? "" : ", ") + std::to_string(i);
        return text + "}";
    };
    // The length counts bytes, four for each integer: 63 integers take 252 and fit the short form,
    // while 64 take 256, written as 1, 0.
    Bytes shortVector = compiled("program p() do " + vector(63) + "; end;");
    EXPECT_EQ(Bytes(shortVector.begin() + 9, shortVector.begin() + 11), (Bytes{OP_INTEGERS, 252}));
    Bytes longVector = compiled("program p() do " + vector(64) + "; end;");
    EXPECT_EQ(Bytes(longVector.begin() + 9, longVector.begin() + 12), (Bytes{OP_INTEGERS_LONG, 1, 0}));
}

TEST_F(Codegen, DebugNameTablePositionsAndAssertions) {
    // The flag has to be set before the source is loaded, because it decides what the compiler
    // emits.
    setDebug(true);
    Bytes code = compiled("program p(a)\n a; do end;");
    // Skip, name table {1, 'a', 0, 0}, file 0, line 2, arguments 1, the assertion at its
    // line, return.
    Bytes expected{0, 0, 1, 0, 9, 1, 'a', 0, 0, 4, 0, 6, 2, 7, 1, 6, 3, 32, 3, 66, 0, 23, 52, 70};
    expected[1] = static_cast<uint8_t>(expected.size());
    EXPECT_EQ(code, expected) << disassemble(code);

    setDebug(false);
    // With the flag clear the name table is empty, and the file, the lines and the assertion `a`
    // leave no code at all.
    EXPECT_EQ(compiled("program p(a)\n a; do end;"), routine(1, 0, {}));
}

TEST_F(Codegen, UndoPartsAndRedo) {
    // The do part ends with its own drop of the local and its own return, so the undo part behind
    // them is reached only through the target that OP_DO holds.
    Bytes code = compiled("program p() use a; do a := 1; undo redo; end;");
    // Label 0 lies before OP_DO; the undo part clears the error and jumps back to it.
    Bytes expected{0, 0, 1, 0, 7, 0, 0, 7, 0, 80, 43, 48, 0, 0};
    expected = expected + integer(1) + Bytes{37, s8(-1), 51, 41, 1, 70, 53, 65, 11, 50};
    expected[1] = static_cast<uint8_t>(expected.size());
    // OP_DO starts at byte 11 and its target's low byte is at 13. The undo part is the last four
    // bytes of the 29, so the target is 25; the jump back names 11, which is OP_DO itself, so that
    // the do part is entered anew.
    expected[13] = static_cast<uint8_t>(expected.size() - 4);
    EXPECT_EQ(code, expected) << disassemble(code);
}

TEST_F(Codegen, LoopsJumpBackToTheirTop) {
    // The header ends at byte 8, the local takes 9 and 10 and the assignment i := 0 takes 11 to
    // 17, so the loop's top is at 18. The test comes first, so its exit is a forward jump, which
    // takes the long form however near its target is.
    Bytes code = compiled("program p() use i; do from i := 0; while i < 3 loop i := i + 1; end; end;");
    Bytes text = code;
    std::string listing = disassemble(code);
    EXPECT_NE(listing.find("jump.false.long"), std::string::npos) << listing;
    // The backward jump to the loop's top (byte 18) is short.
    EXPECT_NE(listing.find("jump 18"), std::string::npos) << listing;

    // With the test last, one conditional jump is enough: it goes back to the top as long as the
    // condition is false, and being backward it is short. The `from` part is the same, so the top
    // is again at 18.
    code = compiled("program p() use i; do from i := 0; loop i := i + 1; until 3 < i; end;");
    listing = disassemble(code);
    EXPECT_NE(listing.find("jump.false 18"), std::string::npos) << listing;
}

TEST_F(Codegen, RefusedCode) {
    // Makes distinct names, as the numbers keep them apart: names("a", 3, ", ") gives a0, a1, a2.
    auto names = [](const char* prefix, int count, const char* separator) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i == 0 ? "" : separator) + std::string(prefix) + std::to_string(i);
        return text;
    };
    auto ones = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += i == 0 ? "1" : ", 1";
        return text;
    };
    struct Row {
        std::string source;
        std::string report;
    };
    // The first two rows show that `redo` is refused in a do part even when an undo part follows
    // it. Each of the others is one past the largest form accepted below.
    const Row rows[] = {
        {"program p() do redo; end;", "2: `redo` outside an undo part"},
        {"program p() do redo; undo end;", "2: `redo` outside an undo part"},
        {"program p(" + names("a", 125, ", ") + ") end;", "2: too many arguments (125)"},
        {"program p() use " + names("l", 128, "; ") + "; end;", "2: too many variables (128)"},
        {"program p() do x.f(" + ones(126) + "); end;", "2: too many parameters (126)"},
        {"program p() do self.T:f(" + ones(126) + "); end;", "2: too many parameters (126)"},
        {"program p() do (q)(" + ones(127) + "); end;", "2: too many parameters (127)"},
        {"program p() do [" + ones(128) + "]; end;", "2: too many elements (128)"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(refused(row.source), std::vector<std::string>{row.report}) << row.source.substr(0, 40);

    // The largest encodable forms compile and verify.
    compiled("program p(" + names("a", 124, ", ") + ") use " + names("l", 127, "; ") + "; end;");
    // These limits keep the count that is dropped after a call or literal within a signed byte. A
    // method call drops its parameters, their count and the receiver, 125 + 2 = 127; calling the
    // value q drops the parameters and the count, 126 + 1 = 127; an array drops its 127 elements.
    compiled("program p() do x.f(" + ones(125) + "); (q)(" + ones(126) + "); [" + ones(127) + "]; end;");
    compiled("program p() do x.f(" + ones(125) + ", ...); end;");
}

// Nodes made by hand: sizes the lexer's buffers would not hold.
class CodegenNodes : public Codegen {
  protected:
    // The base class has to build the kernel first. The tests here do not go through load(), which
    // sets up a parser for its own sources, so they need a current one; the fixture's TearDown
    // clears gqParser again.
    void SetUp() override {
        Codegen::SetUp();
        gqParser = fqCreateParser();
    }
    // count constant nodes linked as siblings (without the quadratic append).
    ParseNode* chain(uint32_t count) {
        // Keeping the last node at hand makes each link a single step, so 100,000 nodes take
        // linear time. Links are kernel offsets, not pointers, and the nodes hold 0, 1, 2 and so
        // on in order.
        ParseNode* first = nullptr;
        ParseNode* last = nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            ParseNode* node = fqCreateNode(NodeKind::IntegerConstant);
            node->payload = i;
            if (last != nullptr)
                last->next = kernelOffset(node);
            else
                first = node;
            last = node;
        }
        return first;
    }
    // The list holds its first child in payload and the number of children in 16 bits, so a count
    // above 65535 would wrap; the callers stay at 30000 and 16384.
    ParseNode* listOf(NodeKind kind, uint32_t count) {
        ParseNode* list = fqCreateNode(kind);
        list->payload = kernelOffset(chain(count));
        list->count = static_cast<uint16_t>(count);
        return list;
    }
    // Runs body on a fresh routine, expects it to raise kReportedErrors and answers the texts
    // reported. The observer is a plain function without captures, so the vector reaches it
    // through the context pointer.
    std::vector<std::string> reportsOf(const std::function<void()>& body) {
        std::vector<std::string> texts;
        setParserReportObserver(
            [](void* context, bool, const char*, int32_t, const char* text) {
                static_cast<std::vector<std::string>*>(context)->push_back(text);
            },
            &texts);
        fqResetReportedErrors();
        EXPECT_EQ(raised([&] {
                      fqBeginRoutine();
                      body();
                  }),
                  kReportedErrors);
        fqResetReportedErrors();
        return texts;
    }
};

TEST_F(CodegenNodes, HugeLiteralsAreReportedNotOverflowed) {
    // 100,000 parameters are pushed without recursion until the block is full.
    ParseNode* elements = chain(100000);
    EXPECT_EQ(reportsOf([&] { fqCompileParameter(elements); }), std::vector<std::string>{"too long routine"});

    // An array literal whose count (modulo 65536) would still exceed a signed byte.
    ParseNode* literal = fqCreateNode(NodeKind::ArrayLiteral);
    fqAppendNode(literal, listOf(NodeKind::ParameterList, 30000));
    EXPECT_EQ(reportsOf([&] { fqCompileNode(literal); }),
              std::vector<std::string>{"too many elements (30000)"});

    // The smallest count whose byte length, 16384 * 4 = 65536, no longer fits the two-byte length
    // of the long form.
    ParseNode* vector = listOf(NodeKind::Integers, 16384);
    EXPECT_EQ(reportsOf([&] { fqCompileNode(vector); }), std::vector<std::string>{"too long VECTOR (16384)"});

    // With its closing zero the string takes 65536 bytes, one more than a two-byte length can
    // hold. The node's 16-bit count reads 0 for it, so the report of 65535 shows that the length
    // is not taken from that field alone.
    std::string text(65535, 'x');
    ParseNode* string = fqCreateNode(NodeKind::StringConstant);
    fqSetNodeString(string, fqCreateName(text.c_str()));
    string->count = 0; // 65536 modulo 65536
    EXPECT_EQ(reportsOf([&] { fqCompileNode(string); }), std::vector<std::string>{"too long STRING (65535)"});

    ParseNode* external = fqCreateNode(NodeKind::ExternalCall);
    // One past the largest number that a two-byte operand can hold.
    external->payload = 65536;
    EXPECT_EQ(reportsOf([&] { fqCompileNode(external); }), std::vector<std::string>{"too many externals"});
}

} // namespace

namespace {

TEST(Disassembler, ListsOneInstructionPerLine) {
    // The skip at byte 2 leads to 9, so bytes 5 to 8 are listed as data rather than as
    // instructions. The string's length 3 covers "hi" and its zero, and the integers' length 4 is
    // in bytes, which makes one number.
    const Bytes block{0, 22, 1, 0, 9, 1, 'a', 0, 0, 89, 3, 'h', 'i', 0, 97, 4, 0, 0, 0, 7, 65, 2};
    EXPECT_EQ(qel::disassemble(block), "length 22\n"
                                       "    2  skip.long 9\n"
                                       "    5  data 1 a 0\n"
                                       "    9  string 3 \"hi\"\n"
                                       "   14  integers 4 {7}\n"
                                       "   20  jump 2\n");
    // An unknown opcode ends the listing, as its operands cannot be told: byte 3 is not shown. A
    // length of 4 over three bytes lists no instruction, and a fetch in the last byte is named
    // without its operand.
    EXPECT_EQ(qel::disassemble(Bytes{0, 4, 200, 0}), "length 4\n    2  invalid opcode 200\n");
    EXPECT_EQ(qel::disassemble(Bytes{0, 4, 9}), "length 4\nlength beyond the block\n");
    EXPECT_EQ(qel::disassemble(Bytes{0, 3, 9}), "length 3\n    2  fetch (operand cut short)\n");
}

} // namespace
