// Reports of the dictionaries and the class model, with an observer for tests.
//
// Every report goes to fqReportError or fqReportWarning (which count errors and print
// nothing); a test may also watch the formatted texts.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qel/reports.h"

namespace qel {

enum class ReportKind { error, warning };

using ReportObserver = void (*)(ReportKind kind, const char* text, void* argument);

// Installs the observer (null removes it).
void setModelReportObserver(ReportObserver observer, void* argument);
// Formats and sends one report.
void reportModelError(const char* file, int32_t line, const char* format, ...) QEL_PRINTF(3, 4);
void reportModelWarning(const char* file, int32_t line, const char* format, ...) QEL_PRINTF(3, 4);
void vreportModel(ReportKind kind, const char* file, int32_t line, const char* format, va_list values);

} // namespace qel
