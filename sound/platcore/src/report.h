// Result-code helpers shared by the exported functions: which failures are passed to
// the debug reporter before they are returned.
#pragma once

#include "platcore/os.h"

namespace platcore {

// Hands a failure to OS_Debug_ReportError and answers it, so call sites read
// `return Reported(OS_ErrNullObject);`.
inline long Reported(long code) {
    OS_Debug_ReportError(code);
    return code;
}

} // namespace platcore
