// Names, data copies and paths.
//
// qel identifiers are case-insensitive everywhere because every dictionary hashes and
// compares through fqComputeName and fqCompareName. Only ASCII letters fold; bytes from
// 0x80 up compare as signed numbers, so they sort below every ASCII byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/machine.h"

namespace qel {
// Room for a path of up to 4096 bytes and its terminating NUL.
constexpr size_t kPathBufferSize = 4097;
} // namespace qel

extern "C" {
// Case-insensitive hash of a NUL-terminated name (top bit clear).
QEL_API uint32_t fqComputeName(const char* name);
// Case-insensitive comparison; only zero and the sign are meaningful.
QEL_API int32_t fqCompareName(const char* a, const char* b);
// A copy of name in a kernel chunk.
QEL_API char* fqCreateName(const char* name);
// The shared name "?", made on first use; a root of the kernel collector.
QEL_API char* fqCreateNoName();

QEL_API void fqCopyData(const void* source, void* destination, size_t size);
QEL_API void fqCopyOverlappingData(const void* source, void* destination, size_t size);
QEL_API void fqClearData(void* pointer, size_t size);
QEL_API void fqFillData(void* pointer, size_t size, uint8_t byte);

// Builds folder/name.extension into result (resultSize bytes); a result that does not
// fit raises kRuntimeFailure on machine.
QEL_API void fqMakePath(qel::Machine* machine, char* result, size_t resultSize, const char* folder,
                        const char* name, const char* extension);
// Splits path into folder (through the last "/"), name and extension (from the last ".").
// Each part goes into its buffer of partSize bytes, when given; overflow raises.
QEL_API void fqSplitPath(qel::Machine* machine, const char* path, char* folder, char* name, char* extension,
                         size_t partSize);
// Copy path unchanged into result (no base path is ever set).
QEL_API void fqMakeAbsolutePath(qel::Machine* machine, const char* path, char* result, size_t resultSize);
QEL_API void fqMakeRelativePath(qel::Machine* machine, const char* path, char* result, size_t resultSize);
}
