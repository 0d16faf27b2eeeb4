// Reports of the loader, compiler and linker.
//
// The kernel prints nothing: reports go nowhere, and the error sink only counts. That
// count turns a load, compile or link with errors into kReportedErrors.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qel/export.h"

#define QEL_PRINTF(format_index, first_arg) __attribute__((format(printf, format_index, first_arg)))

extern "C" {
QEL_API void fqReportError(const char* file, int32_t line, const char* format, ...) QEL_PRINTF(3, 4);
QEL_API void fqReportWarning(const char* file, int32_t line, const char* format, ...) QEL_PRINTF(3, 4);
QEL_API void fqReportProgress(const char* format, ...) QEL_PRINTF(1, 2);
QEL_API void fqReportVerbose(const char* format, ...) QEL_PRINTF(1, 2);
QEL_API void fqReport(const char* format, ...) QEL_PRINTF(1, 2);
QEL_API void fqVReportError(const char* file, int32_t line, const char* format, va_list values);
QEL_API void fqVReportWarning(const char* file, int32_t line, const char* format, va_list values);
QEL_API void fqVReportProgress(const char* format, va_list values);
QEL_API void fqVReportVerbose(const char* format, va_list values);
QEL_API void fqVReport(const char* format, va_list values);
QEL_API void fqPrint(const char* format, ...) QEL_PRINTF(1, 2);
QEL_API void fqVPrint(const char* format, va_list values);

// Receives every error and warning text, formatted; for developer tools only.
typedef void (*QelReportListener)(bool error, const char* file, int32_t line, const char* text);
// Installs the listener (null removes it); the kernel itself never installs one.
QEL_API void fqSetReportListener(QelReportListener listener);

// Errors counted since the last reset.
QEL_API int32_t fqReportedErrorCount();
// Starts a new count (at the start of a load).
QEL_API void fqResetReportedErrors();
}
