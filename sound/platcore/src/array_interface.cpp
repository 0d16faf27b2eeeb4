// The OS_Array family: ordered, 1-based arrays for any caller. Indexes and counts are
// checked here; the classes trust them.
#include "array.h"
#include "platcore/os.h"
#include "report.h"

using platcore::CSortedArray;
using platcore::Reported;

namespace {

CSortedArray* ArrayOf(OS_Array array) {
    return reinterpret_cast<CSortedArray*>(array);
}

// Whether 1 <= index <= limit.
bool InRange(std::int64_t index, std::int64_t limit) {
    return index >= 1 && index <= limit;
}

} // namespace

// Makes an array with room for count elements; compare may be null when the array is
// never kept in order.
long OS_Array_Allocate(std::int32_t count, std::uint32_t elementSize, OS_CompareFunction compare,
                       OS_Array* array) {
    if (array == nullptr) return Reported(OS_ErrNullObject);
    *array = nullptr;
    if (count < 0 || elementSize == 0) return Reported(OS_ErrBadArgument);
    auto* made = new CSortedArray(count, elementSize, compare, 0);
    if (made == nullptr) return OS_ErrNoMemory;
    if (!made->IArray()) {
        delete made;
        return OS_ErrNoMemory;
    }
    *array = reinterpret_cast<OS_Array>(made);
    return 0;
}

long OS_Array_Release(OS_Array array) {
    if (array == nullptr) return Reported(OS_ErrNullObject);
    delete ArrayOf(array);
    return 0;
}

long OS_Array_Count(OS_Array array, std::int32_t* count) {
    if (array == nullptr || count == nullptr) return Reported(OS_ErrNullObject);
    *count = ArrayOf(array)->Count();
    return 0;
}

// Appends a copy; OS_ErrNoMemory when the storage cannot grow (the array is unchanged).
long OS_Array_Push(OS_Array array, const void* element) {
    if (array == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    return ArrayOf(array)->Push(element) != 0 ? 0 : OS_ErrNoMemory;
}

long OS_Array_PutAt(OS_Array array, std::int32_t index, const void* element) {
    if (array == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    if (!InRange(index, ArrayOf(array)->Count())) return Reported(OS_ErrBadArgument);
    ArrayOf(array)->ReplaceAt(index, element, 1);
    return 0;
}

// Inserts before index; count + 1 appends.
long OS_Array_InsertAt(OS_Array array, std::int32_t index, const void* element) {
    if (array == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    if (!InRange(index, std::int64_t{ArrayOf(array)->Count()} + 1)) return Reported(OS_ErrBadArgument);
    return ArrayOf(array)->InsertBefore(index, element, 1) ? 0 : OS_ErrNoMemory;
}

// Inserts before every equal element; an array made without a compare function cannot.
long OS_Array_InsertInOrder(OS_Array array, const void* element) {
    if (array == nullptr || element == nullptr || ArrayOf(array)->Compare() == nullptr)
        return Reported(OS_ErrNullObject);
    return ArrayOf(array)->InsertInOrder(element) ? 0 : OS_ErrNoMemory;
}

long OS_Array_Pop(OS_Array array, void* element) {
    if (array == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    if (ArrayOf(array)->Count() == 0) return Reported(OS_ErrBadArgument);
    ArrayOf(array)->Pop(element);
    return 0;
}

long OS_Array_GetAt(OS_Array array, std::int32_t index, void* element) {
    if (array == nullptr || element == nullptr) return Reported(OS_ErrNullObject);
    if (!InRange(index, ArrayOf(array)->Count())) return Reported(OS_ErrBadArgument);
    ArrayOf(array)->GetAt(index, element, 1);
    return 0;
}

// Deletes count elements starting at index; all of them must exist.
long OS_Array_DeleteAt(OS_Array array, std::int32_t index, std::int32_t count) {
    if (array == nullptr) return Reported(OS_ErrNullObject);
    const std::int64_t last = std::int64_t{index} + count - 1;
    if (index < 1 || count < 1 || last > ArrayOf(array)->Count()) return Reported(OS_ErrBadArgument);
    ArrayOf(array)->DeleteAt(index, count);
    return 0;
}
