// Debug reporters: the one outlet of every diagnostic in the library. They stay silent
// unless PLATCORE_DEBUG is set in the environment, so a release host pays one getenv.
#include "platcore/os.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Whether diagnostics go to standard error; read once, on the first report.
bool DebugOutputEnabled() {
    static const bool enabled = std::getenv("PLATCORE_DEBUG") != nullptr;
    return enabled;
}

} // namespace

// Reports a result code; the result is not meaningful and callers ignore it.
long OS_Debug_ReportError(long code, ...) {
    if (DebugOutputEnabled()) std::fprintf(stderr, "platcore: error %ld\n", code);
    return 0;
}

// Reports a printf-style diagnostic; the result is not meaningful and callers ignore it.
long OS_Debug_Breakf(const char* format, ...) {
    if (!DebugOutputEnabled() || format == nullptr) return 0;
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("platcore: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
    return 0;
}
