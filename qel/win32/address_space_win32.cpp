// Reserving and committing the kernel address space on Windows.
//
// The whole range is reserved once with VirtualAlloc; space is handed out from its
// bottom, in order, and committed a page run at a time. Offset 0 stays unused so that a
// zero payload is null. A release decommits every page; committing again gives zeroed
// pages, so a kept release (keepKernelPagesOnce) clears the pages in place instead.

#include "memory/address_space_internal.h"

#include <windows.h>

#include <algorithm>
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
uint64_t spaceCommitted = 0; // bytes committed, a multiple of the page size
bool keepPagesOnce = false;  // the next release clears the committed pages and keeps them

uint64_t pageSize() {
    static const uint64_t size = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return static_cast<uint64_t>(info.dwPageSize);
    }();
    return size;
}

bool reserve() {
    if (gqKernelBase != nullptr) return true;
    void* range = VirtualAlloc(nullptr, static_cast<SIZE_T>(kKernelSpaceSize), MEM_RESERVE, PAGE_NOACCESS);
    if (range == nullptr) return false;
    gqKernelBase = static_cast<char*>(range);
    gqLibraryKernelBase = gqKernelBase;
    return true;
}

// Commits the pages from spaceCommitted up to committed bytes.
bool commitUpTo(uint64_t committed) {
    if (committed <= spaceCommitted) return true;
    if (VirtualAlloc(gqKernelBase + spaceCommitted, static_cast<SIZE_T>(committed - spaceCommitted), MEM_COMMIT,
                     PAGE_READWRITE) == nullptr)
        return false;
    spaceCommitted = committed;
    return true;
}

} // namespace

char* takeKernelSpace(uint64_t bytes, uint64_t startOffset) {
    if (!reserve()) return nullptr;
    uint64_t start = spaceUsed < startOffset ? startOffset : spaceUsed;
    if (bytes > kKernelSpaceSize || start > kKernelSpaceSize - bytes) return nullptr;
    uint64_t end = start + bytes;
    if (end > spaceCommitted) {
        uint64_t newCommitted = std::min((end + pageSize() - 1) / pageSize() * pageSize(), kKernelSpaceSize);
        if (!commitUpTo(newCommitted)) return nullptr;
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
    if (keep) {
        std::memset(gqKernelBase, 0, static_cast<size_t>(spaceCommitted));
        spaceUsed = 0;
        return;
    }
    VirtualFree(gqKernelBase, static_cast<SIZE_T>(spaceCommitted), MEM_DECOMMIT);
    spaceUsed = 0;
    spaceCommitted = 0;
}

bool commitKernelSpace(uint64_t bytes) {
    if (!reserve()) return false;
    return commitUpTo(std::min((bytes + pageSize() - 1) / pageSize() * pageSize(), kKernelSpaceSize));
}

uint64_t kernelSpaceUsed() {
    return spaceUsed;
}

} // namespace qel
