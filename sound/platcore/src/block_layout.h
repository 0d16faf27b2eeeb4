// Sizes and bit layout of the block heap's and the fixed heaps' blocks on this machine.
//
// Every block starts with a pointer-wide header word and every address handed to a
// caller is aligned for any type (kAlignment). On a 64-bit machine that gives:
//
//   allocated block:  [header][owning heap][caller's bytes ...]          overhead 16
//   free block:       [header][parent][left][right] ... [boundary tag]   at least 48
//   segment:          [first block][size][next][pad] blocks ... [end marker (16)]
//
// The header keeps the size of the whole block in bits 8-31 (so a block is smaller
// than 16 MiB) and flags in the low byte, whose constant bits 0x43 act as a tag.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platcore {

// Rounds size up to a multiple of alignment (a power of two).
constexpr std::size_t RoundUp(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) & ~(alignment - 1);
}

using HeaderWord = std::uintptr_t;

inline constexpr std::size_t kWordSize = sizeof(HeaderWord);
inline constexpr std::size_t kAlignment = alignof(std::max_align_t);

// Header bits.
inline constexpr HeaderWord kHeaderTag = 0x43;            // bits 0, 1 and 6: always set
inline constexpr HeaderWord kPreviousAllocatedBit = 0x04; // block before is allocated, or none
inline constexpr HeaderWord kAllocatedBit = 0x08;
inline constexpr HeaderWord kReleasableSegmentBit = 0x10; // first block of a segment that may go back
inline constexpr HeaderWord kObjectBit = 0x20;
inline constexpr HeaderWord kFlagMask = 0xFF;
inline constexpr unsigned kSizeShift = 8;
inline constexpr unsigned kSizeFieldBits = 24;

// Block heap sizes.
inline constexpr std::size_t kBlockOverhead = RoundUp(2 * kWordSize, kAlignment); // header + heap
inline constexpr std::size_t kFreeBlockLinks = 4 * kWordSize;                     // header + 3 links
inline constexpr std::size_t kMinimumBlockSize = RoundUp(kFreeBlockLinks + kWordSize, kAlignment);
inline constexpr std::size_t kMinimumUsableSize = kMinimumBlockSize - kBlockOverhead;
inline constexpr std::size_t kMaximumBlockSize = ((std::size_t{1} << kSizeFieldBits) - 1) & ~(kAlignment - 1);
inline constexpr std::size_t kMaximumUsableSize = kMaximumBlockSize - kBlockOverhead;
inline constexpr std::size_t kSegmentHeadSize = RoundUp(3 * kWordSize, kAlignment);
inline constexpr std::size_t kEndMarkerSize = kBlockOverhead;

// Fixed heap sizes: a free block holds its next link and its size.
inline constexpr std::size_t kFixedMinimumBlockSize = RoundUp(2 * kWordSize, kAlignment);
inline constexpr std::size_t kFixedSegmentHeadSize = RoundUp(3 * kWordSize, kAlignment);
inline constexpr std::int32_t kFixedMinimumGrowCount = 32;

// The byte written over freed blocks when a heap's debug fill is on.
inline constexpr unsigned char kDebugFillByte = 0xDD;

static_assert(kBlockOverhead % kAlignment == 0 && kMinimumBlockSize % kAlignment == 0);
static_assert(kSegmentHeadSize % kAlignment == 0 && kFixedSegmentHeadSize % kAlignment == 0);

} // namespace platcore
