// The block heap's index of free blocks: a binary search tree ordered by block size
// and, among equal sizes, by address. The links live inside the free blocks, so the
// tree costs no memory of its own. It is rooted in a dummy block of size 0 held in the
// tree object; every real block lies in the dummy's right subtree.
#pragma once

#include "block_header.h"

namespace platcore {

class FreeTree {
  public:
    FreeTree() { Reset(); }
    FreeTree(const FreeTree&) = delete;
    FreeTree& operator=(const FreeTree&) = delete;

    // Forgets every block: the dummy root alone remains.
    void Reset();
    // Hangs a free block into the tree at its (size, address) place.
    void AddBlock(BlockPointer block);
    // Takes a block out of the tree.
    void RemoveBlock(BlockPointer block);
    // Best fit: the smallest block of at least need bytes, the first met on the way down
    // among equals; null when none fits.
    BlockPointer SearchFreeBlocks(std::size_t need) const;
    // The largest block, or the dummy root when the tree is empty.
    BlockPointer FindLargestBlock() const;
    // Sum of the sizes and number of the real free blocks.
    void TreeInfo(std::size_t& total, std::size_t& count) const;
    // The in-order successor of a block, null after the largest.
    BlockPointer GetSuccessorBlk(BlockPointer block) const;
    // The smallest real block, null when the tree is empty.
    BlockPointer FirstBlock() const;

    BlockPointer Root() const { return const_cast<BlockPointer>(fRoot); }

  private:
    // Finds the node below which a block belongs and whether it goes to the left.
    BlockPointer PlaceForBlock(BlockPointer block, bool& goesLeft) const;
    // Puts child where node hangs under node's parent.
    static void ReplaceInParent(BlockPointer node, BlockPointer child);

    alignas(kAlignment) unsigned char fRoot[kFreeBlockLinks]; // the dummy block: header and links
};

} // namespace platcore
