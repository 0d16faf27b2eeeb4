// The report sinks: the kernel prints nothing and counts errors. A developer tool
// (qelc, qelrun, qeldis) may install a listener that shows errors and warnings.

#include "qel/reports.h"

#include <atomic>
#include <cstdio>

#include "qel/records.h"

namespace {
std::atomic<int32_t> reportedErrors{0};
std::atomic<QelReportListener> listener{nullptr};

// Formats the text with bounds and hands it to the listener, when one is installed.
void tell(bool error, const char* file, int32_t line, const char* format, va_list values) {
    QelReportListener current = listener.load();
    if (current == nullptr) return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, values);
    current(error, file, line, text);
}
} // namespace

extern "C" {

void fqSetReportListener(QelReportListener newListener) {
    listener.store(newListener);
}

// The kernel record's count mirrors this one, so both read the same at every moment.
void fqVReportError(const char* file, int32_t line, const char* format, va_list values) {
    int32_t count = reportedErrors.fetch_add(1) + 1;
    if (gqKernel != nullptr) gqKernel->errorCount = count;
    tell(true, file, line, format, values);
}
void fqVReportWarning(const char* file, int32_t line, const char* format, va_list values) {
    tell(false, file, line, format, values);
}
void fqVReportProgress(const char*, va_list) {}
void fqVReportVerbose(const char*, va_list) {}
void fqVReport(const char*, va_list) {}
void fqVPrint(const char*, va_list) {}

#define QEL_FORWARD(call)                                                                                    \
    va_list values;                                                                                          \
    va_start(values, format);                                                                                \
    call;                                                                                                    \
    va_end(values)

void fqReportError(const char* file, int32_t line, const char* format, ...) {
    QEL_FORWARD(fqVReportError(file, line, format, values));
}
void fqReportWarning(const char* file, int32_t line, const char* format, ...) {
    QEL_FORWARD(fqVReportWarning(file, line, format, values));
}
void fqReportProgress(const char* format, ...) {
    QEL_FORWARD(fqVReportProgress(format, values));
}
void fqReportVerbose(const char* format, ...) {
    QEL_FORWARD(fqVReportVerbose(format, values));
}
void fqReport(const char* format, ...) {
    QEL_FORWARD(fqVReport(format, values));
}
void fqPrint(const char* format, ...) {
    QEL_FORWARD(fqVPrint(format, values));
}

int32_t fqReportedErrorCount() {
    return reportedErrors.load();
}
void fqResetReportedErrors() {
    reportedErrors.store(0);
    if (gqKernel != nullptr) gqKernel->errorCount = 0;
}

} // extern "C"
