// How the plug-in defines its natives (MERROW_NATIVE); what every native reads and answers
// comes from native_support.h, whose names the merrow namespace takes in.
//
// Heap objects move when a send collects: a native keeps them in its call slots and reads
// self and its arguments again after every send.
#pragma once

#include "native_support.h"
#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"
#include "qel/value.h"

// A native of the plug-in: QEL_NATIVE with the entry hook of test builds in front, which
// reports the native's name to the program when it defines ostrelNativeEntered (so a test
// sees which native a selector reached).
#define MERROW_NATIVE(name)                                                                                  \
    static void name##Body(qel::Machine* machine);                                                           \
    QEL_NATIVE(name) {                                                                                       \
        merrow::noteEntry(#name);                                                                            \
        name##Body(machine);                                                                                 \
    }                                                                                                        \
    static void name##Body(qel::Machine* machine)

// A native whose feature is not built yet: it raises kRuntimeFailure, so qel code never
// takes a silent no-op for success.
#define MERROW_NOT_YET_BUILT(name)                                                                           \
    MERROW_NATIVE(name) {                                                                                    \
        fqJump(machine, qel::kRuntimeFailure);                                                               \
    }

namespace merrow {

using namespace vessa;

#if OSTREL_NATIVE_ENTRY_HOOK
// Reports the native entered to the program's ostrelNativeEntered, when it has one.
void noteEntry(const char* native);
#else
inline void noteEntry(const char*) {}
#endif

} // namespace merrow
