// Reserving and committing the kernel address space.
//
// The whole 4 GiB range is reserved once with no access; space is handed out from its
// bottom, in order, and made readable and writable a page run at a time. Offset 0 stays
// unused so that a zero payload is null.

#include "address_space_internal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "asan_poison.h"

extern "C" {
char* gqKernelBase = nullptr;
}

namespace qel {
namespace {

uint64_t spaceUsed = 0;      // bytes handed out from the bottom of the range
uint64_t spaceCommitted = 0; // bytes made accessible, a multiple of the page size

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

void releaseKernelSpace() {
    if (gqKernelBase == nullptr || spaceCommitted == 0) return;
    unpoisonMemory(gqKernelBase, spaceCommitted);
    madvise(gqKernelBase, spaceCommitted, MADV_DONTNEED);
    mprotect(gqKernelBase, spaceCommitted, PROT_NONE);
    spaceUsed = 0;
    spaceCommitted = 0;
}

uint64_t kernelSpaceUsed() {
    return spaceUsed;
}

} // namespace qel
