// CoreFoundation arrays and dictionaries: rows of retained values.
#include "foundation/cf_object.h"

using namespace toolbox::foundation;

// Gives back the one reference CFArrayAppendValue took for each element; a value held elsewhere
// lives on.
CFArrayObject::~CFArrayObject() {
    for (CFTypeRef value : values)
        CFRelease(value);
}

CFDictionaryObject::~CFDictionaryObject() {
    for (auto& [key, value] : entries) {
        CFRelease(key);
        CFRelease(value);
    }
}

// Appends one by one, so each element is retained and the caller keeps its own references. A zero
// or negative count gives an empty array, and values is then not read.
CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                         const CFArrayCallBacks* callBacks) {
    CFMutableArrayRef array = CFArrayCreateMutable(allocator, count, callBacks);
    if (array == nullptr) return nullptr;
    for (CFIndex index = 0; index < count; ++index)
        CFArrayAppendValue(array, values[index]);
    return array;
}

// The callbacks are ignored here: elements are retained and released as CoreFoundation values
// whatever is passed. Capacity only reserves room and sets no limit.
CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks*) {
    CFArrayObject* array = MakeObject<CFArrayObject>();
    if (array != nullptr && capacity > 0) array->values.reserve(static_cast<std::size_t>(capacity));
    return array;
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    if (array == nullptr) return;
    array->values.push_back(CFRetain(value));
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    const auto* object = As<CFArrayObject>(array);
    return object == nullptr ? 0 : static_cast<CFIndex>(object->values.size());
}

// The value comes back without an extra retain, so it is the array's reference that keeps it
// alive; a caller that outlives the array must retain it. Null answers a bad index, but also a
// stored null.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    const auto* object = As<CFArrayObject>(array);
    if (object == nullptr || index < 0 || static_cast<std::size_t>(index) >= object->values.size())
        return nullptr;
    return object->values[static_cast<std::size_t>(index)];
}

// Goes through CFDictionarySetValue, so a repeated key keeps its first place and takes the last
// value: keys a, b, a with values 1, 2, 3 give a=3, b=2 and a count of 2.
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex count, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    CFMutableDictionaryRef dictionary =
        CFDictionaryCreateMutable(allocator, count, keyCallBacks, valueCallBacks);
    if (dictionary == nullptr) return nullptr;
    for (CFIndex index = 0; index < count; ++index)
        CFDictionarySetValue(dictionary, keys[index], values[index]);
    return dictionary;
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex capacity,
                                                 const CFDictionaryKeyCallBacks*,
                                                 const CFDictionaryValueCallBacks*) {
    CFDictionaryObject* dictionary = MakeObject<CFDictionaryObject>();
    if (dictionary != nullptr && capacity > 0)
        dictionary->entries.reserve(static_cast<std::size_t>(capacity));
    return dictionary;
}

// Replaces the value of an equal key or adds a new entry, which is what keeps keys unique. A null
// key is turned away before anything is retained, so no count is left over.
void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value) {
    if (dictionary == nullptr || key == nullptr) return;
    CFRetain(value); // before the old value goes, which may be the same one
    for (auto& [held, heldValue] : dictionary->entries)
        if (CFEqual(held, key)) {
            CFRelease(heldValue);
            // The retain at the top already counts for this slot, so none is taken here. The key
            // held from before stays, and the caller's equal key is not retained.
            heldValue = value;
            return;
        }
    // Only the key needs a retain now; the value got its own above.
    dictionary->entries.emplace_back(CFRetain(key), value);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary) {
    const auto* object = As<CFDictionaryObject>(dictionary);
    return object == nullptr ? 0 : static_cast<CFIndex>(object->entries.size());
}

// Searches in order using CFEqual, so a different string object with the same text finds the
// entry. The result is not retained for the caller, and a stored null looks the same as a missing
// key.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key) {
    const auto* object = As<CFDictionaryObject>(dictionary);
    if (object == nullptr) return nullptr;
    for (const auto& [held, value] : object->entries)
        if (CFEqual(held, key)) return value;
    return nullptr;
}
