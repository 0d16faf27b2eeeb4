// The plug-in's read buffer (gBuffer): 32,768 bytes from fqMalloc, handed to qel as a
// POINTER, that is a buffer entry of the handle table, so that a stale or forged POINTER
// is refused rather than read. Files are read through it and EscapeText measures its
// input in it.
//
// While a parse runs (parsesRunning above 0) the buffer may not be freed or replaced: a
// handler doing so would leave the parse reading freed memory.
#pragma once

#include <cstdint>

#include "qel/machine.h"

namespace markly {

inline constexpr uint32_t kReadBufferSize = 32768;

struct ReadBuffer {
    void* block = nullptr; // null while there is none
    uint32_t id = 0;       // its handle-table entry, 0 while there is none
};

extern ReadBuffer gBuffer;
extern int32_t parsesRunning;

// Makes the buffer (freeing one there was); raises 12 when no memory can be had.
void initializeReadBuffer(qel::Machine* machine);
// Frees the buffer, when there is one.
void terminateReadBuffer(qel::Machine* machine);

// Counts a running parse for its scope.
class RunningParse {
  public:
    RunningParse() { ++parsesRunning; }
    ~RunningParse() { --parsesRunning; }
    RunningParse(const RunningParse&) = delete;
    RunningParse& operator=(const RunningParse&) = delete;
};

} // namespace markly
