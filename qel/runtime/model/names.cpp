// Case-insensitive names and their copies in kernel memory.

#include "qel/names.h"

#include <array>
#include <cstring>

#include "memory/kernel_roots.h"
#include "qel/memory.h"

namespace {

// The byte as the name functions see it: ASCII letters fold to lower case; bytes from
// 0x80 up read as signed numbers. A table, because every dictionary look-up runs it once
// per character of the name.
constexpr auto kLowered = [] {
    std::array<int32_t, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = c >= 0x80 ? c - 256 : c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    return table;
}();

int32_t lowered(unsigned char c) {
    return kLowered[c];
}

char* sharedNoName = nullptr;

void markNoName() {
    qel::fqMarkChunk(sharedNoName);
}
void forgetNoName() {
    sharedNoName = nullptr;
}
const qel::KernelRoot noNameRoot{markNoName, forgetNoName};

} // namespace

extern "C" {

uint32_t fqComputeName(const char* name) {
    uint32_t hash = 0;
    for (auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = 2 * hash + static_cast<uint32_t>(lowered(*p));
    return hash & 0x7FFFFFFFu;
}

int32_t fqCompareName(const char* a, const char* b) {
    auto* x = reinterpret_cast<const unsigned char*>(a);
    auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        // Names compared are mostly equal byte for byte: those bytes need no folding.
        if (*x == *y) {
            if (*x == 0) return 0;
            continue;
        }
        if (*x == 0 || *y == 0) return *x != 0 ? 1 : -1;
        int32_t difference = lowered(*x) - lowered(*y);
        if (difference != 0) return difference;
    }
}

char* fqCreateName(const char* name) {
    size_t length = std::strlen(name);
    auto* copy = static_cast<char*>(fqCreateChunk(length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

char* fqCreateNoName() {
    if (sharedNoName == nullptr) {
        sharedNoName = fqCreateName("?");
        qel::registerKernelRoot(&noNameRoot);
    }
    return sharedNoName;
}

void fqCopyData(const void* source, void* destination, size_t size) {
    if (size != 0) std::memcpy(destination, source, size);
}
void fqCopyOverlappingData(const void* source, void* destination, size_t size) {
    if (size != 0) std::memmove(destination, source, size);
}
void fqClearData(void* pointer, size_t size) {
    if (size != 0) std::memset(pointer, 0, size);
}
void fqFillData(void* pointer, size_t size, uint8_t byte) {
    if (size != 0) std::memset(pointer, byte, size);
}

} // extern "C"
