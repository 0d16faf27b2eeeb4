// The report sinks: every text goes nowhere, errors are counted.

#include "qel/reports.h"

#include <atomic>

#include "qel/records.h"

namespace {
// Atomic because several threads may report at once. It lives for the whole process, not for one
// kernel, so a new run has to reset it.
std::atomic<int32_t> reportedErrors{0};
}

extern "C" {

// The kernel record's count mirrors this one, so both read the same at every moment.
void fqVReportError(const char*, int32_t, const char*, va_list) {
    // fetch_add answers the value before the addition, so the first error gives 0 + 1 = 1.
    int32_t count = reportedErrors.fetch_add(1) + 1;
    // Errors reported while there is no kernel record are still counted above.
    if (gqKernel != nullptr) gqKernel->errorCount = count;
}
void fqVReportWarning(const char*, int32_t, const char*, va_list) {}
void fqVReportProgress(const char*, va_list) {}
void fqVReportVerbose(const char*, va_list) {}
void fqVReport(const char*, va_list) {}
void fqVPrint(const char*, va_list) {}

// Works only in a variadic function whose last named parameter is format, and call must pass on
// values. The caller's semicolon completes va_end.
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

// Reads the counter rather than the kernel record, so it also answers without a kernel.
int32_t fqReportedErrorCount() {
    return reportedErrors.load();
}
// A run calls this before it initializes its kernel, hence the null check.
void fqResetReportedErrors() {
    reportedErrors.store(0);
    if (gqKernel != nullptr) gqKernel->errorCount = 0;
}

} // extern "C"
