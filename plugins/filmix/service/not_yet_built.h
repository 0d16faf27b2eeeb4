// NOT_YET_BUILT(name): the native of a feature the plug-in does not have yet. It raises
// kRuntimeFailure, so a caller learns at once that the feature is missing instead of getting
// a silent answer.
#pragma once

#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"

#define NOT_YET_BUILT(name)                                                                                  \
    QEL_NATIVE(name) {                                                                                       \
        fqJump(machine, qel::kRuntimeFailure);                                                               \
    }
