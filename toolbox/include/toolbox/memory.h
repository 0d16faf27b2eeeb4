// Memory Manager: relocatable blocks (handles) and non-relocatable blocks (pointers).
//
// A Handle points at a master pointer that points at the block's bytes. The master
// pointer lives in a small record of ours that also holds the block's size, capacity
// and lock state; the handle is the address of the record's first field. Every
// call finds the record through a process-wide registry keyed by the handle, so a
// null, disposed or foreign handle is refused with nilHandleErr instead of touching
// memory.
//
// A locked block never moves: growing it beyond its capacity fails with memFullErr.
// An unlocked block may move when it grows; callers re-read *handle after
// SetHandleSize. The result of the last call on this thread is read with MemError.
// All functions are safe to call from any thread.
#pragma once

#include <toolbox/types.h>

// Made room for more master pointers on the original; ours grow as needed, so it does nothing.
TOOLBOX_API void MoreMasters();

// Result of the last Memory Manager call made by this thread.
TOOLBOX_API OSErr MemError();

// Allocates a relocatable block of byteCount bytes (contents undefined); null on failure.
TOOLBOX_API Handle NewHandle(Size byteCount);
// Allocates a relocatable block of byteCount zero bytes; null on failure.
TOOLBOX_API Handle NewHandleClear(Size byteCount);
// Releases a relocatable block; a null handle is accepted and ignored.
TOOLBOX_API void DisposeHandle(Handle handle);
// Size of the block in bytes; 0 with nilHandleErr for an invalid handle.
TOOLBOX_API Size GetHandleSize(Handle handle);
// Resizes the block, keeping its leading bytes; the block may move unless locked.
TOOLBOX_API void SetHandleSize(Handle handle, Size newSize);
// Locks the block so that it does not move while its bytes are in use.
TOOLBOX_API void HLock(Handle handle);
// Unlocks the block.
TOOLBOX_API void HUnlock(Handle handle);
// True when the handle is a live, locked block of ours.
TOOLBOX_API Boolean HIsLocked(Handle handle);
// Makes a new handle holding a copy of byteCount bytes at source; sets *result (null on failure).
TOOLBOX_API OSErr PtrToHand(const void* source, Handle* result, Size byteCount);
// Replaces *handle with a new handle holding a copy of its block.
TOOLBOX_API OSErr HandToHand(Handle* handle);
// Appends byteCount bytes at source to the block of handle.
TOOLBOX_API OSErr PtrAndHand(const void* source, Handle handle, Size byteCount);

// Allocates a non-relocatable block of byteCount bytes (contents undefined); null on failure.
TOOLBOX_API Ptr NewPtr(Size byteCount);
// Allocates a non-relocatable block of byteCount zero bytes; null on failure.
TOOLBOX_API Ptr NewPtrClear(Size byteCount);
// Releases a non-relocatable block; a null pointer is accepted and ignored.
TOOLBOX_API void DisposePtr(Ptr pointer);
// Size of a non-relocatable block; 0 with memWZErr for a pointer that is not ours.
TOOLBOX_API Size GetPtrSize(Ptr pointer);

// Copies byteCount bytes, correct for overlapping ranges.
TOOLBOX_API void BlockMove(const void* source, void* destination, Size byteCount);
// Same as BlockMove; kept as a separate name because natives use both.
TOOLBOX_API void BlockMoveData(const void* source, void* destination, Size byteCount);

namespace toolbox::memory {

// Test switch: while on, every SetHandleSize of an unlocked block moves it to fresh
// storage (even when it shrinks or stays the same size) and frees the old bytes, so a
// caller that kept an address across a resize reads freed memory, which the sanitizers
// report. Off by default; process-wide.
TOOLBOX_API void SetMoveUnlockedBlocksOnResize(bool on);

} // namespace toolbox::memory
