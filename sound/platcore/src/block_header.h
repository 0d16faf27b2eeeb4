// Field access for the block heap's blocks. A block is addressed by its first byte;
// every field is a pointer-wide word at a fixed offset (see block_layout.h), and each
// offset is only ever read as the type it was last written as.
#pragma once

#include "block_layout.h"

namespace platcore {

class MemoryHeap;

using BlockPointer = unsigned char*;

// The header word at the start of every block.
inline HeaderWord& HeaderOf(BlockPointer block) {
    return *reinterpret_cast<HeaderWord*>(block);
}

// Whole size of a block, header included.
inline std::size_t SizeOf(BlockPointer block) {
    return (HeaderOf(block) >> kSizeShift) & ((HeaderWord{1} << kSizeFieldBits) - 1);
}

// Builds a header: the constant tag, the allocated and previous-allocated bits, the size.
inline HeaderWord MakeHeader(std::size_t size, bool allocated, bool previousAllocated) {
    return kHeaderTag | (allocated ? kAllocatedBit : 0) | (previousAllocated ? kPreviousAllocatedBit : 0) |
           (static_cast<HeaderWord>(size) << kSizeShift);
}

// Rewrites the size and keeps the low byte of flags.
inline void SetSizeOf(BlockPointer block, std::size_t size) {
    HeaderOf(block) = (HeaderOf(block) & kFlagMask) | (static_cast<HeaderWord>(size) << kSizeShift);
}

inline bool HasFlag(BlockPointer block, HeaderWord flag) {
    return (HeaderOf(block) & flag) != 0;
}
inline void SetFlag(BlockPointer block, HeaderWord flag) {
    HeaderOf(block) |= flag;
}
inline void ClearFlag(BlockPointer block, HeaderWord flag) {
    HeaderOf(block) &= ~flag;
}

// Owning heap, the second word of an allocated block.
inline MemoryHeap*& OwnerOf(BlockPointer block) {
    return *reinterpret_cast<MemoryHeap**>(block + kWordSize);
}

// Tree links of a free block.
inline BlockPointer& ParentOf(BlockPointer block) {
    return *reinterpret_cast<BlockPointer*>(block + kWordSize);
}
inline BlockPointer& LeftOf(BlockPointer block) {
    return *reinterpret_cast<BlockPointer*>(block + 2 * kWordSize);
}
inline BlockPointer& RightOf(BlockPointer block) {
    return *reinterpret_cast<BlockPointer*>(block + 3 * kWordSize);
}

// The last word of a free block holds its own address, so the block behind it can find it.
inline void StuffAddressAtEnd(BlockPointer block) {
    *reinterpret_cast<BlockPointer*>(block + SizeOf(block) - kWordSize) = block;
}

// The free block before this one, read from its boundary tag; null when there is none or
// it is allocated.
inline BlockPointer GetPreviousBlock(BlockPointer block) {
    if (HasFlag(block, kPreviousAllocatedBit)) return nullptr;
    return *reinterpret_cast<BlockPointer*>(block - kWordSize);
}

// The block that follows this one in its segment.
inline BlockPointer NextBlock(BlockPointer block) {
    return block + SizeOf(block);
}

// Whether a header word carries the constant tag bits of a live block.
inline bool HasHeaderTag(BlockPointer block) {
    return (HeaderOf(block) & kHeaderTag) == kHeaderTag && (HeaderOf(block) & 0x80) == 0;
}

} // namespace platcore
