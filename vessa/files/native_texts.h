// What the file system and URL natives share at their boundary besides what all host
// natives do (native_support.h): texts taken from STRING arguments and fields, STRING
// answers, file names as the catalog takes them, and raising a failing file system
// status.
//
// A text taken by copy has a buffer of kTextBuffer bytes by default (so at most 1023
// bytes of text, the limit of every path and URL here); a longer STRING, or a value that
// is not a STRING, raises kRuntimeFailure. A text ends at its first NUL byte, as the C
// strings the natives work on do. A locked string is read in place instead, without a
// limit, while collection on the machine is held off.
#pragma once

#include <toolbox/files.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "native_support.h"
#include "qel/errors.h"
#include "qel/heap.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace vessa {

inline constexpr int32_t kTextBuffer = 1024;
// UTF-16 units of a file name at most.
inline constexpr int32_t kNameUnits = 255;

// A file name in UTF-16, as the catalog calls take it.
struct UnicodeName {
    UniChar units[kNameUnits];
    UniCharCount count = 0;
};

// name (UTF-8) in UTF-16; more than kNameUnits units raises kRuntimeFailure.
inline UnicodeName unicodeName(qel::Machine* machine, std::string_view name) {
    UnicodeName converted;
    int32_t bytes = fqUTF8ToUCS2(machine, name.data(), static_cast<int32_t>(name.size()), converted.units,
                                 sizeof converted.units);
    converted.count = static_cast<UniCharCount>(bytes) / sizeof(UniChar);
    return converted;
}

// The text of a STRING value, copied into a buffer of size bytes.
inline std::string textOf(qel::Machine* machine, qel::Value value, int32_t size = kTextBuffer) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    machine->accumulator = value;
    fqToCString(machine, buffer.data(), size);
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// Argument n (1 first) of the running native as text.
inline std::string textArgument(qel::Machine* machine, int n, int32_t size = kTextBuffer) {
    return textOf(machine, qel::fqArgument(machine, n, qel::kTagObject), size);
}

// Field id of object as text.
inline std::string fieldText(qel::Machine* machine, qel::Value object, uint16_t id,
                             int32_t size = kTextBuffer) {
    return textOf(machine, qel::fqGetField(machine, object, id), size);
}

// A new STRING of text in the accumulator.
inline qel::Value makeText(qel::Machine* machine, std::string_view text) {
    fqFromString(machine, text.data(), static_cast<int32_t>(text.size()));
    return machine->accumulator;
}

// Answers a new STRING of text.
inline void answerText(qel::Machine* machine, std::string_view text) {
    qel::fqAnswer(machine, makeText(machine, text));
}

// A STRING read in place: its bytes stay put, because the machine does not collect until
// the lock ends with this object.
class LockedString {
  public:
    LockedString(qel::Machine* machine, qel::Value value) : machine_(machine) {
        machine->accumulator = value;
        text_ = fqLockString(machine);
        length_ = qel::headerOf(value)->dataSize - 1;
    }
    ~LockedString() { fqUnlockString(machine_); }
    LockedString(const LockedString&) = delete;
    LockedString& operator=(const LockedString&) = delete;

    const char* c_str() const { return text_; }
    std::string_view view() const { return text_; }
    // The bytes for writing in place, and their number before the terminating NUL (NULs
    // inside the text counted).
    char* data() const { return text_; }
    size_t length() const { return length_; }

  private:
    qel::Machine* machine_;
    char* text_;
    size_t length_;
};

} // namespace vessa
