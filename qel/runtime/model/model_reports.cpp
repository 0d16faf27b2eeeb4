// Sending the reports of the dictionaries and the class model.

#include "model/model_reports.h"

#include <cstdio>

namespace qel {
namespace {
// Formats each report once, passes the text to the error or warning function, and then shows the
// same text to the one observer, if installed.
ReportObserver observer = nullptr;
void* observerArgument = nullptr;
} // namespace

void setModelReportObserver(ReportObserver newObserver, void* argument) {
    observer = newObserver;
    observerArgument = argument;
}

void vreportModel(ReportKind kind, const char* file, int32_t line, const char* format, va_list values) {
    // Longer texts are cut to 511 characters and the NUL. The finished text is passed on through
    // "%s", so a percent sign in it is not read as a format again.
    char text[512];
    std::vsnprintf(text, sizeof text, format, values);
    if (kind == ReportKind::error)
        fqReportError(file, line, "%s", text);
    else
        fqReportWarning(file, line, "%s", text);
    if (observer != nullptr) observer(kind, text, observerArgument);
}

void reportModelError(const char* file, int32_t line, const char* format, ...) {
    va_list values;
    va_start(values, format);
    vreportModel(ReportKind::error, file, line, format, values);
    va_end(values);
}

void reportModelWarning(const char* file, int32_t line, const char* format, ...) {
    va_list values;
    va_start(values, format);
    vreportModel(ReportKind::warning, file, line, format, values);
    va_end(values);
}

} // namespace qel
