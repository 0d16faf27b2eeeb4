// The handle table: host objects behind HANDLE and POINTER payloads.
//
// A payload cannot hold a 64-bit address, so host objects (graphics worlds, regions,
// windows, movies, open files, sound channels) are registered here and travel as ids:
// an index and a generation. Each entry also records the kind of object, so a stale id
// (its entry was released and reused), a forged id or an id of the wrong kind is refused
// with kRuntimeFailure instead of touching memory.
#pragma once

#include <cstdint>

#include "qel/machine.h"

namespace qel {

// The kind of host buffers of qel source text that KERNEL.LoadFileBuffer compiles
// ('QSRC'): a host registers a block of text under it, with its size
// (fqRegisterSizedHandle), and hands its id as a POINTER; LoadFileBuffer reads no more
// than the registered size.
constexpr uint32_t kSourceBufferKind = 0x51535243;

// The size of an object registered without one.
constexpr uint64_t kUnknownHandleSize = UINT64_MAX;

} // namespace qel

extern "C" {
// Registers object under kind (any non-zero number a host chooses); answers its id.
// Raises kOutOfMemory when the table is full.
QEL_API uint32_t fqRegisterHandle(qel::Machine* machine, uint32_t kind, void* object);
// The same for a block of size bytes, so that users of the id can bound what they read.
QEL_API uint32_t fqRegisterSizedHandle(qel::Machine* machine, uint32_t kind, void* object, uint64_t size);
// The object of id, which must be live and of kind; raises kRuntimeFailure otherwise.
QEL_API void* fqLookupHandle(qel::Machine* machine, uint32_t id, uint32_t kind);
// The size id was registered with (kUnknownHandleSize when none); id must be live and of
// kind, else kRuntimeFailure.
QEL_API uint64_t fqLookupHandleSize(qel::Machine* machine, uint32_t id, uint32_t kind);
// Removes id (live and of kind, else kRuntimeFailure); later look-ups of it fail.
QEL_API void fqReleaseHandle(qel::Machine* machine, uint32_t id, uint32_t kind);
}
