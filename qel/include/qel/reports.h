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

// What a developer tool is told of a main program that ended with an error. Strings
// stay valid only during the call.
struct QelFailure {
    int32_t code;              // the error code the run ended with
    const char* codeName;      // "runtime failure", "reported errors", "out of memory"; null
                               // for a code the kernel has no name for
    const char* file;          // source file of the send that raised; null when the routine
                               // that raised carries no line marks (compiled without debug)
    int32_t line;              // its line; 0 with no file
    const char* callerFile;    // when that send lies in a module the program entered from
                               // another (a KERNEL method, a library), the source file of
                               // the nearest send outside that module; else null
    int32_t callerLine;        // its line; 0 with no callerFile
    const char* message;       // a message the receiver does not understand, else null
    const char* receiverClass; // the class of that receiver, else null
};
// Receives the failure of the main program of fqRunMain; for developer tools only.
typedef void (*QelFailureListener)(const QelFailure* failure);
// Installs the listener (null removes it); the kernel itself never installs one. While
// none is installed the kernel notes nothing of where raises happen.
QEL_API void fqSetFailureListener(QelFailureListener listener);

// Errors counted since the last reset.
QEL_API int32_t fqReportedErrorCount();
// Starts a new count (at the start of a load).
QEL_API void fqResetReportedErrors();
}
