// Marking kernel memory that nobody may touch (free chunks) for AddressSanitizer.
// Without AddressSanitizer these do nothing.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define QEL_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_HAS_ASAN 1
#endif
#endif

#ifdef QEL_HAS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace qel {

inline void poisonMemory(const void* address, size_t size) {
#ifdef QEL_HAS_ASAN
    ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address, (void)size;
#endif
}

inline void unpoisonMemory(const void* address, size_t size) {
#ifdef QEL_HAS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address, (void)size;
#endif
}

} // namespace qel
