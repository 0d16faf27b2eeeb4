// CFixedMemoryHeap: segments, allocation and release of fixed-size blocks.
#include "fixed_memory_heap.h"

#include "platcore/os.h"

#include <algorithm>
#include <limits>
#include <new>

namespace platcore {

namespace {

// Largest growth step; segment sizes stay far from overflowing when the head is added.
constexpr std::uint64_t kLargestGrowSize = std::numeric_limits<std::uint32_t>::max();

// Bytes per block for an element size: room for the free-list links, aligned.
std::uint64_t BlockSizeFor(std::uint32_t elementSize) {
    const std::uint64_t size = std::max<std::uint64_t>(elementSize, kFixedMinimumBlockSize);
    return (size + kAlignment - 1) & ~std::uint64_t{kAlignment - 1};
}

// Bytes per growth step: at least kFixedMinimumGrowCount blocks.
std::uint64_t GrowSizeFor(std::int32_t count, std::uint32_t elementSize) {
    return static_cast<std::uint64_t>(std::max(count, kFixedMinimumGrowCount)) * BlockSizeFor(elementSize);
}

} // namespace

bool CFixedMemoryHeap::SizesFit(std::int32_t count, std::uint32_t elementSize) {
    return GrowSizeFor(count, elementSize) <= kLargestGrowSize;
}

CFixedMemoryHeap* CFixedMemoryHeap::Create(std::int32_t count, std::uint32_t elementSize) {
    if (!SizesFit(count, elementSize)) return nullptr;
    auto* heap = new CFixedMemoryHeap(count, elementSize);
    if (heap == nullptr) return nullptr;
    if (!heap->IFixedMemoryHeap()) {
        delete heap;
        return nullptr;
    }
    return heap;
}

// Records the block size and growth step; makes no segment. Callers check SizesFit first.
CFixedMemoryHeap::CFixedMemoryHeap(std::int32_t count, std::uint32_t elementSize)
    : fGrowSize(static_cast<std::size_t>(GrowSizeFor(count, elementSize))),
      fBlockSize(static_cast<std::size_t>(BlockSizeFor(elementSize))) {}

CFixedMemoryHeap::~CFixedMemoryHeap() {
    DeleteSegments();
}

bool CFixedMemoryHeap::IFixedMemoryHeap() {
    return GrowHeap(fGrowSize);
}

// Adds a segment whose whole area becomes one free run at the front of the list.
bool CFixedMemoryHeap::GrowHeap(std::size_t size) {
    if (size == 0) return false;
    return CreateNewSegment(size) != nullptr;
}

// Takes size + head bytes from the system and files the area as one free run.
CFixedMemoryHeap::Segment* CFixedMemoryHeap::CreateNewSegment(std::size_t size) {
    void* memory = OS_Pointer_Allocate(size + kFixedSegmentHeadSize, 0);
    if (memory == nullptr) return nullptr;
    auto* base = static_cast<unsigned char*>(memory);
    auto* segment = new (memory) Segment{base + kFixedSegmentHeadSize, size, fSegments};
    fSegments = segment;
    fTotalSize += size;
    auto* run = new (segment->fFirstBlock) FreeBlock{fFreeList, size};
    fFreeList = run;
    fFreeSize += size;
    return segment;
}

// Unlinks one segment and gives it back.
void CFixedMemoryHeap::DeleteSegment(Segment* segment) {
    for (Segment** link = &fSegments; *link != nullptr; link = &(*link)->fNext) {
        if (*link == segment) {
            *link = segment->fNext;
            fTotalSize -= segment->fSize;
            OS_Pointer_Free(segment);
            return;
        }
    }
}

// Gives every segment back.
void CFixedMemoryHeap::DeleteSegments() {
    while (fSegments != nullptr)
        DeleteSegment(fSegments);
    fFreeList = nullptr;
    fFreeSize = 0;
}

// Cuts one block from the head of the free list; null when the head cannot supply one.
void* CFixedMemoryHeap::RemoveBlock() {
    FreeBlock* head = fFreeList;
    if (head == nullptr || head->fSize < fBlockSize) return nullptr;
    if (head->fSize == fBlockSize) {
        fFreeList = head->fNext;
    } else {
        auto* rest = reinterpret_cast<unsigned char*>(head) + fBlockSize;
        fFreeList = new (rest) FreeBlock{head->fNext, head->fSize - fBlockSize};
    }
    fFreeSize -= fBlockSize;
    return head;
}

// Hands out a block, growing by one segment when the list is used up.
void* CFixedMemoryHeap::Allocate() {
    if (void* block = RemoveBlock()) return block;
    GrowHeap(fGrowSize);
    return RemoveBlock();
}

// Pushes a block on the front of the free list.
void CFixedMemoryHeap::Free(void* block) {
    if (block == nullptr) return;
    fFreeList = new (block) FreeBlock{fFreeList, fBlockSize};
    fFreeSize += fBlockSize;
}

short CFixedMemoryHeap::AddressInHeap(const void* pointer) const {
    const auto* address = static_cast<const unsigned char*>(pointer);
    for (const Segment* segment = fSegments; segment != nullptr; segment = segment->fNext) {
        if (segment->fFirstBlock <= address && address <= segment->fFirstBlock + segment->fSize) return 1;
    }
    return 0;
}

bool CFixedMemoryHeap::IsBlockStart(const void* pointer) const {
    const auto* address = static_cast<const unsigned char*>(pointer);
    for (const Segment* segment = fSegments; segment != nullptr; segment = segment->fNext) {
        if (segment->fFirstBlock <= address && address < segment->fFirstBlock + segment->fSize)
            return static_cast<std::size_t>(address - segment->fFirstBlock) % fBlockSize == 0;
    }
    return false;
}

} // namespace platcore
