// Reserving and committing the kernel address space.
//
// The whole range is reserved once with no access; space is handed out from its bottom,
// in order, and made readable and writable a page run at a time. Offset 0 stays unused
// so that a zero payload is null. The system calls are address_space_platform.h's.

#include "memory/address_space_internal.h"

#include <algorithm>

#include "memory/address_space_platform.h"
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

uint64_t pageSize() {
    static const uint64_t size = systemPageSize();
    return size;
}

bool reserve() {
    if (gqKernelBase != nullptr) return true;
    char* range = reserveSpace(kKernelSpaceSize);
    if (range == nullptr) return false;
    gqKernelBase = range;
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
        if (!commitSpace(gqKernelBase + spaceCommitted, newCommitted - spaceCommitted)) return nullptr;
        spaceCommitted = newCommitted;
    }
    spaceUsed = end;
    return gqKernelBase + start;
}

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
    if (keep && clearKeptPages(gqKernelBase, spaceCommitted, pageSize())) {
        spaceUsed = 0;
        return;
    }
    decommitSpace(gqKernelBase, spaceCommitted);
    spaceUsed = 0;
    spaceCommitted = 0;
}

bool commitKernelSpace(uint64_t bytes) {
    if (!reserve()) return false;
    uint64_t committed = std::min((bytes + pageSize() - 1) / pageSize() * pageSize(), kKernelSpaceSize);
    if (committed > spaceCommitted) {
        if (!commitSpace(gqKernelBase + spaceCommitted, committed - spaceCommitted)) return false;
        spaceCommitted = committed;
    }
    return true;
}

uint64_t kernelSpaceUsed() {
    return spaceUsed;
}

} // namespace qel
