// Syntax errors and recovery: the message of a token that does not fit, the
// resynchronisation after it, the attribute stack's limit, and option-block scopes.

#include <cstring>
#include <string>

#include "grammar_actions.h"
#include "parser_internal.h"
#include "tokens.h"

using namespace qel;

namespace {

// Display forms of the token numbers, as syntax-error messages show them.
constexpr const char* kDisplayNames[] = {
    "Invalid",  "EOF",       "blank",   "line end",    "line end",   "line end",  "--",         "\"",
    "STRING",   "module",    "is",      ":",           "IDENTIFIER", "end",       ";",          "import",
    "export",   "include",   "use",     "class",       "has",        "program",   "object",     "with",
    "[",        "]",         ",",       "external",    "(",          ")",         "...",        "do",
    "undo",     ":=",        "check",   "if",          "then",       "else if",   "else",       "redo",
    "from",     "loop",      "while",   "until",       "step",       "share",     "argument @", "is?",
    "has?",     ".",         "new",     "result",      "self",       "#argument", "!",          "binary",
    "unary",    "and",       "&",       "or",          "|",          "xor",       "^",          "@",
    "=",        "<",         ">",       "<=",          ">=",         "<>",        "+",          "-",
    "*",        "/",         "%",       "not",         "~",          "#",         "void",       "false",
    "true",     "CHARACTER", "DECIMAL", "HEXADECIMAL", "RATIONAL",   "REAL",      "{",          "}",
    "debug",    "release",   "\"",      "\\'",         "\\\"",       "\\\\",      "\\$",        "\\n",
    "\\r",      "\\t",       "\\",      "\\",          "\\",         "string",    "line end",   "line end",
    "line end", "comment"};
static_assert(sizeof kDisplayNames / sizeof kDisplayNames[0] == 106, "one name per token number");

// Whether the last recovery consumed a token; true at the start of every parse.
bool recoveryConsumed = true;
// Set when the syntax-error hook passed over an optional part's follow test: the
// resynchronisation that the generated code calls next does nothing.
bool skipNextResynch = false;
// The innermost rule that holds an OptionalPart.
const OptionalPart* innermostOptional = nullptr;

// Appends text to message within its bounds.
void appendBounded(std::string& message, std::string_view text, size_t limit) {
    if (message.size() >= limit) return;
    message.append(text.substr(0, limit - message.size()));
}

} // namespace

namespace qel {

std::string_view tokenDisplayName(int token) {
    if (token < 0 || token >= 106) return "Invalid";
    return kDisplayNames[token];
}

void resetRecovery() {
    recoveryConsumed = true;
    skipNextResynch = false;
}

OptionalPart::OptionalPart() : stackLevel(zzasp), enclosing(innermostOptional) {
    innermostOptional = this;
}

OptionalPart::~OptionalPart() {
    innermostOptional = enclosing;
}

bool failureIsOptionalPart() {
    return innermostOptional != nullptr && innermostOptional->stackLevel == zzasp;
}

void attributeStackOverflow() {
    throw NestingTooDeep{};
}

OptionScope::OptionScope() : entryCount(gqParser != nullptr ? gqParser->skipCount : 0) {}

OptionScope::~OptionScope() {
    if (gqParser != nullptr) gqParser->skipCount = entryCount;
}

} // namespace qel

// The syntax-error hook of the generated parser: `found` instead of `expected`... .
// The text is limited to 1,023 bytes; a long token found is cut.
void zzsyn(char* text, int token, char* group, SetWordType* expectedSet, int expectedToken, int k,
           char* badText) {
    if (expectedSet != nullptr && failureIsOptionalPart()) {
        skipNextResynch = true;
        return;
    }
    constexpr size_t kLimit = 1023;
    std::string message = "`";
    appendBounded(message, token == zzEOF_TOKEN ? std::string_view("EOF") : std::string_view(badText),
                  kLimit - 40);
    message += "` instead of";
    if (expectedSet != nullptr && zzset_deg(expectedSet) > 0) {
        for (int candidate = 0; candidate < 106; ++candidate) {
            if (!zzset_el(static_cast<unsigned>(candidate), expectedSet)) continue;
            appendBounded(message, " `", kLimit);
            appendBounded(message, tokenDisplayName(candidate), kLimit);
            appendBounded(message, "`", kLimit);
        }
    } else {
        appendBounded(message, " `", kLimit);
        appendBounded(message, tokenDisplayName(expectedToken), kLimit);
        appendBounded(message, "`", kLimit);
    }
    reportAlways("%s", message.c_str());
}

// Skips to a token of the rule's recovery set; a recovery that follows one which consumed
// nothing consumes exactly one token, so two errors at one token cannot loop.
void zzresynch(SetWordType* set, SetWordType mask) {
    if (skipNextResynch) {
        skipNextResynch = false;
        return;
    }
    if (!recoveryConsumed) {
        zzCONSUME;
        recoveryConsumed = true;
        return;
    }
    if ((set[LA(1)] & mask) != 0 || LA(1) == zzEOF_TOKEN) {
        recoveryConsumed = false;
        return;
    }
    while ((set[LA(1)] & mask) == 0 && LA(1) != zzEOF_TOKEN) {
        zzCONSUME;
    }
    recoveryConsumed = true;
}
