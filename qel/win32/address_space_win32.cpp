// The kernel address space's system calls on Windows: the range is reserved with
// VirtualAlloc and committed a page run at a time. Committing again after a decommit gives
// zeroed pages; a kept release clears the committed pages in place instead.
#include "memory/address_space_platform.h"

#include <windows.h>

#include <cstring>

namespace qel {

uint64_t systemPageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<uint64_t>(info.dwPageSize);
}

char* reserveSpace(uint64_t bytes) {
    return static_cast<char*>(VirtualAlloc(nullptr, static_cast<SIZE_T>(bytes), MEM_RESERVE, PAGE_NOACCESS));
}

bool commitSpace(char* start, uint64_t bytes) {
    return VirtualAlloc(start, static_cast<SIZE_T>(bytes), MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

bool clearKeptPages(char* base, uint64_t committed, uint64_t) {
    std::memset(base, 0, static_cast<size_t>(committed));
    return true;
}

void decommitSpace(char* base, uint64_t committed) {
    VirtualFree(base, static_cast<SIZE_T>(committed), MEM_DECOMMIT);
}

} // namespace qel
