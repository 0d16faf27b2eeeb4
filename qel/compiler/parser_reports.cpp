// Reports of the parser at a node's position or the lexer's line, and the hook that
// lets tests see the formatted texts.

#include <cstdarg>
#include <cstdio>

#include "grammar_actions.h"
#include "parser_internal.h"
#include "qel/reports.h"

using namespace qel;

namespace {

ParserReportObserver reportObserver = nullptr;
void* reportObserverContext = nullptr;

// Sets the parser's position from a line node, or the lexer's line, and answers the
// path of the current file entry (null when there is none).
const char* findFilePosition(ParseNode* line) {
    if (gqParser == nullptr) return nullptr;
    if (line != nullptr) {
        gqParser->fileIndex = static_cast<uint16_t>(line->payload >> 16);
        gqParser->line = static_cast<uint16_t>(line->payload & 0xFFFF);
    } else {
        gqParser->line = static_cast<uint16_t>(zzline);
    }
    ParseNode* entry = childAt(gqParser->files, gqParser->fileIndex);
    return entry != nullptr ? nodeString(entry) : nullptr;
}

// Formats within bounds, lets an observer see the text, and hands it to the kernel sink.
void report(bool error, ParseNode* line, const char* format, va_list values) {
    const char* path = findFilePosition(line);
    int32_t number =
        path != nullptr ? (line != nullptr ? static_cast<int32_t>(line->payload & 0xFFFF) : zzline) : 0;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, values);
    if (reportObserver != nullptr) reportObserver(reportObserverContext, error, path, number, text);
    if (error)
        fqReportError(path, number, "%s", text);
    else
        fqReportWarning(path, number, "%s", text);
}

} // namespace

namespace qel {

void setParserReportObserver(ParserReportObserver observer, void* context) {
    reportObserver = observer;
    reportObserverContext = context;
}

void reportAlways(const char* format, ...) {
    va_list values;
    va_start(values, format);
    report(true, nullptr, format, values);
    va_end(values);
}

} // namespace qel

extern "C" {

void fqReportParserError(ParseNode* line, const char* format, ...) {
    if (skipping()) return;
    va_list values;
    va_start(values, format);
    report(true, line, format, values);
    va_end(values);
}

void fqReportParserWarning(ParseNode* line, const char* format, ...) {
    if (skipping()) return;
    va_list values;
    va_start(values, format);
    report(false, line, format, values);
    va_end(values);
}

void fqReportParserAnchor(ParseNode* line) {
    findFilePosition(line);
}

} // extern "C"
