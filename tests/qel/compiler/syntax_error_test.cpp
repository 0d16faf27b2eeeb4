// Syntax errors and recovery: the messages and resynchronisation of each rule's
// recovery set, declaration conflicts, skipped option blocks, and parses that do not
// influence one another.

#include <algorithm>

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

struct ErrorRow {
    std::string source;
    std::vector<std::string> reports;
};

// Kept apart so that rows stay short.
const std::string kInstanceTokens =
    "`STRING` `IDENTIFIER` `[` `binary` `unary` `void` `false` `true` `CHARACTER` "
    "`DECIMAL` `HEXADECIMAL` `RATIONAL` `REAL` `{`";
const std::string kOperandFollow =
    "`;` `]` `,` `(` `)` `:=` `then` `loop` `is?` `has?` `.` `and` `&` `or` `|` "
    "`xor` `^` `@` `=` `<` `>` `<=` `>=` `<>` `+` `-` `*` `/` `%`";
const std::string kExpressionTokens =
    "`STRING` `IDENTIFIER` `program` `[` `(` `argument @` `new` `result` `self` `#argument` `binary` `unary` "
    "`+` `-` `not` `~` `#` `void` `false` `true` `CHARACTER` `DECIMAL` `HEXADECIMAL` `RATIONAL` `REAL` `{`";

