// CArray: a growable array of fixed-size elements copied by value, indexed from 1.
// Element i (1 <= i <= fCount) lies at fData + (i - 1) * fElementSize. Storage is one
// block of the global heap that doubles when it must grow and never shrinks; when it
// cannot grow the array keeps its old storage and count and the operation answers false.
//
// The members do not check their indexes (the exported functions do). Not thread-safe:
// one thread at a time, never from a signal handler (growth allocates).
#pragma once

#include "basic_class.h"

#include <cstdint>

namespace platcore {

class CArray : public CBasicClass {
  public:
    static constexpr std::int32_t kEmptyIndex = 0;

    CArray(std::int32_t initialCount, std::uint32_t elementSize);
    ~CArray() override;

    // Reserves room for the initial count; false when the storage cannot be had.
    bool IArray();
    // Makes room for count elements.
    bool SetMemSize(std::int32_t count);
    // Makes room for count elements and makes that the count.
    bool SetCount(std::int32_t count);
    // Moves elements index.. up by count and copies count elements from source into the gap.
    bool InsertBefore(std::int32_t index, const void* source, std::int32_t count);
    // Opens a gap of count elements before index; the gap keeps whatever bytes it had.
    bool InserEmptyBefore(std::int32_t index, std::int32_t count);
    // Appends a copy; answers the new count, or 0 when the array could not grow.
    std::int32_t Push(const void* element);
    void ReplaceAt(std::int32_t index, const void* source, std::int32_t count);
    void GetAt(std::int32_t index, void* destination, std::int32_t count) const;
    // Copies the last element out and drops it.
    void Pop(void* destination);
    // Removes count elements from index, moving the ones behind them down.
    void DeleteAt(std::int32_t index, std::int32_t count);
    // Drops every element; the storage stays.
    void Clear() { fCount = 0; }

    // Address of element index.
    unsigned char* ElementAt(std::int32_t index) const;
    std::int32_t Count() const { return fCount; }
    std::uint32_t ElementSize() const { return fElementSize; }
    std::int32_t Capacity() const { return fCapacity; }

  protected:
    std::int32_t fCount = 0;        // elements stored
    std::uint32_t fElementSize = 0; // bytes per element
    std::int32_t fInitialCount = 0; // capacity asked for at construction
    std::int32_t fCapacity = 0;     // elements the storage can hold
    unsigned char* fData = nullptr; // the storage, or null before the first growth
};

// An array kept in the order of a caller's compare function. Among equal elements the
// newest comes first.
class CSortedArray : public CArray {
  public:
    using CompareFunction = long (*)(const void* a, const void* b);

    CSortedArray(std::int32_t initialCount, std::uint32_t elementSize, CompareFunction compare, short unused);

    // Finds where an element belongs; answers whether an equal one exists, position then
    // being the first of the equal ones.
    bool FindPositionFor(const void* element, std::int32_t& position) const;
    // Inserts before every element equal to it.
    bool InsertInOrder(const void* element);
    // How many stored elements compare equal to element.
    std::int32_t CountMatched(const void* element) const;

    CompareFunction Compare() const { return fCompare; }

  private:
    CompareFunction fCompare; // called with the new or searched element first
};

} // namespace platcore
