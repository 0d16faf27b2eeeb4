// The handle table: host objects behind HANDLE and POINTER payloads.
//
// A payload cannot hold a 64-bit address, so host objects (graphics worlds, regions,
// windows, movies, open files, sound channels) are registered here and travel as ids:
// an index and a generation. Each entry also records the kind of object, so a stale id
// (its entry was released and reused), a forged id or an id of the wrong kind is refused
// with kRuntimeFailure instead of touching memory.
//
// Byte buffers handed to qel as POINTERs (host buffers KERNEL.LoadFileBuffer compiles, the
// memory loaders' results, locked byte buffers of the plug-ins) are entries of one kind,
// kBufferHandleKind, that also record how many bytes lie behind the address, so whoever
// reads or writes through such a POINTER checks its count against them.
#pragma once

#include <cstdint>

#include "qel/machine.h"

extern "C" {
// Registers object under kind (any non-zero number a host chooses); answers its id.
// Raises kOutOfMemory when the table is full.
QEL_API uint32_t fqRegisterHandle(qel::Machine* machine, uint32_t kind, void* object);
// The object of id, which must be live and of kind; raises kRuntimeFailure otherwise.
QEL_API void* fqLookupHandle(qel::Machine* machine, uint32_t id, uint32_t kind);
// Removes id (live and of kind, else kRuntimeFailure); later look-ups of it fail.
QEL_API void fqReleaseHandle(qel::Machine* machine, uint32_t id, uint32_t kind);

// Registers length bytes at bytes as a kBufferHandleKind entry; answers its id (the
// payload of the POINTER). Released with fqReleaseHandle.
QEL_API uint32_t fqRegisterBuffer(qel::Machine* machine, void* bytes, uint32_t length);
// The bytes of buffer id, their count in *length (when length is not null); raises
// kRuntimeFailure for an id that is no live buffer entry.
QEL_API void* fqLookupBuffer(qel::Machine* machine, uint32_t id, uint32_t* length);
}

namespace qel {

// The handle-table kind of byte buffers behind POINTERs ('QSRC').
inline constexpr uint32_t kBufferHandleKind = 0x51535243;

} // namespace qel
