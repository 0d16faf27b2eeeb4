// Standard I/O streams that cFilePointer opens for qel code (media archives are read
// through them): a stream travels as a POINTER, the id of a handle-table entry of kind
// kFileStreamKind, so a stale, forged or closed stream is refused, never touched.
#pragma once

#include <vessa/host_kinds.h>

#include <cstdio>

#include "qel/handles.h"
#include "qel/value.h"

namespace vessa {

// The stream a POINTER names; raises kRuntimeFailure for one that is not a live stream.
inline FILE* streamOf(qel::Machine* machine, qel::Value pointer) {
    return static_cast<FILE*>(fqLookupHandle(machine, pointer.payload, kFileStreamKind));
}

} // namespace vessa
