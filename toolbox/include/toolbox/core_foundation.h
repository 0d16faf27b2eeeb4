// CoreFoundation's reference-counted values: strings, numbers, arrays and dictionaries, the
// forms in which system settings (the proxy snapshot) are handed around.
//
// Every value is one object on a common base that counts its references: a value made by a
// call whose name holds Create or Copy belongs to the caller, who gives it up with CFRelease;
// CFRetain takes another reference. The count is atomic, so values may be shared between
// threads; the mutable array and dictionary may be changed by one thread at a time only.
// CFGetTypeID tells a value's kind (CFStringGetTypeID...), which is how a reader checks
// what it was handed before trusting it.
//
// Text is held as UTF-8. Arrays and dictionaries retain what they hold and release it when
// they go (whatever call-back table is named: only the CF-type tables exist). Dictionary
// keys are compared with CFEqual: strings by their text, numbers by their value, anything
// else by identity.
//
// CFSTR("text") is a constant string: made once per text, never freed (CFRetain and
// CFRelease leave it be), so it may be used without being released.
#pragma once

#include <toolbox/types.h>

#include <cstdint>

using CFTypeRef = const void*;
using CFTypeID = unsigned long;
using CFIndex = long;
using CFStringEncoding = UInt32;

struct CFAllocatorObject;
struct CFStringObject;
struct CFNumberObject;
struct CFArrayObject;
struct CFDictionaryObject;
using CFAllocatorRef = const CFAllocatorObject*;
using CFStringRef = const CFStringObject*;
using CFNumberRef = const CFNumberObject*;
using CFArrayRef = const CFArrayObject*;
using CFMutableArrayRef = CFArrayObject*;
using CFDictionaryRef = const CFDictionaryObject*;
using CFMutableDictionaryRef = CFDictionaryObject*;

// The one allocator: the default (null).
inline constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

enum : CFStringEncoding {
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

enum CFNumberType : CFIndex {
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
};

// The call-back tables arrays and dictionaries are made with: values are retained.
struct CFArrayCallBacks {
    int retainsValues;
};
struct CFDictionaryKeyCallBacks {
    int retainsKeys;
};
struct CFDictionaryValueCallBacks {
    int retainsValues;
};
TOOLBOX_API extern const CFArrayCallBacks kCFTypeArrayCallBacks;
TOOLBOX_API extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
TOOLBOX_API extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// ---- Every value ----

// Another reference to value (answered); null is let be.
TOOLBOX_API CFTypeRef CFRetain(CFTypeRef value);
// Gives up one reference; the last one frees the value. Null is let be.
TOOLBOX_API void CFRelease(CFTypeRef value);
// The references held (constant strings answer a very large count).
TOOLBOX_API CFIndex CFGetRetainCount(CFTypeRef value);
// The value's kind; 0 for null.
TOOLBOX_API CFTypeID CFGetTypeID(CFTypeRef value);
// Same text, same number, or the same object.
TOOLBOX_API Boolean CFEqual(CFTypeRef first, CFTypeRef second);

TOOLBOX_API CFTypeID CFStringGetTypeID();
TOOLBOX_API CFTypeID CFNumberGetTypeID();
TOOLBOX_API CFTypeID CFArrayGetTypeID();
TOOLBOX_API CFTypeID CFDictionaryGetTypeID();

// ---- Strings ----

// A new string of the NUL-terminated text in that encoding (UTF-8 or ASCII); null when the
// bytes are not valid text of the encoding or text is null.
TOOLBOX_API CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text,
                                                  CFStringEncoding encoding);
// The string's length in UTF-16 units.
TOOLBOX_API CFIndex CFStringGetLength(CFStringRef string);
// The text in that encoding with its NUL into buffer of size bytes. False, with "" written
// (when size allows a byte), for text the encoding cannot hold (ASCII: any byte of 0x80 or
// more) or that does not fit with its NUL.
TOOLBOX_API Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size,
                                       CFStringEncoding encoding);

namespace toolbox::foundation {
// The constant string of text (see CFSTR).
TOOLBOX_API CFStringRef ConstantString(const char* text);
} // namespace toolbox::foundation

#define CFSTR(text) (toolbox::foundation::ConstantString("" text ""))

// ---- Numbers ----

// A new number of the value at valuePtr, of that type.
TOOLBOX_API CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* valuePtr);
// The value converted to that type into valuePtr; false when it did not fit (the low bits
// are written) or the type is none of the above.
TOOLBOX_API Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* valuePtr);

// ---- Arrays ----

// A new array holding the count values (each retained).
TOOLBOX_API CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex count,
                                     const CFArrayCallBacks* callBacks);
// A new empty array that CFArrayAppendValue grows (capacity is a hint, 0 for none).
TOOLBOX_API CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                   const CFArrayCallBacks* callBacks);
TOOLBOX_API void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
TOOLBOX_API CFIndex CFArrayGetCount(CFArrayRef array);
// The value at index (from 0), not retained; null for an index outside the array.
TOOLBOX_API const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);

// ---- Dictionaries ----

// A new dictionary of the count key and value pairs (a later equal key replaces an earlier).
TOOLBOX_API CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys,
                                               const void** values, CFIndex count,
                                               const CFDictionaryKeyCallBacks* keyCallBacks,
                                               const CFDictionaryValueCallBacks* valueCallBacks);
TOOLBOX_API CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef allocator, CFIndex capacity, const CFDictionaryKeyCallBacks* keyCallBacks,
    const CFDictionaryValueCallBacks* valueCallBacks);
// Sets the value of key, replacing the value an equal key had.
TOOLBOX_API void CFDictionarySetValue(CFMutableDictionaryRef dictionary, const void* key, const void* value);
TOOLBOX_API CFIndex CFDictionaryGetCount(CFDictionaryRef dictionary);
// The value of key, not retained; null when absent.
TOOLBOX_API const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
