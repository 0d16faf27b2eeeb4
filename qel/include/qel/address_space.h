// The kernel address space.
//
// All kernel memory (memory blocks and the chunks carved from them: records, machines,
// code, heap segments) lives in one range of 4 GiB of address space reserved once and
// committed as blocks are made. A Value payload that denotes kernel memory is the
// 32-bit offset of the address from the start of that range; offset 0 is null.
// kernelPointer and kernelOffset are the only conversions between the two forms; no
// other code does arithmetic on payloads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qel/export.h"

extern "C" {
// Start of the reserved range; null until the first block is made.
QEL_API extern char* gqKernelBase;
}

namespace qel {

#if defined(_WIN32) && !defined(_WIN64)
// A 32-bit Windows process has no 4 GiB of addresses to give: its space is 512 MiB.
constexpr uint64_t kKernelSpaceSize = uint64_t{1} << 29;
#else
constexpr uint64_t kKernelSpaceSize = uint64_t{1} << 32;
#endif

#ifdef QEL_BUILDING_LIBRARY
// The library's own copy of gqKernelBase, set with it: the library reads it directly, not
// through the dynamic linker's table that every exported variable is reached by.
[[gnu::visibility("hidden")]] extern char* gqLibraryKernelBase;
#endif

// The start of the reserved range, as gqKernelBase holds it.
[[gnu::always_inline]] inline char* kernelBase() {
#ifdef QEL_BUILDING_LIBRARY
    return gqLibraryKernelBase;
#else
    return gqKernelBase;
#endif
}

// Address of the kernel memory at offset; 0 gives null.
template <typename T = void> [[gnu::always_inline]] inline T* kernelPointer(uint32_t offset) {
    return offset == 0 ? nullptr : reinterpret_cast<T*>(kernelBase() + offset);
}

// Offset of an address inside the kernel range; null gives 0.
inline uint32_t kernelOffset(const void* address) {
    return address == nullptr ? 0 : static_cast<uint32_t>(static_cast<const char*>(address) - kernelBase());
}

// True when address lies inside the reserved range.
inline bool inKernelSpace(const void* address) {
    auto* p = static_cast<const char*>(address);
    return gqKernelBase != nullptr && p >= gqKernelBase && p < gqKernelBase + kKernelSpaceSize;
}

} // namespace qel