// Each row names, in its comment, the rule that fails and the tokens it skips to. Tokens
// a recovery stops at are chosen so that a wrong recovery set would report differently.
const std::vector<ErrorRow>& errorRows() {
    static const std::vector<ErrorRow> rows = {
        // The module rule: skips to the end of input only.
        {"module is M end; x; class c end; object o is 1;", {"1: `x` instead of `EOF`"}},
        {"module is M", {"1: `EOF` instead of `end`"}},
        {"module 5 is M end; class c end;", {"1: `5` instead of `is` `:` `IDENTIFIER`"}},
        {"module M x 1; class c end;", {"1: `x` instead of `is` `:`"}},
        {"", {"1: `EOF` instead of `module`"}},
        // The unit list: skips to "end" or the end of input.
        {"module is M end; class a end class b end; program p() end;",
         {"1: `class` instead of `;`", "1: `end` instead of `EOF`"}},
        // The import list: "end" "export" "include" "use".
        {"module is M import a b c; export x; end;", {"1: `b` instead of `;`", "1: cannot find 'x.q'"}},
        // The export list: "end" "include" "use" (a second "export" is skipped).
        {"module is M export x y; export z; include w; end;",
         {"1: cannot find 'x.q'", "1: `y` instead of `;`", "1: cannot find 'w.q'"}},
        // The include list: "end" "use".
        {"module is M include x y; include z; use g; end;",
         {"1: cannot find 'x.q'", "1: `y` instead of `;`"}},
        // The global list: "end" only (a string after ";" would end the list).
        {"module is M use a b; c; \"s\"; end;", {"1: `b` instead of `;`"}},
        // The property list: "end" only.
        {"module is M end; object o is c with f is 1 g; h is 2; end;", {"1: `g` instead of `;`"}},
        // The parent list: "end" "has".
        {"module is M end; class c is a b; is d; has x; end;", {"1: `b` instead of `;`"}},
        // The feature list: "end" "with".
        {"module is M end; object o is c has m() end x; has y; with f is 1; end;", {"1: `x` instead of `;`"}},
        // The local list: "end" "do" "undo".
        {"module is M end; program p() use a b; use c; undo x; end;", {"1: `b` instead of `;`"}},
        // The assertion list: "end" "use" "external" "do" "undo".
        {"module is M end; class c has m(a) a ) b; external \"native\"; end;", {"1: `)` instead of `;`"}},
        // An argument: "," ")".
        {"module is M end; program p(a, 1 2, b) end;", {"1: `1` instead of `IDENTIFIER` `...`"}},
        // An instance: ";" "]" ",".
        {"module is M end; object o is [c with f is 1; 2 3, 4];", {"1: `2` instead of `end`"}},
        {"module is M end; object o is;", {"1: `;` instead of " + kInstanceTokens}},
        {"module is M end; object o is [1, ];",
         {"1: `]` instead of " + kInstanceTokens + " `debug` `release`"}},
        // The instance stops at "]" without consuming; the unit list then consumes exactly
        // that one token, so two errors at one token do not loop.
        {"module is M end; object o is [1 2]; x", {"1: `2` instead of `]`", "1: `]` instead of `;`"}},
        {"module is M end; object o is c with f is 1; ] x;",
         {"1: `]` instead of `end`", "1: `]` instead of `;`", "1: `x` instead of `EOF`"}},
        // The argument block: the tokens that begin an assertion, and "end" "use" "external"
        // "do" "undo".
        {"module is M end; program p ) ] x; end;", {"1: `)` instead of `(`"}},
        {"module is M end; program main end;", {"1: `end` instead of `(`"}},
        // Item rules, option blocks, classes, programs, objects and routines: ";".
        {"module is M end; class c has x y; z; end;", {"1: `y` instead of `;` `(`"}},
        {"module is M end; class c x y; class d end;", {"1: `x` instead of `end`"}},
        {"module is M end; object o x 1; class c end;", {"1: `x` instead of `is` `:`"}},
        {"module is M end; program p() with end; class c end;",
         {"1: `with` instead of `end` `use` `external` `do` `undo`"}},
        {"module is M end; program p() do := 1; end;",
         {"1: `:=` instead of `end`", "1: `end` instead of `EOF`"}},
        {"module is M end; class c has debug x; ) y; z; end;", {"1: `)` instead of `end`"}},
        {"module is M end; class c has debug x; y end; z; end;",
         {"1: `end` instead of `;` `(`", "1: `EOF` instead of `end`", "1: `EOF` instead of `;`"}},
        // Instructions and expressions.
        {"module is M end; program p() do x y; end;", {"1: `y` instead of " + kOperandFollow}},
        {"module is M end; program p() do x.a y; end;", {"1: `y` instead of `:` " + kOperandFollow}},
        {"module is M end; program p() do self := 1; 3 := 2; end;",
         {"1: `:=` instead of `;`", "1: `:=` instead of `;`"}},
        {"module is M end; program p(n) do share n; end;", {"1: local instead of global"}},
        {"module is M end; program p() do from i := 0; loop i := 1; while i < 10; end; end;",
         {"1: `end` instead of `EOF`"}},
        {"module is M end; program p() do from x; step y; end;",
         {"1: `step` instead of `loop` `while` `until`"}},
        {"module is M end; program p() do {1, 2.5}; end;", {"1: `2.5` instead of `DECIMAL` `HEXADECIMAL`"}},
        {"module is M end; program p() do {true}; end;",
         {"1: `true` instead of `CHARACTER` `DECIMAL` `HEXADECIMAL` `RATIONAL` `REAL` `}`"}},
        {"module is M end; program p() do argument @ i and b; end;", {"1: `and` instead of `;` `:=`"}},
        {"module is M end; program p() do p(1).q; end;", {"1: `.` instead of `;` `:=`"}},
        {"module is M end; program p() do binary not; end;",
         {"1: `not` instead of `and` `&` `or` `|` `xor` `^` `@` `=` `<` `>` `<=` `>=` `<>` `+` `-` `*` `/` "
          "`%`"}},
        {"module is M end; program p() do if a then b; else c; end; x := 1; end;", {}},
        {"module is M end; program p() do if a then b; else c; ) end; end;", {"1: `)` instead of `end`"}},
        {"module is M end; program p() do x := f(a b); end;", {"1: `b` instead of " + kOperandFollow}},
        // A named argument after "..." would address slots beyond the caller's frame.
        {"module is M end; program p(..., b) end;", {"1: `b` instead of `)`"}},
        // Declarations and missing sources.
        {"module is M import a; export x; \"y\"; include z; end;",
         {"1: cannot find 'x.q'", "1: cannot find 'y.q'", "1: cannot find 'z.q'"}},
        {"module is M end; class c has x; y; end; class c end;", {"1: c is already a class"}},
        {"module is M end; object v is 1; program v() end; class X has v; end;",
         {"1: v is an object", "1: v is an object"}},
        // A syntax error inside a skipped option block still fails the load.
        {"module is M end; debug program p() do ) end; end;", {"1: `)` instead of `end`"}},
        {"module is M end; program p() do debug x := ; end; y; end;",
         {"1: `;` instead of " + kExpressionTokens}},
    };
    return rows;
}

