// What the emitter shares with code generation: the position compile errors are
// reported at, and the report that ends a compilation.
#pragma once

#include "qel/parser.h"

namespace qel {

// The line node compile errors are reported at (the routine's, or the last line
// compiled with the debug flag set); null reports at the lexer's line.
void setErrorPosition(ParseNode* line);
ParseNode* errorPosition();

// Reports an error at the error position and ends the compilation with kReportedErrors.
// Answers only when no machine can be raised on; callers then drop what they were doing.
void failCompilation(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace qel
