// The kernel collector's roots.
//
// Each part of the kernel that keeps chunks past a load registers one KernelRoot: its
// mark function sets the mark of every chunk it owns (fqMarkChunk), and its forget
// function drops its pointers when the blocks are returned at shutdown.
#pragma once

namespace qel {

struct KernelRoot {
    void (*mark)();   // marks every chunk this part keeps
    void (*forget)(); // forgets them when all kernel memory is returned
};

// Adds a root; registering the same root twice has no effect.
void registerKernelRoot(const KernelRoot* root);
// Marks the chunk whose user address is given; null is ignored.
void fqMarkChunk(const void* address);

} // namespace qel
