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

const std::vector<ErrorRow>& errorRows() {
    static const std::vector<ErrorRow> rows = {
        {"module is M end; class c end; x", {"1: `x` instead of `EOF`"}},
        {"module is M end; class a end class b end;",
         {"1: `class` instead of `;`", "1: `end` instead of `EOF`"}},
        {"module is M",
         {"1: `EOF` instead of `end` `import` `export` `include` `use`",
          "1: `EOF` instead of `end` `export` `include` `use`", "1: `EOF` instead of `end` `include` `use`",
          "1: `EOF` instead of `end` `use`", "1: `EOF` instead of `end`"}},
        {"module is M import a b; end;", {"1: `b` instead of `;`"}},
        {"module is M import a; export x; \"y\"; include z; end;",
         {"1: cannot find 'x.q'", "1: cannot find 'y.q'", "1: cannot find 'z.q'"}},
        {"module is M use a b; end;", {"1: `b` instead of `;`"}},
        {"module is M end; class c is a b; has x; end;",
         {"1: `b` instead of `:` `end` `;` `has` `with` `]` `,` `(` `)` `:=` `then` `loop` `is?` `has?` `.` "
          "`!` `and` `&` `or` `|` `xor` `^` `@` `=` `<` `>` `<=` `>=` `<>` `+` `-` `*` `/` `%`"}},
        {"module is M end; class c has x y; end;", {"1: `y` instead of `;` `(`"}},
        {"module is M end; object o is;",
         {"1: `;` instead of `STRING` `IDENTIFIER` `[` `binary` `unary` `void` `false` `true` `CHARACTER` "
          "`DECIMAL` `HEXADECIMAL` `RATIONAL` `REAL` `{`"}},
        {"module is M end; object o x 1;", {"1: `x` instead of `is` `:`"}},
        {"module is M end; object o is c with f 1; end;", {"1: `1` instead of `is` `:`"}},
        {"module is M end; object o is [1, ];",
         {"1: `]` instead of `STRING` `IDENTIFIER` `[` `binary` `unary` `void` `false` `true` `CHARACTER` "
          "`DECIMAL` `HEXADECIMAL` `RATIONAL` `REAL` `{` `debug` `release`"}},
        {"module is M end; object o is [1 2];", {"1: `2` instead of `]`", "1: `]` instead of `;`"}},
        {"module is M end; program p() with end;",
         {"1: `with` instead of `end` `use` `external` `do` `undo`"}},
        {"module is M end; program p(a, 1) end;", {"1: `1` instead of `IDENTIFIER` `...`"}},
        {"module is M end; program p(..., b) end;", {"1: `b` instead of `)`"}},
        {"module is M end; program main end;", {"1: `end` instead of `(`"}},
        {"module is M end; program p() use a b; end;", {"1: `b` instead of `;`"}},
        {"module is M end; program p() do x y; end;",
         {"1: `y` instead of `:` `end` `;` `has` `with` `]` `,` `(` `)` `:=` `then` `loop` `is?` `has?` `.` "
          "`!` `and` `&` `or` `|` `xor` `^` `@` `=` `<` `>` `<=` `>=` `<>` `+` `-` `*` `/` `%`"}},
        {"module is M end; program p() do := 1; end;", {"1: `:=` instead of `end` `undo`"}},
        {"module is M end; program p() do self := 1; 3 := 2; end;",
         {"1: `:=` instead of `;`", "1: `:=` instead of `;`"}},
        {"module is M end; program p(n) do share n; end;", {"1: local instead of global"}},
        {"module is M end; program p() do from i := 0; loop i := 1; while i < 10; end; end;",
         {"1: `end` instead of `EOF`"}},
        {"module is M end; program p() do {1, 2.5}; end;", {"1: `2.5` instead of `DECIMAL` `HEXADECIMAL`"}},
        {"module is M end; program p() do {true}; end;",
         {"1: `true` instead of `CHARACTER` `DECIMAL` `HEXADECIMAL` `RATIONAL` `REAL` `}`"}},
        {"module is M end; program p() do argument @ i and b; end;", {"1: `and` instead of `;` `:=`"}},
        {"module is M end; program p() do p(1).q; end;", {"1: `.` instead of `;` `:=`"}},
        {"module is M end; program p() do binary not; end;",
         {"1: `not` instead of `and` `&` `or` `|` `xor` `^` `@` `=` `<` `>` `<=` `>=` `<>` `+` `-` `*` `/` "
          "`%`"}},
        {"module is M end; class c has x; y; end; class c end;", {"1: c is already a class"}},
        {"module is M end; object v is 1; program v() end; class X has v; end;",
         {"1: v is an object", "1: v is an object"}},
        {"module is M end; debug program p() do ) end; end;", {"1: `)` instead of `end` `undo`"}},
        {"module is M end; program p() do debug x := ; end; y; end;",
         {"1: `;` instead of `STRING` `IDENTIFIER` `program` `[` `(` `argument @` `new` `result` `self` "
          "`#argument` `binary` `unary` `+` `-` `not` `~` `#` `void` `false` `true` `CHARACTER` `DECIMAL` "
          "`HEXADECIMAL` `RATIONAL` `REAL` `{`"}},
        {"", {"1: `EOF` instead of `module`"}},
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
            EXPECT_EQ(outcome.raised, kReportedErrors) << row.source;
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
    const char options[] = "Extra\0";
    ParserSettings settings{false, options, 0};
    fqSetParserSettings(&settings);
    ParseOutcome outcome = parse("module is M end; release EXTRA: program kept() end; end; "
                                 "release \"other\": program skipped() end; debug class c end; end; end;");
    EXPECT_EQ(outcome.reports, std::vector<std::string>{});
    EXPECT_EQ(dumpChildren(outcome.parser->programs),
              "(program (name kept) (routine (arguments) (block) (locals) "
              "(block) (block)))");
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
