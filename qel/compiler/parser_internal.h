// State of the front end shared between its files: the lexer's reset, the parse-wide recovery state and the
// hook tests use to see reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "qel/parser.h"

namespace qel {

// Puts the lexer back in its main mode with an empty string state; called whenever a
// new source is attached.
void resetLexer();
// True once a source gave so many invalid tokens that the lexer stopped reading it: it is
// not qel text, and the input functions answer end of input from then on.
bool lexerGaveUp();
// Starts a parse's error recovery afresh (the "consumed" flag of resynchronisation).
void resetRecovery();

// Receives every formatted parser report (error or warning) with its file and line.
using ParserReportObserver = void (*)(void* context, bool error, const char* file, int32_t line,
                                      const char* text);
// Installs observer (null removes it). Only tests observe reports.
void setParserReportObserver(ParserReportObserver observer, void* context);

// Reports a counted error even inside a skipped option block: syntax and lexical errors
// there must still fail the load.
void reportAlways(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The display form of a token number in syntax-error messages.
std::string_view tokenDisplayName(int token);

// Thrown out of the generated parser when the attribute stack is exhausted; caught by
// fqParseModule only.
struct NestingTooDeep {};

} // namespace qel
