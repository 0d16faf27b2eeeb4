// Resource file lexer: splits the text into numbered lines of tokens.
//
// The format is line-oriented (see FORMAT.md): every statement is one line, so the
// lexer hands the parser whole lines and the parser never looks across them. Errors
// travel as ParseFailure, thrown inside the parser and caught once at its entry.
#pragma once

#include <toolbox/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace toolbox::resources {

// A mistake in the resource text: the line it is on (1-based) and what is wrong.
struct ParseFailure {
    int line = 0;
    std::string message;
};

enum class TokenKind {
    Bare,    // a run of letters, digits, '_', '-' and '+': a word, a number or hex digits;
             // the field reader decides which, because that depends on the field
    String,  // a double-quoted string; text holds its decoded bytes
    TypeCode // a four-byte code in single quotes; code holds it
};

// One token of a line.
struct Token {
    TokenKind kind = TokenKind::Bare;
    std::string text; // spelling of a bare token, or the decoded bytes of a string
    ResType code = 0; // value of a TypeCode
};

// The tokens of one non-empty line, with its 1-based line number.
struct SourceLine {
    int number = 0;
    std::vector<Token> tokens;
};

// Splits text into its non-empty lines; comments and blank lines are dropped.
// Throws ParseFailure on a malformed token.
std::vector<SourceLine> SplitIntoLines(std::string_view text);

// Describes a token for messages: the word, the number's spelling, a quoted string.
std::string DescribeToken(const Token& token);

} // namespace toolbox::resources
