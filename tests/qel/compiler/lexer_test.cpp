// The scanner: token numbers, texts and lines of each form, the "invalid token" lines on
// the standard error stream, line ends, string literals, and file and memory sources.

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "parser_fixture.h"

using namespace qel;
using namespace qel::testing;

namespace {

// Feeds small sources to the scanner and compares the token records, each a number, a text and a
// line, with what the rows expect. The scanning tests capture the standard error stream around
// each scan, because invalid tokens are printed there and not answered. Other tests go through
// parse(), where the same errors also appear as reports and make the load raise, and where
// literals can be checked as values in the tree. Several rows pin how scanning resumes after an
// error, since later tokens depend on it.
struct TokenRow {
    std::string source;
    std::vector<TokenRecord> tokens;
    std::string standardError;
};

// Views the bytes without copying, so `text` must outlive the scan. The size comes from the
// string, which keeps embedded NULs, and the unsigned type keeps bytes above 127 positive.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Scans source and answers the tokens and what went to the standard error stream.
std::pair<std::vector<TokenRecord>, std::string> scanCapturing(const std::string& source) {
    ::testing::internal::CaptureStderr();
    // The capture must be open before the scan starts and is closed by reading it; googletest
    // allows only one standard error capture at a time.
    std::vector<TokenRecord> tokens = scanTokens(bytesOf(source));
    return {tokens, ::testing::internal::GetCapturedStderr()};
}

class Lexer : public ParserFixture {};

// The error rows share one rule: the message shows the text matched so far, the character that did
// not fit is dropped, and scanning goes on after it. In "1:;x" the text is `1:`, the `;` is lost
// and `x` is the next token. Inside a string the part before the error is lost too, so "ab\xcd"
// leaves only `cd`.
TEST_F(Lexer, TokenTable) {
    const std::vector<TokenRow> rows = {
        {"else if", {{37, "else if", 1}}, ""},
        {"ELSE IF", {{37, "ELSE IF", 1}}, ""},
        {"else \t if", {{37, "else \t if", 1}}, ""},
        {"elseif", {{37, "elseif", 1}}, ""},
        {"elseifx elsewhere", {{12, "elseifx", 1}, {12, "elsewhere", 1}}, ""},
        {"else ifx", {{37, "else if", 1}, {12, "x", 1}}, ""},
        {"else x", {{38, "else ", 1}, {12, "x", 1}}, ""},
        {"else iz;", {{14, ";", 1}}, "invalid token near line 1 (text was 'else i')\n"},
        {"argument;", {{12, "argument", 1}, {14, ";", 1}}, ""},
        {"argument@ argument  @", {{46, "argument@", 1}, {46, "argument  @", 1}}, ""},
        {"argument x;", {{14, ";", 1}}, "invalid token near line 1 (text was 'argument ')\n"},
        {"#argument #  argument", {{53, "#argument", 1}, {53, "#  argument", 1}}, ""},
        {"#b", {{77, "#", 1}, {12, "b", 1}}, ""},
        {"# ax;", {{14, ";", 1}}, "invalid token near line 1 (text was '# a')\n"},
        {"x-1", {{12, "x", 1}, {82, "-1", 1}}, ""},
        {"x - 1", {{12, "x", 1}, {71, "-", 1}, {82, "1", 1}}, ""},
        {"x --1", {{12, "x", 1}}, ""},
        {"1:;x", {{12, "x", 1}}, "invalid token near line 1 (text was '1:')\n"},
        {"$G;", {{14, ";", 1}}, "invalid token near line 1 (text was '$')\n"},
        {"1.5E-3 1.5e+3 2.25", {{85, "1.5E-3", 1}, {85, "1.5e+3", 1}, {85, "2.25", 1}}, ""},
        {"1.5ex;", {{14, ";", 1}}, "invalid token near line 1 (text was '1.5e')\n"},
        {"_ab x_1?", {{12, "b", 1}, {12, "x_1?", 1}}, "invalid token near line 1 (text was '_')\n"},
        {"is? has? is has", {{47, "is?", 1}, {48, "has?", 1}, {10, "is", 1}, {20, "has", 1}}, ""},
        {"MODULE Module", {{9, "MODULE", 1}, {9, "Module", 1}}, ""},
        {"'\\$E9' '\\N' ' '", {{81, "'\\$E9'", 1}, {81, "'\\N'", 1}, {81, "' '", 1}}, ""},
        {"''' ;",
         {},
         "invalid token near line 1 (text was ''')\ninvalid token near line 1 (text was '' ')\n"},
        {"a\r\nb\n\rc\r\rd\ne", {{12, "a", 1}, {12, "b", 2}, {12, "c", 3}, {12, "d", 5}, {12, "e", 6}}, ""},
        {"a -- note\r\nb -- x\n\rc", {{12, "a", 1}, {12, "b", 2}, {12, "c", 3}}, ""},
        {"\"a\\$00b\"", {{8, std::string("a\0b", 3), 1}}, ""},
        {"\"x\\\n\t\ty\" z", {{8, "xy", 2}, {12, "z", 2}}, ""},
        {"\"a\\'\\\"\\\\\\n\\R\\T\"", {{8, "a'\"\\\n\r\t", 1}}, ""},
        {"\"ab\\xcd\"", {{8, "cd", 1}}, "invalid token near line 1 (text was 'ab\\')\n"},
        {"\"a\tbc\"", {{8, "c", 1}}, "invalid token near line 1 (text was 'a\t')\n"},
        {"\"open", {}, ""},
        {"`x := 1", {{33, ":=", 1}, {82, "1", 1}}, "invalid token near line 1 (text was '`')\n"},
        {"... . : := < <= <> > >= @ ! ~ ^ | & % / * + { } [ ] ( ) , ;",
         {{30, "...", 1}, {49, ".", 1}, {11, ":", 1},  {33, ":=", 1}, {65, "<", 1}, {67, "<=", 1},
          {69, "<>", 1},  {66, ">", 1}, {68, ">=", 1}, {63, "@", 1},  {54, "!", 1}, {76, "~", 1},
          {62, "^", 1},   {60, "|", 1}, {58, "&", 1},  {74, "%", 1},  {73, "/", 1}, {72, "*", 1},
          {70, "+", 1},   {86, "{", 1}, {87, "}", 1},  {24, "[", 1},  {25, "]", 1}, {28, "(", 1},
          {29, ")", 1},   {26, ",", 1}, {14, ";", 1}},
         ""},
    };
    for (const TokenRow& row : rows) {
        auto [tokens, standardError] = scanCapturing(row.source);
        EXPECT_EQ(tokens, row.tokens) << "source: " << row.source;
        // Compared for clean rows as well, so an unexpected message fails even when the tokens are
        // right.
        EXPECT_EQ(standardError, row.standardError) << "source: " << row.source;
    }
}

TEST_F(Lexer, KeywordsHaveTheirNumbers) {
    // The last three entries are no keywords: a hexadecimal number, a rational, and a name that
    // merely begins with one and must stay an identifier.
    const std::vector<std::pair<std::string, int>> keywords = {
        {"module", 9},    {"is", 10},    {"end", 13},     {"import", 15},  {"export", 16}, {"include", 17},
        {"use", 18},      {"class", 19}, {"has", 20},     {"program", 21}, {"object", 22}, {"with", 23},
        {"external", 27}, {"do", 31},    {"undo", 32},    {"check", 34},   {"if", 35},     {"then", 36},
        {"redo", 39},     {"from", 40},  {"loop", 41},    {"while", 42},   {"until", 43},  {"step", 44},
        {"share", 45},    {"new", 50},   {"result", 51},  {"self", 52},    {"binary", 55}, {"unary", 56},
        {"and", 57},      {"or", 59},    {"xor", 61},     {"not", 75},     {"void", 78},   {"false", 79},
        {"true", 80},     {"debug", 88}, {"release", 89}, {"$1f", 83},     {"-7:8", 84},   {"moduleX", 12}};
    for (const auto& [text, number] : keywords) {
        auto [tokens, standardError] = scanCapturing(text);
        // Exactly one token is required before the first is read, which also catches a word that
        // was split.
        ASSERT_EQ(tokens.size(), 1u) << text;
        EXPECT_EQ(tokens[0].token, number) << text;
    }
}

// A source that ends inside a string or a comment leaves the next source unharmed.
TEST_F(Lexer, EverySourceStartsInTheMainMode) {
    // Each of these ends while the scanner is still in another mode, the first inside a string and
    // the second inside a comment.
    for (const std::string& unfinished : {std::string("\"abc"), std::string("-- note")}) {
        scanCapturing(unfinished);
        // A leftover string mode would take `x ` as string text up to the first quote, and a
        // leftover comment mode would swallow the whole line.
        auto [tokens, standardError] = scanCapturing("x \"s\"");
        EXPECT_EQ(tokens, (std::vector<TokenRecord>{{12, "x", 1}, {8, "s", 1}})) << unfinished;
    }
}

// The same bytes give the same tokens from a file and from memory, bytes above 127 too.
TEST_F(Lexer, FileAndMemoryGiveTheSameTokens) {
    std::string source =
        "module is M end; -- caf\xC3\xA9\r\nobject o is \"\xC3\xA9t\xC3\xA9\\$FF\";\n'\xE9' ";
    // The NUL is added as a string of length 1, because appending a literal would stop at it and
    // add nothing.
    source += std::string(1, '\0');
    source += " x\n\r";
    std::string path = ::testing::TempDir() + "lexer_source.q";
    // Binary mode keeps the line ends as written. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before it is scanned.
    std::ofstream(path, std::ios::binary) << source;
    auto fromMemory = scanCapturing(source);
    ::testing::internal::CaptureStderr();
    auto fromFile = scanFileTokens(path.c_str());
    std::string fileError = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromFile, fromMemory.first);
    EXPECT_EQ(fileError, fromMemory.second);
    // Eight tokens come before the string: `module is M end ;` and `object o is`. The size is
    // checked first so that index 8 exists.
    ASSERT_GE(fromMemory.first.size(), 9u);
    // The UTF-8 bytes pass through unchanged, and the escape \$FF adds the single byte 0xFF, not
    // an encoded character.
    EXPECT_EQ(fromMemory.first[8].text, "\xC3\xA9t\xC3\xA9\xFF");
    std::remove(path.c_str());
}

