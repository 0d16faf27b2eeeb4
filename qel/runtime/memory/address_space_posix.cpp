// The kernel address space's system calls on POSIX systems: mmap, mprotect, madvise.

#include "memory/address_space_platform.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qel {

namespace {

// Bytes of pages in memory a kept release clears at most (an empty program's compile
// touches about 2 MiB, more in huge pages); those above are dropped.
constexpr uint64_t kKeptBytesLimit = 4u << 20;

// True when the page holds nothing but zero bytes (it is only read).
bool pageIsZero(const char* page, uint64_t size) {
    const auto* words = reinterpret_cast<const uint64_t*>(page);
    uint64_t any = 0;
    for (uint64_t i = 0; i < size / sizeof(uint64_t); ++i)
        any |= words[i];
    return any == 0;
}

} // namespace

uint64_t systemPageSize() {
    return static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

char* reserveSpace(uint64_t bytes) {
    void* range = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return range == MAP_FAILED ? nullptr : static_cast<char*>(range);
}

bool commitSpace(char* start, uint64_t bytes) {
    return mprotect(start, bytes, PROT_READ | PROT_WRITE) == 0;
}

// Makes the committed space read zero again while the pages a kernel touched stay in
// memory: writing zeros over a page in place costs far less than the fault that brings a
// dropped one back. Pages that are not in memory are dropped (one swapped out would
// otherwise come back with its old bytes); pages that read zero are left alone, so a
// page only ever read keeps sharing the system's zero page. Only the lowest pages in
// memory are kept, as many as the next kernel is likely to touch; a large compile's
// megabytes above them are dropped rather than read through.
bool clearKeptPages(char* base, uint64_t committed, uint64_t page) {
    constexpr uint64_t kWindow = 1024; // pages asked about at a time
    unsigned char resident[kWindow];
    uint64_t kept = 0;
    for (uint64_t from = 0; from < committed; from += kWindow * page) {
        if (kept >= kKeptBytesLimit)
            return madvise(base + from, committed - from, MADV_DONTNEED) == 0;
        uint64_t bytes = std::min(committed - from, kWindow * page);
        if (mincore(base + from, bytes, resident) != 0) return false;
        uint64_t pages = bytes / page;
        for (uint64_t i = 0; i < pages;) {
            bool inMemory = (resident[i] & 1) != 0;
            uint64_t run = i;
            while (run < pages && ((resident[run] & 1) != 0) == inMemory)
                ++run;
            char* start = base + from + i * page;
            if (!inMemory) {
                if (madvise(start, (run - i) * page, MADV_DONTNEED) != 0) return false;
            } else {
                for (char* at = start; at < start + (run - i) * page; at += page)
                    if (!pageIsZero(at, page)) std::memset(at, 0, page);
                kept += (run - i) * page;
            }
            i = run;
        }
    }
    return true;
}

void decommitSpace(char* base, uint64_t committed) {
    madvise(base, committed, MADV_DONTNEED);
    mprotect(base, committed, PROT_NONE);
}

} // namespace qel
