// Handing out the kernel address space to the block allocator.
#pragma once

#include <cstdint>

#include "qel/address_space.h"

namespace qel {

// Commits and returns `bytes` of fresh kernel space at or after startOffset; null when
// the range is exhausted or the system refuses.
char* takeKernelSpace(uint64_t bytes, uint64_t startOffset);
// Returns every committed byte to the system; the reservation stays.
void releaseKernelSpace();
// Commits the first bytes of the kernel space ahead of the blocks that will take them,
// reserving the space first when it is not yet; false when the system refuses.
bool commitKernelSpace(uint64_t bytes);
// Bytes handed out so far.
uint64_t kernelSpaceUsed();

} // namespace qel
