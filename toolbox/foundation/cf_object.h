// The one base of CoreFoundation values (see core_foundation.h): a kind and an atomic
// reference count, with the four kinds of value built on it.
//
// A value is made with MakeObject (count 1) and freed by CFRelease when its count reaches
// 0. Constant strings are immortal: their count never moves.
#pragma once

#include <toolbox/core_foundation.h>

#include <atomic>
#include <cassert>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace toolbox::foundation {

enum class Kind : CFTypeID { string = 7, number = 22, array = 19, dictionary = 18 };

struct ObjectBase {
    explicit ObjectBase(Kind kind) : kind(kind) {}
    virtual ~ObjectBase() = default;
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    const Kind kind;
    std::atomic<CFIndex> references{1}; // the owners' count; never moved when immortal
    bool immortal = false;              // a constant string
};

// A new value of type Object on the common base; null when memory runs out.
template <typename Object, typename... Arguments> Object* MakeObject(Arguments&&... arguments) {
    return new (std::nothrow) Object(std::forward<Arguments>(arguments)...);
}

// The base of a value handed in by a caller (null stays null).
inline const ObjectBase* BaseOf(CFTypeRef value) {
    return static_cast<const ObjectBase*>(value);
}

// The value as Object when it is of that kind, else null.
template <typename Object> const Object* As(CFTypeRef value) {
    const ObjectBase* base = BaseOf(value);
    return base != nullptr && base->kind == Object::kKind ? static_cast<const Object*>(base) : nullptr;
}

} // namespace toolbox::foundation

// The four kinds of value. They hold only what their readers need.
struct CFStringObject : toolbox::foundation::ObjectBase {
    static constexpr toolbox::foundation::Kind kKind = toolbox::foundation::Kind::string;
    explicit CFStringObject(std::string text) : ObjectBase(kKind), utf8(std::move(text)) {}
    std::string utf8; // valid UTF-8, checked when made
};

struct CFNumberObject : toolbox::foundation::ObjectBase {
    static constexpr toolbox::foundation::Kind kKind = toolbox::foundation::Kind::number;
    explicit CFNumberObject(std::int64_t number) : ObjectBase(kKind), value(number) {}
    std::int64_t value; // every supported type fits
};

struct CFArrayObject : toolbox::foundation::ObjectBase {
    static constexpr toolbox::foundation::Kind kKind = toolbox::foundation::Kind::array;
    CFArrayObject() : ObjectBase(kKind) {}
    ~CFArrayObject() override;
    std::vector<CFTypeRef> values; // each retained by the array
};

struct CFDictionaryObject : toolbox::foundation::ObjectBase {
    static constexpr toolbox::foundation::Kind kKind = toolbox::foundation::Kind::dictionary;
    CFDictionaryObject() : ObjectBase(kKind) {}
    ~CFDictionaryObject() override;
    // Keys and values, each retained; no two keys are CFEqual. Settings dictionaries are
    // small, so a row searched in order serves.
    std::vector<std::pair<CFTypeRef, CFTypeRef>> entries;
};
