// Readable forms of what the front end makes, for tests and diagnostics: a parse tree
// as an S-expression and a source as its list of tokens.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qel/parser.h"

namespace qel {

// The S-expression of node and its children: "(kind payload child...)". Line nodes show
// as (line N) when withLines is set and are left out otherwise.
std::string dumpTree(const ParseNode* node, bool withLines = false);
// The S-expressions of the children of a list, separated by blanks.
std::string dumpChildren(const ParseNode* list, bool withLines = false);

// One token as the scanner produced it.
struct TokenRecord {
    int token;        // token number
    std::string text; // its text (a STRING: its bytes without the NUL)
    int line;         // the lexer's line after the token
    bool operator==(const TokenRecord&) const = default;
};

// Scans bytes from memory to the end of input (end of input excluded from the result).
std::vector<TokenRecord> scanTokens(std::span<const uint8_t> bytes);
// Scans the file at path the same way.
std::vector<TokenRecord> scanFileTokens(const char* path);

} // namespace qel