class SyntaxErrors : public ParserFixture {
  protected:
    // Parses every row in the order given and checks its reports and its failure.
    void runRows(const std::vector<ErrorRow>& rows) {
        for (const ErrorRow& row : rows) {
            ::testing::internal::CaptureStderr();
            ParseOutcome outcome = parse(row.source);
            ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(outcome.reports, row.reports) << row.source;
            EXPECT_EQ(outcome.raised, row.reports.empty() ? kNoRaise : kReportedErrors) << row.source;
        }
    }
};

TEST_F(SyntaxErrors, ErrorTable) {
    runRows(errorRows());
}

// Recovery state, lexer mode and the option-skip counter never leak from one parse into
// the next: the table gives the same reports backwards.
TEST_F(SyntaxErrors, ErrorTableBackwards) {
    std::vector<ErrorRow> rows = errorRows();
    std::reverse(rows.begin(), rows.end());
    runRows(rows);
    runRows(errorRows());
}

TEST_F(SyntaxErrors, ValidSourceAfterErrorsStillParses) {
    runRows({errorRows().front()});
    ParseOutcome outcome = parse("module is M end; program M() do x := 1; end;");
    EXPECT_EQ(outcome.raised, kNoRaise);
    EXPECT_EQ(outcome.reports, std::vector<std::string>{});
}

TEST_F(SyntaxErrors, ReleaseOptionsCompareWithoutCase) {
    setOptions({"Another", "Extra"});
    ParseOutcome outcome = parse("module is M end; release EXTRA: program kept() end; end; "
                                 "release \"other\": program skipped() end; debug class c end; end; end;");
    EXPECT_EQ(outcome.reports, std::vector<std::string>{});
    EXPECT_EQ(dumpChildren(outcome.parser->programs),
              "(program (name kept) (routine (arguments) (block) (locals) "
              "(block) (block)))");
}

// The kernel record decides option blocks and levels unless a test's settings stand in.
TEST_F(SyntaxErrors, TestSettingsStandInForTheKernels) {
    const std::string source = "module is M end; debug program kept() end; end;";
    gqKernel->debug = 1;
    gqKernel->exportByDefault = 2;
    ParseOutcome outcome = parse(source);
    EXPECT_EQ(firstChild(outcome.parser->programs)->level, 2);
    const char options[] = "Extra\0";
    ParserSettings settings{false, options, 5};
    fqSetParserSettings(&settings);
    EXPECT_EQ(parse(source).parser->programs->count, 0);
    outcome = parse("module is M end; release extra: program kept() end; end;");
    EXPECT_EQ(firstChild(outcome.parser->programs)->level, 5);
    fqSetParserSettings(nullptr);
    EXPECT_EQ(parse(source).parser->programs->count, 1);
}

TEST_F(SyntaxErrors, NestingBeyondTheAttributeStackIsACountedError) {
    std::string source = "module is M end; program p() do x := " + std::string(2000, '(') + "1" +
                         std::string(2000, ')') + "; end;";
    ParseOutcome outcome = parse(source);
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.reports, std::vector<std::string>{"1: too deep nesting"});
    outcome = parse("module is M end; program M() do x := ((1)); end;");
    EXPECT_EQ(outcome.raised, kNoRaise) << "the attribute stack is whole again";
}

} // namespace
