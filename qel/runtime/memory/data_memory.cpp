// fqMalloc and friends: system memory for natives with exact current and peak counts.
// A hidden 16-byte header in front of each block records its size and keeps the block
// aligned for any type.

#include <atomic>
#include <cstdlib>

#include "qel/module.h"

extern "C" {
uint64_t gqDataMark = 0;
uint64_t gqDataLimit = 0;
}

namespace {

constexpr size_t kHeader = 16;

std::atomic_ref<uint64_t> dataMark() {
    return std::atomic_ref<uint64_t>(gqDataMark);
}
std::atomic_ref<uint64_t> dataLimit() {
    return std::atomic_ref<uint64_t>(gqDataLimit);
}

// Moves the current size by delta and lifts the peak to it.
void account(int64_t delta) {
    uint64_t now = dataMark().fetch_add(static_cast<uint64_t>(delta)) + static_cast<uint64_t>(delta);
    uint64_t peak = dataLimit().load();
    while (now > peak && !dataLimit().compare_exchange_weak(peak, now)) {
    }
}

size_t& sizeOf(void* block) {
    return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader);
}

} // namespace

extern "C" {

void* fqMalloc(size_t size) {
    if (size > SIZE_MAX - kHeader) return nullptr;
    auto* raw = static_cast<char*>(std::malloc(size + kHeader));
    if (raw == nullptr) return nullptr;
    *reinterpret_cast<size_t*>(raw) = size;
    account(static_cast<int64_t>(size));
    return raw + kHeader;
}

void* fqRealloc(void* block, size_t size) {
    if (block == nullptr) return fqMalloc(size);
    if (size > SIZE_MAX - kHeader) return nullptr;
    size_t old = sizeOf(block);
    auto* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, size + kHeader));
    if (raw == nullptr) return nullptr;
    *reinterpret_cast<size_t*>(raw) = size;
    account(static_cast<int64_t>(size) - static_cast<int64_t>(old));
    return raw + kHeader;
}

void fqFree(void* block) {
    if (block == nullptr) return;
    account(-static_cast<int64_t>(sizeOf(block)));
    std::free(static_cast<char*>(block) - kHeader);
}

} // extern "C"
