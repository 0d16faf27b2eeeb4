// The stream of a cMW_File: a FILE* registered in the handle table under the host's
// stream kind and held in FILEPOINTER as a POINTER. Closing releases the entry, so a
// closed, stale or forged stream raises kRuntimeFailure instead of being touched; natives
// look the stream up again after every send, which may have closed it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "qel/machine.h"

namespace merrow {

// The open stream in self's FILEPOINTER.
FILE* selfStream(qel::Machine* machine);
// The id of self's FILEPOINTER (a POINTER, else kRuntimeFailure).
uint32_t selfStreamId(qel::Machine* machine);
// Self's LASTOPERATIONRESULT := status.
void setLastResult(qel::Machine* machine, int32_t status);
// 0 when the stream moved to offset from whence, else -1.
int32_t reposition(FILE* stream, int64_t offset, int whence);

} // namespace merrow
