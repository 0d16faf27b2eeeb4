// Free tree of the block heap: insertion, deletion and best-fit search.
#include "free_tree.h"

#include <cstdint>

namespace platcore {

namespace {

// Whether block a sorts before block b: by size, then by address.
bool SortsBefore(BlockPointer a, BlockPointer b) {
    if (SizeOf(a) != SizeOf(b)) return SizeOf(a) < SizeOf(b);
    return a < b;
}

// The leftmost block of the subtree under node.
BlockPointer Leftmost(BlockPointer node) {
    while (LeftOf(node) != nullptr)
        node = LeftOf(node);
    return node;
}

} // namespace

// Rebuilds the dummy root: size 0, no block before it, no children.
void FreeTree::Reset() {
    BlockPointer root = Root();
    HeaderOf(root) = MakeHeader(0, false, true);
    ParentOf(root) = nullptr;
    LeftOf(root) = nullptr;
    RightOf(root) = nullptr;
}

// Walks down by (size, address) to the node that has a free link on the block's side.
BlockPointer FreeTree::PlaceForBlock(BlockPointer block, bool& goesLeft) const {
    BlockPointer node = Root();
    for (;;) {
        goesLeft = SortsBefore(block, node);
        BlockPointer child = goesLeft ? LeftOf(node) : RightOf(node);
        if (child == nullptr) return node;
        node = child;
    }
}

// Inserts a free block with cleared links.
void FreeTree::AddBlock(BlockPointer block) {
    bool goesLeft = false;
    BlockPointer parent = PlaceForBlock(block, goesLeft);
    LeftOf(block) = nullptr;
    RightOf(block) = nullptr;
    ParentOf(block) = parent;
    (goesLeft ? LeftOf(parent) : RightOf(parent)) = block;
}

// Makes child take node's place under node's parent (child may be null).
void FreeTree::ReplaceInParent(BlockPointer node, BlockPointer child) {
    BlockPointer parent = ParentOf(node);
    if (LeftOf(parent) == node)
        LeftOf(parent) = child;
    else
        RightOf(parent) = child;
    if (child != nullptr) ParentOf(child) = parent;
}

// Binary-search-tree deletion; a node with two children is replaced by its successor.
void FreeTree::RemoveBlock(BlockPointer block) {
    if (LeftOf(block) != nullptr && RightOf(block) != nullptr) {
        BlockPointer successor = Leftmost(RightOf(block));
        ReplaceInParent(successor, RightOf(successor));
        ReplaceInParent(block, successor);
        LeftOf(successor) = LeftOf(block);
        RightOf(successor) = RightOf(block);
        if (LeftOf(successor) != nullptr) ParentOf(LeftOf(successor)) = successor;
        if (RightOf(successor) != nullptr) ParentOf(RightOf(successor)) = successor;
    } else {
        ReplaceInParent(block, LeftOf(block) != nullptr ? LeftOf(block) : RightOf(block));
    }
    ParentOf(block) = nullptr;
    LeftOf(block) = nullptr;
    RightOf(block) = nullptr;
}

// One descent, remembering the closest fit so far and stopping at an exact one.
BlockPointer FreeTree::SearchFreeBlocks(std::size_t need) const {
    BlockPointer best = nullptr;
    std::int64_t bestDifference = INT64_MAX;
    BlockPointer node = Root();
    while (node != nullptr) {
        const std::int64_t difference =
            static_cast<std::int64_t>(SizeOf(node)) - static_cast<std::int64_t>(need);
        if (difference >= 0 && difference < bestDifference) {
            best = node;
            bestDifference = difference;
            if (difference == 0) break;
        }
        node = difference >= 0 ? LeftOf(node) : RightOf(node);
    }
    return best == Root() ? nullptr : best;
}

// The rightmost node: the largest block, or the dummy.
BlockPointer FreeTree::FindLargestBlock() const {
    BlockPointer node = Root();
    while (RightOf(node) != nullptr)
        node = RightOf(node);
    return node;
}

// The smallest real block.
BlockPointer FreeTree::FirstBlock() const {
    BlockPointer right = RightOf(Root());
    return right == nullptr ? nullptr : Leftmost(right);
}

// In-order successor through the parent links; the walk ends at the dummy root.
BlockPointer FreeTree::GetSuccessorBlk(BlockPointer block) const {
    if (RightOf(block) != nullptr) return Leftmost(RightOf(block));
    BlockPointer node = block;
    BlockPointer parent = ParentOf(node);
    while (parent != nullptr && RightOf(parent) == node) {
        node = parent;
        parent = ParentOf(node);
    }
    return parent == nullptr || parent == Root() ? nullptr : parent;
}

// Walks the real blocks in order (iteratively: a tree of equal sizes can be deep).
void FreeTree::TreeInfo(std::size_t& total, std::size_t& count) const {
    total = 0;
    count = 0;
    for (BlockPointer block = FirstBlock(); block != nullptr; block = GetSuccessorBlk(block)) {
        total += SizeOf(block);
        ++count;
    }
}

} // namespace platcore
