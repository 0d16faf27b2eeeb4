// The common base of CoreFoundation values: references, kinds and equality.
#include "foundation/cf_object.h"

using namespace toolbox::foundation;

const CFArrayCallBacks kCFTypeArrayCallBacks{1};
const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks{1};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks{1};

// Hands back the same pointer, so a caller can retain and store in one expression. Null and
// immortal values pass through uncounted. Relaxed order is enough because the caller must already
// hold a reference, which keeps the value alive during the call.
CFTypeRef CFRetain(CFTypeRef value) {
    const ObjectBase* base = BaseOf(value);
    if (base != nullptr && !base->immortal)
        const_cast<ObjectBase*>(base)->references.fetch_add(1, std::memory_order_relaxed);
    return value;
}

void CFRelease(CFTypeRef value) {
    const ObjectBase* base = BaseOf(value);
    if (base == nullptr || base->immortal) return;
    auto* object = const_cast<ObjectBase*>(base);
    // fetch_sub answers the count before the subtraction, so 1 means this was the last owner. The
    // acquire-release order makes other owners' earlier writes visible before the delete.
    const CFIndex before = object->references.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0 && "a value released more often than it was retained");
    // The destructor is virtual, so deleting an array or dictionary through the base also releases
    // what it holds.
    if (before == 1) delete object;
}

CFIndex CFGetRetainCount(CFTypeRef value) {
    const ObjectBase* base = BaseOf(value);
    if (base == nullptr) return 0;
    return base->immortal ? INT32_MAX : base->references.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef value) {
    const ObjectBase* base = BaseOf(value);
    return base == nullptr ? 0 : static_cast<CFTypeID>(base->kind);
}

// Strings compare by their UTF-8 bytes and numbers by their 64-bit value, whatever width they were
// made from. Arrays and dictionaries are equal only when they are the same object; two nulls are
// equal.
Boolean CFEqual(CFTypeRef first, CFTypeRef second) {
    if (first == second) return true;
    if (const auto* string = As<CFStringObject>(first))
        if (const auto* other = As<CFStringObject>(second)) return string->utf8 == other->utf8;
    if (const auto* number = As<CFNumberObject>(first))
        if (const auto* other = As<CFNumberObject>(second)) return number->value == other->value;
    return false;
}

// These four answer the same kind numbers as CFGetTypeID, so the two can be compared directly.
CFTypeID CFStringGetTypeID() {
    return static_cast<CFTypeID>(Kind::string);
}
CFTypeID CFNumberGetTypeID() {
    return static_cast<CFTypeID>(Kind::number);
}
CFTypeID CFArrayGetTypeID() {
    return static_cast<CFTypeID>(Kind::array);
}
CFTypeID CFDictionaryGetTypeID() {
    return static_cast<CFTypeID>(Kind::dictionary);
}
