// CArray and CSortedArray: storage growth, element moves and the ordered search.
#include "array.h"

#include "block_layout.h"
#include "platcore/os.h"

namespace platcore {

namespace {

// Bytes for count elements, or 0 when that many cannot be one heap block.
std::size_t StorageBytes(std::int64_t count, std::uint32_t elementSize) {
    // Multiplying in 64 bits lets a request beyond the largest block be seen and refused instead
    // of wrapping to a small size.
    const std::int64_t bytes = count * static_cast<std::int64_t>(elementSize);
    if (count <= 0 || bytes > static_cast<std::int64_t>(kMaximumUsableSize)) return 0;
    return static_cast<std::size_t>(bytes);
}

} // namespace

// Takes no storage, because a constructor cannot answer failure; IArray does that step and reports
// it.
CArray::CArray(std::int32_t initialCount, std::uint32_t elementSize)
    : fElementSize(elementSize), fInitialCount(initialCount) {}

CArray::~CArray() {
    OS_Block_Free(fData);
}

bool CArray::IArray() {
    // An initial count of 0 succeeds without storage, leaving fData null until the first growth.
    return SetMemSize(fInitialCount);
}

// First storage is exactly count elements; later the capacity doubles until it exceeds
// count (or stops at the largest block). A refused resize leaves everything as it was.
bool CArray::SetMemSize(std::int32_t count) {
    if (count <= fCapacity) return true;
    if (fData == nullptr) {
        const std::size_t bytes = StorageBytes(count, fElementSize);
        void* storage = bytes == 0 ? nullptr : OS_Block_AllocateClear(bytes, 0);
        if (storage == nullptr) return false;
        fData = static_cast<unsigned char*>(storage);
        fCapacity = count;
        return true;
    }
    std::int64_t capacity = fCapacity;
    // The loop ends because existing storage means a capacity of at least 1. From capacity 4, a
    // request for 8 gives 16, not 8, so the next insertion has room too.
    while (capacity <= count)
        capacity *= 2;
    // When doubling overshoots the largest block, only the exact count is tried, and the check
    // below still refuses that if it is too big.
    if (StorageBytes(capacity, fElementSize) == 0 || capacity > INT32_MAX) capacity = count;
    const std::size_t bytes = StorageBytes(capacity, fElementSize);
    // The result stays in a local until checked, so a refusal does not overwrite the pointer to
    // the old block.
    void* storage = bytes == 0 ? nullptr : OS_Block_Resize(fData, bytes);
    if (storage == nullptr) return false;
    fData = static_cast<unsigned char*>(storage);
    fCapacity = static_cast<std::int32_t>(capacity);
    return true;
}

// Elements gained by raising the count are not written here; lowering it keeps the storage.
bool CArray::SetCount(std::int32_t count) {
    if (!SetMemSize(count)) return false;
    fCount = count;
    return true;
}

// The address goes stale once the array grows, since SetMemSize may replace fData.
unsigned char* CArray::ElementAt(std::int32_t index) const {
    return fData + static_cast<std::size_t>(index - 1) * fElementSize;
}

bool CArray::InserEmptyBefore(std::int32_t index, std::int32_t count) {
    // The sum is tested in 64 bits first, so the 32-bit addition after it cannot overflow.
    if (static_cast<std::int64_t>(fCount) + count > INT32_MAX || !SetMemSize(fCount + count)) return false;
    // With 5 elements and index 2, the 4 elements 2 to 5 move; index fCount + 1 moves none and so
    // appends.
    const std::int32_t moved = fCount - index + 1;
    if (moved > 0)
        OS_Memory_memcpy(ElementAt(index + count), ElementAt(index),
                         static_cast<std::size_t>(moved) * fElementSize);
    fCount += count;
    return true;
}

// The source must lie outside this array, as it is read only after growth and the move.
bool CArray::InsertBefore(std::int32_t index, const void* source, std::int32_t count) {
    if (!InserEmptyBefore(index, count)) return false;
    OS_Memory_memcpy(ElementAt(index), source, static_cast<std::size_t>(count) * fElementSize);
    return true;
}

std::int32_t CArray::Push(const void* element) {
    // fCount is read after the insertion, so success gives at least 1 and 0 can only mean failure.
    return InsertBefore(fCount + 1, element, 1) ? fCount : 0;
}

void CArray::ReplaceAt(std::int32_t index, const void* source, std::int32_t count) {
    // A negative count would become a huge size in the cast below.
    if (count < 1) return;
    OS_Memory_memcpy(ElementAt(index), source, static_cast<std::size_t>(count) * fElementSize);
}

void CArray::GetAt(std::int32_t index, void* destination, std::int32_t count) const {
    if (count < 1) return;
    OS_Memory_memcpy(destination, ElementAt(index), static_cast<std::size_t>(count) * fElementSize);
}

// The array must hold an element; OS_Array_Pop checks that first.
void CArray::Pop(void* destination) {
    GetAt(fCount, destination, 1);
    --fCount;
}

void CArray::DeleteAt(std::int32_t index, std::int32_t count) {
    // Deleting 2 of 5 elements from index 2 moves the 2 elements 4 and 5 down to 2 and 3.
    const std::int32_t moved = fCount - (index + count) + 1;
    if (moved > 0)
        OS_Memory_memcpy(ElementAt(index), ElementAt(index + count),
                         static_cast<std::size_t>(moved) * fElementSize);
    fCount -= count;
}

CSortedArray::CSortedArray(std::int32_t initialCount, std::uint32_t elementSize, CompareFunction compare,
                           short unused)
    : CArray(initialCount, elementSize), fCompare(compare) {}

// Binary search that keeps going left on equality, so it ends on the first equal element.
bool CSortedArray::FindPositionFor(const void* element, std::int32_t& position) const {
    enum class State { BelowAll, After, Found };
    State state = State::BelowAll;
    position = 1;
    std::int32_t low = 1;
    std::int32_t high = fCount;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        const long order = fCompare(element, ElementAt(middle));
        if (order < 0) {
            high = middle - 1;
        } else if (order == 0) {
            high = middle - 1;
            position = middle;
            state = State::Found;
        } else {
            // After a match, smaller elements met further left must not displace the position
            // found.
            if (state != State::Found) {
                state = State::After;
                position = middle;
            }
            low = middle + 1;
        }
    }
    // Position names the last smaller element here, so the new one belongs just behind it.
    if (state == State::After) ++position;
    return state == State::Found;
}

bool CSortedArray::InsertInOrder(const void* element) {
    std::int32_t position = kEmptyIndex;
    // The answer can be ignored: position is the insertion point either way, from 1 to fCount + 1.
    FindPositionFor(element, position);
    return InsertBefore(position, element, 1);
}

std::int32_t CSortedArray::CountMatched(const void* element) const {
    std::int32_t position = kEmptyIndex;
    if (!FindPositionFor(element, position)) return 0;
    std::int32_t matched = 0;
    // Equal elements are adjacent, so the scan stops at the first difference; the bound is tested
    // before the element is read.
    for (std::int32_t index = position; index <= fCount && fCompare(element, ElementAt(index)) == 0; ++index)
        ++matched;
    return matched;
}

} // namespace platcore
