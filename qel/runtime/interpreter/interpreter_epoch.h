// The class model's change count, which the interpreter's caches of look-up results
// compare against.
#pragma once

#include <atomic>
#include <cstdint>

#include "qel/export.h"

namespace qel {

struct ClassRecord;

// Counts class table rebuilds, new kernels and bindings of the kernel's basic classes; it
// starts at 1.
// A look-up result proved while it holds one value stays true until it changes (the
// model changes only under the kernel writer lock, while no qel code runs).
QEL_INTERNAL extern std::atomic<uint64_t> gqClassEpoch;
// The INTEGER operators proved to be the KERNEL's natives in this epoch, one bit per
// operator message index.
QEL_INTERNAL extern std::atomic<uint32_t> gqProvedIntegerMask;

// The kernel's ARRAY class (its basic class kClassArray), or null: the interpreter's
// in-place indexing compares rows with it on every element, so it reads one word here
// instead of going through the kernel record. Written with the basic classes, under the
// kernel writer lock.
QEL_INTERNAL extern std::atomic<const ClassRecord*> gqArrayClass;

// Called by the class model before it changes what a method or field look-up finds.
inline void bumpClassEpoch() {
    gqClassEpoch.fetch_add(1, std::memory_order_relaxed);
    gqProvedIntegerMask.store(0, std::memory_order_relaxed);
}

// The current count.
[[gnu::always_inline]] inline uint64_t classEpoch() {
    return gqClassEpoch.load(std::memory_order_relaxed);
}

// A relaxed load of a word that machines on other threads may write at the same time. A
// builtin, which is always inlined: the dispatch loop would otherwise call out for it.
template <typename T> [[gnu::always_inline]] inline T relaxedLoad(const T& word) {
    return __atomic_load_n(&word, __ATOMIC_RELAXED);
}

// One word naming a record (by its kernel offset) and the epoch a proof about it was made
// in, so that a cache is read and written whole by machines on several threads. Never 0
// (the epoch starts at 1), the value of a cache that holds nothing.
inline uint64_t proofKey(uint32_t recordOffset, uint64_t epoch) {
    return static_cast<uint64_t>(recordOffset) << 32 | static_cast<uint32_t>(epoch);
}

} // namespace qel
