// Byte-string and memory primitives. All bytes are compared as unsigned; copies are
// safe for overlapping ranges because the containers shift their elements in place.
#include "platcore/os.h"

#include <cstring>

// Counts the bytes before the first NUL.
std::size_t OS_Memory_strlen(const unsigned char* text) {
    return std::strlen(reinterpret_cast<const char*>(text));
}

// Copies count bytes, correct also when the two ranges overlap.
void* OS_Memory_memcpy(void* destination, const void* source, std::size_t count) {
    if (count == 0) return destination;
    return std::memmove(destination, source, count);
}

// Finds the first occurrence of a byte; for 0 the address of the terminating NUL.
unsigned char* OS_Memory_strchr(const unsigned char* text, int character) {
    const auto wanted = static_cast<unsigned char>(character);
    for (const unsigned char* cursor = text;; ++cursor) {
        if (*cursor == wanted) return const_cast<unsigned char*>(cursor);
        if (*cursor == 0) return nullptr;
    }
}

// Copies a NUL-terminated string with its NUL.
unsigned char* OS_Memory_strcpy(unsigned char* destination, const unsigned char* source) {
    std::memmove(destination, source, OS_Memory_strlen(source) + 1);
    return destination;
}

// Copies at most count bytes and pads with zeros to exactly count when the source ends first.
unsigned char* OS_Memory_strncpy(unsigned char* destination, const unsigned char* source, std::size_t count) {
    std::size_t index = 0;
    for (; index < count && source[index] != 0; ++index)
        destination[index] = source[index];
    for (; index < count; ++index)
        destination[index] = 0;
    return destination;
}

// Fills exactly count bytes with the low byte of value.
void* OS_Memory_memset(void* destination, int value, std::size_t count) {
    if (count == 0) return destination;
    return std::memset(destination, static_cast<unsigned char>(value), count);
}

// Answers the difference of the first differing pair of bytes, 0 when equal.
int OS_Memory_strcmp(const unsigned char* a, const unsigned char* b) {
    std::size_t index = 0;
    while (a[index] != 0 && a[index] == b[index])
        ++index;
    return static_cast<int>(a[index]) - static_cast<int>(b[index]);
}

// Answers -1, 0 or 1 by the first differing byte.
int OS_Memory_memcmp(const void* a, const void* b, std::size_t count) {
    if (count == 0) return 0;
    const int difference = std::memcmp(a, b, count);
    return (difference > 0) - (difference < 0);
}

// Kept for callers that check memory between steps; there is nothing to check.
void OS_Memory_Check(void) {}