TEST_F(Lexer, StringLongerThanTheTokenBufferIsAnErrorAndStaysInside) {
    // 40000 bytes exceed the limit of 32767 named in the report, and the test expects one report,
    // with no syntax errors following from it.
    std::string big(40000, 'a');
    ParseOutcome outcome = parse("module is M end; object o is \"" + big + "\";");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.reports, (std::vector<std::string>{"1: too long string (more than 32767 bytes)"}));
    // The same limit reached through escapes: 80000 source bytes stand for 40000 newlines, so the
    // path that decodes escapes has to check the space as well.
    std::string escaped;
    for (int i = 0; i < 40000; ++i)
        escaped += "\\n";
    outcome = parse("module is M end; object o is \"" + escaped + "\";");
    EXPECT_EQ(outcome.reports, (std::vector<std::string>{"1: too long string (more than 32767 bytes)"}));
}

// A lexical error is counted, so a source whose text it changed does not load.
TEST_F(Lexer, LexicalErrorsFailTheLoad) {
    ::testing::internal::CaptureStderr();
    // After the error at the tab the `b` is dropped and the quote closes an empty string, so the
    // syntax is still complete. Only the counted lexical error makes this load fail.
    ParseOutcome outcome = parse("module is M end;\nobject o is \"a\tb\";\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "invalid token near line 2 (text was 'a\t')\n");
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(outcome.reports, (std::vector<std::string>{"2: invalid token"}));
}

// A source of raw bytes is no qel text: its first invalid tokens are shown, with the raw
// bytes as \xNN, then the lexer stops reading it.
TEST_F(Lexer, ManyInvalidTokensStopTheSource) {
    std::string source = "module is M end;\n";
    for (int i = 0; i < 40; ++i)
        source += "\x01\x9B ";
    source += "\nobject o is 1;\n";
    ::testing::internal::CaptureStderr();
    ParseOutcome outcome = parse(source);
    const std::string shown = ::testing::internal::GetCapturedStderr();
    // Five messages are printed although many more are possible, and the same five appear among
    // the reports below.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 5) << shown;
    EXPECT_NE(shown.find("(text was '\\x01')"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x01'), std::string::npos) << "no raw byte";
    EXPECT_EQ(outcome.raised, kReportedErrors);
    EXPECT_EQ(std::count(outcome.reports.begin(), outcome.reports.end(), "2: invalid token"), 5);
    EXPECT_NE(std::find(outcome.reports.begin(), outcome.reports.end(),
                        "2: too many invalid tokens: the rest is not read"),
              outcome.reports.end());
    // Five invalid tokens and the closing notice make six, which leaves room for at most two
    // further reports once the text is cut short.
    EXPECT_LE(outcome.reports.size(), 8u);
}

// `dump` is checked even when `reports` is not empty, because a refused literal still leaves a
// node with a value in the tree.
struct ValueRow {
    std::string literal;
    std::string dump;
    std::vector<std::string> reports;
};

TEST_F(Lexer, LiteralValues) {
    // $123456789 needs more than 32 bits and becomes $FFFFFFFF, read as -1; keeping the low digits
    // would give $23456789. Decimals are clamped without a report. Rationals are scaled by 65536:
    // 1:2 is 32768, and -32768:1 is exactly the lowest 32-bit value, while 32768:1 is one above
    // the highest and is reported. A zero denominator gives 0 here, unlike the STRING native,
    // which reads "2:0" as 2. Characters end at $10FFFF.
    const std::vector<ValueRow> rows = {
        {"$123456789", "(int -1)", {}},
        {"$FFFFFFFF", "(int -1)", {}},
        {"$7fffffff", "(int 2147483647)", {}},
        {"99999999999", "(int 2147483647)", {}},
        {"-99999999999", "(int -2147483648)", {}},
        {"-2147483648", "(int -2147483648)", {}},
        {"1:2", "(rational 32768)", {}},
        {"-3:4", "(rational -49152)", {}},
        {"98304:65536", "(rational 98304)", {}},
        {"1:0", "(rational 0)", {}},
        {"32768:1", "(rational 0)", {"1: rational out of range (32768:1)"}},
        {"-32768:1", "(rational -2147483648)", {}},
        {"1.5E-3", "(real 0.0015)", {}},
        {"'\\$E9'", "(char 233)", {}},
        {"'\xE9'", "(char 233)", {}},
        {"'\\$00000041'", "(char 65)", {}},
        {"'\\N'", "(char 10)", {}},
        {"'\\$110000'", "(char 0)", {"1: character out of range ('\\$110000')"}},
        {"\"a\\$00b\"", "(string \"a\\$00b\")", {}},
    };
    for (const ValueRow& row : rows) {
        ParseOutcome outcome = parse("module is M end; object o is " + row.literal + ";");
        EXPECT_EQ(outcome.reports, row.reports) << row.literal;
        ParseNode* object = firstChild(outcome.parser->objects);
        ASSERT_NE(object, nullptr) << row.literal;
        // Children count from 0, and the literal is the third child of the object's node.
        EXPECT_EQ(dumpTree(childAt(object, 2)), row.dump) << row.literal;
    }
}

TEST_F(Lexer, StringSizeCountsTheKeptBytesAndTheNul) {
    ParseOutcome outcome = parse("module is M end; object o is \"a\\$00b\";");
    ParseNode* string = childAt(firstChild(outcome.parser->objects), 2);
    ASSERT_NE(string, nullptr);
    // Three content bytes, one of them NUL, plus the closing NUL give 4; measuring up to the first
    // NUL would lose the rest.
    EXPECT_EQ(string->count, 4);
    ::testing::internal::CaptureStderr();
    // \q is no escape, so `xyz\` is lost and the `q` dropped. The size must be counted from what
    // is left, "ab" and its NUL, and not from where the literal began.
    outcome = parse("module is M end; object o is \"xyz\\qab\";");
    ::testing::internal::GetCapturedStderr();
    string = childAt(firstChild(outcome.parser->objects), 2);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->count, 3) << "only the bytes kept after the error and the NUL";
    EXPECT_EQ(dumpTree(string), "(string \"ab\")");
}

} // namespace
