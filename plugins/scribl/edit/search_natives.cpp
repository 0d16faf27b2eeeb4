// SEARCH and SEARCHCHARACTERS: byte searches of the field's text, forwards or backwards,
// with or without regard to ASCII case.
//
// The search text is converted into the field's own script, so it meets the text's bytes
// in their encoding; a character that script cannot express matches nothing. Matching
// stays bytewise: a match may begin on any byte, also the trail byte of a double-byte
// character.
#include <algorithm>
#include <cstring>
#include <string>

#include "edit/field_text.h"
#include "field/buffer_access.h"
#include "plugin/native_frame.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "qel/text.h"

using namespace scribl;

namespace {

// Largest search text in bytes (the search buffer holds 1024 with its NUL).
constexpr int32_t kLongestSearch = 1023;

uint8_t asciiLower(uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte;
}

// The two comparators, indexed by the case flag.
int textCompareNoCase(const uint8_t* a, const uint8_t* b) {
    return asciiLower(*a) == asciiLower(*b);
}
int textCompareCase(const uint8_t* a, const uint8_t* b) {
    return *a == *b;
}
using Comparator = int (*)(const uint8_t*, const uint8_t*);
constexpr Comparator kComparators[2] = {textCompareNoCase, textCompareCase};

struct SearchArguments {
    std::string needle;       // in the field's script
    bool expressible = true;  // every character had bytes in the script
    int32_t from = 0, to = 0; // cut to the text
    Comparator compare = textCompareCase;
    bool forward = true;
};

// The arguments in order: text, from, to, case flag, direction.
SearchArguments readArguments(qel::Machine* machine) {
    SearchArguments arguments;
    qel::Value text = *argumentSlot(machine, 1);
    requireString(machine, text);
    int32_t from = integerArgument(machine, 2);
    int32_t to = integerArgument(machine, 3);
    arguments.compare = kComparators[booleanArgument(machine, 4, BooleanTruth::exactlyOne) ? 1 : 0];
    arguments.forward = booleanArgument(machine, 5, BooleanTruth::exactlyOne);
    int32_t length = fieldTextLength(machine);
    arguments.from = std::clamp(from, 0, length);
    arguments.to = std::clamp(to, 0, length);
    // The kernel's conversion writes "?" for what the script lacks: more question marks
    // than the text has mean a character had no bytes there.
    machine->accumulator = *argumentSlot(machine, 1);
    const char* utf8 = fqLockString(machine);
    auto questions = std::count(utf8, utf8 + std::strlen(utf8), '?');
    fqUnlockString(machine);
    ScriptBytes converted = toScriptBytes(machine, *argumentSlot(machine, 1), fieldScript(machine));
    if (converted.size > kLongestSearch) fqJump(machine, qel::kRuntimeFailure);
    arguments.needle.assign(reinterpret_cast<const char*>(converted.bytes.get()), size_t(converted.size));
    arguments.expressible = std::count(arguments.needle.begin(), arguments.needle.end(), '?') == questions;
    return arguments;
}

bool matchesAt(const uint8_t* text, int32_t p, const std::string& needle, Comparator compare) {
    for (size_t index = 0; index < needle.size(); ++index)
        if (!compare(text + p + index, reinterpret_cast<const uint8_t*>(needle.data()) + index)) return false;
    return true;
}

int32_t findText(const uint8_t* text, const SearchArguments& a) {
    auto n = static_cast<int32_t>(a.needle.size());
    if (n == 0 || !a.expressible || a.to - n < a.from) return -1;
    if (a.forward) {
        for (int32_t p = a.from; p <= a.to - n; ++p)
            if (matchesAt(text, p, a.needle, a.compare)) return p;
    } else {
        for (int32_t p = a.to - n; p >= a.from; --p)
            if (matchesAt(text, p, a.needle, a.compare)) return p;
    }
    return -1;
}

// Characters the script cannot express are left out of the set: they match nothing.
int32_t findCharacter(const uint8_t* text, const SearchArguments& a, const std::string& set) {
    if (a.from >= a.to || set.empty()) return -1;
    auto matches = [&](int32_t p) {
        for (char c : set)
            if (a.compare(text + p, reinterpret_cast<const uint8_t*>(&c))) return true;
        return false;
    };
    if (a.forward) {
        for (int32_t p = a.from; p < a.to; ++p)
            if (matches(p)) return p;
    } else {
        for (int32_t p = a.to - 1; p >= a.from; --p)
            if (matches(p)) return p;
    }
    return -1;
}

// Runs search over the locked text buffer; answers its result.
template <typename Search> int32_t overText(qel::Machine* machine, Search&& search) {
    int32_t result = -1;
    NativeSlots slots(machine, 1);
    *slots[0] = qel::fqGetField(machine, *selfSlot(machine), Q_TEXTBUFFER);
    withLockedBuffer(machine, slots[0], [&](std::span<uint8_t> bytes) { result = search(bytes); });
    slots.pop();
    return result;
}

} // namespace

// SEARCH(text, from, to, case sensitive, forward): the offset of the match, or -1.
QEL_NATIVE(cTextSearch) {
    SearchArguments arguments = readArguments(machine);
    int32_t result = overText(machine, [&](std::span<uint8_t> bytes) {
        if (bytes.size() < size_t(arguments.to)) fqJump(machine, qel::kRuntimeFailure);
        return findText(bytes.data(), arguments);
    });
    qel::fqAnswer(machine, qel::makeInteger(result));
}

// SEARCHCHARACTERS(characters, from, to, case sensitive, forward): the offset of the first
// byte equal to one of the characters' bytes, or -1.
QEL_NATIVE(cTextSearchCharacters) {
    SearchArguments arguments = readArguments(machine);
    // Only the characters the script has: each "?" the conversion made for one is dropped.
    std::string set;
    if (arguments.expressible) {
        set = arguments.needle;
    } else {
        machine->accumulator = *argumentSlot(machine, 1);
        const char* utf8 = fqLockString(machine);
        std::string original(utf8);
        fqUnlockString(machine);
        bool askedForQuestion = original.find('?') != std::string::npos;
        for (char c : arguments.needle)
            if (c != '?' || askedForQuestion) set += c;
    }
    int32_t result = overText(machine, [&](std::span<uint8_t> bytes) {
        if (bytes.size() < size_t(arguments.to)) fqJump(machine, qel::kRuntimeFailure);
        return findCharacter(bytes.data(), arguments, set);
    });
    qel::fqAnswer(machine, qel::makeInteger(result));
}
