// Reserving and committing the kernel address space.
//
// The whole 4 GiB range is reserved once with no access; space is handed out from its
// bottom, in order, and made readable and writable a page run at a time. Offset 0 stays
// unused so that a zero payload is null.

#include "memory/address_space_internal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/asan_poison.h"
#include "modules/module_loader_compile.h"

extern "C" {
char* gqKernelBase = nullptr;
}

namespace qel {

char* gqLibraryKernelBase = nullptr;

namespace {

uint64_t spaceUsed = 0;      // bytes handed out from the bottom of the range
uint64_t spaceCommitted = 0; // bytes made accessible, a multiple of the page size
bool keepPagesOnce = false;  // the next release clears the pages in memory and keeps them
// Bytes of pages in memory a kept release clears at most (an empty program's compile
// touches about 2 MiB, more in huge pages); those above are dropped.
constexpr uint64_t kKeptBytesLimit = 4u << 20;

uint64_t pageSize() {
    static const uint64_t size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return size;
}

bool reserve() {
    if (gqKernelBase != nullptr) return true;
    void* range =
        mmap(nullptr, kKernelSpaceSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (range == MAP_FAILED) return false;
    gqKernelBase = static_cast<char*>(range);
    gqLibraryKernelBase = gqKernelBase;
    return true;
}

} // namespace

char* takeKernelSpace(uint64_t bytes, uint64_t startOffset) {
    if (!reserve()) return nullptr;
    uint64_t start = spaceUsed < startOffset ? startOffset : spaceUsed;
    if (bytes > kKernelSpaceSize || start > kKernelSpaceSize - bytes) return nullptr;
    uint64_t end = start + bytes;
    if (end > spaceCommitted) {
        uint64_t newCommitted = (end + pageSize() - 1) / pageSize() * pageSize();
        if (newCommitted > kKernelSpaceSize) newCommitted = kKernelSpaceSize;
        if (mprotect(gqKernelBase + spaceCommitted, newCommitted - spaceCommitted, PROT_READ | PROT_WRITE) !=
            0)
            return nullptr;
        spaceCommitted = newCommitted;
    }
    spaceUsed = end;
    return gqKernelBase + start;
}

namespace {

// True when the page holds nothing but zero bytes (it is only read).
bool pageIsZero(const char* page, uint64_t size) {
    const auto* words = reinterpret_cast<const uint64_t*>(page);
    uint64_t any = 0;
    for (uint64_t i = 0; i < size / sizeof(uint64_t); ++i)
        any |= words[i];
    return any == 0;
}

// Makes the committed space read zero again while the pages a kernel touched stay in
// memory: writing zeros over a page in place costs far less than the fault that brings a
// dropped one back. Pages that are not in memory are dropped (one swapped out would
// otherwise come back with its old bytes); pages that read zero are left alone, so a
// page only ever read keeps sharing the system's zero page. Only the lowest pages in
// memory are kept, as many as the next kernel is likely to touch; a large compile's
// megabytes above them are dropped rather than read through.
bool clearTouchedPages() {
    const uint64_t page = pageSize();
    constexpr uint64_t kWindow = 1024; // pages asked about at a time
    unsigned char resident[kWindow];
    uint64_t kept = 0;
    for (uint64_t from = 0; from < spaceCommitted; from += kWindow * page) {
        if (kept >= kKeptBytesLimit)
            return madvise(gqKernelBase + from, spaceCommitted - from, MADV_DONTNEED) == 0;
        uint64_t bytes = std::min(spaceCommitted - from, kWindow * page);
        if (mincore(gqKernelBase + from, bytes, resident) != 0) return false;
        uint64_t pages = bytes / page;
        for (uint64_t i = 0; i < pages;) {
            bool inMemory = (resident[i] & 1) != 0;
            uint64_t run = i;
            while (run < pages && ((resident[run] & 1) != 0) == inMemory)
                ++run;
            char* start = gqKernelBase + from + i * page;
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

} // namespace

void keepKernelPagesOnce() {
    keepPagesOnce = true;
}

void releaseKernelSpace() {
    if (gqKernelBase == nullptr || spaceCommitted == 0) return;
    unpoisonMemory(gqKernelBase, spaceCommitted);
    bool keep = keepPagesOnce;
    keepPagesOnce = false;
    // Kept pages stay committed for the next kernel, which then takes them without
    // asking the system again.
    if (keep && clearTouchedPages()) {
        spaceUsed = 0;
        return;
    }
    madvise(gqKernelBase, spaceCommitted, MADV_DONTNEED);
    mprotect(gqKernelBase, spaceCommitted, PROT_NONE);
    spaceUsed = 0;
    spaceCommitted = 0;
}

bool commitKernelSpace(uint64_t bytes) {
    if (!reserve()) return false;
    uint64_t committed = std::min((bytes + pageSize() - 1) / pageSize() * pageSize(), kKernelSpaceSize);
    if (committed > spaceCommitted) {
        if (mprotect(gqKernelBase + spaceCommitted, committed - spaceCommitted, PROT_READ | PROT_WRITE) != 0)
            return false;
        spaceCommitted = committed;
    }
    return true;
}

uint64_t kernelSpaceUsed() {
    return spaceUsed;
}

} // namespace qel
