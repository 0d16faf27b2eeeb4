// The system calls behind the kernel address space (address_space.cpp): one form per
// system (address_space_posix.cpp; the Windows build's own).
#pragma once

#include <cstdint>

namespace qel {

// The system's page size.
uint64_t systemPageSize();
// Reserves bytes of address space with no access; null when the system refuses.
char* reserveSpace(uint64_t bytes);
// Makes bytes from start (page-aligned) readable and writable; false when refused.
bool commitSpace(char* start, uint64_t bytes);
// Makes the committed bytes from base read zero again while keeping the pages a kernel
// touched for the next one; false when the pages must be decommitted instead.
bool clearKeptPages(char* base, uint64_t committed, uint64_t pageSize);
// Returns the committed bytes from base to the system, leaving them reserved.
void decommitSpace(char* base, uint64_t committed);

} // namespace qel
