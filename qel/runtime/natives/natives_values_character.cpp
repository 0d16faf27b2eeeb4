// Natives of NONE, BOOLEAN and CHARACTER.
//
// Character classes and case come from a fixed locale object, never from the process's
// current locale, so a host that calls setlocale cannot change what qel code sees: the
// C locale with Unicode character classes ("C.UTF-8") when the system has it, else the
// plain C locale. Digits are always the ASCII ones.

#include <locale.h>
#include <wctype.h>

#include <cctype>

#include "natives/natives_kernel.h"
#include "natives/natives_kernel_support.h"
#include "qel/text.h"

using namespace qel;
using namespace qel::natives;

namespace {

// The locale every character native reads; made once, kept for the process.
locale_t characterLocale() {
    static locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (made == static_cast<locale_t>(0)) made = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return made;
    }();
    return locale;
}

int32_t selfCode(Machine* machine) {
    return integerOf(self(machine));
}
int32_t otherCode(Machine* machine) {
    return integerOf(argument(machine, 1, kTagCharacter));
}

// Code points outside the Unicode range have no class and map to themselves.
bool inRange(int32_t code) {
    return code >= 0 && code <= 0x10FFFF;
}

int32_t lowerOf(int32_t code) {
    return inRange(code) ? static_cast<int32_t>(towlower_l(static_cast<uint32_t>(code), characterLocale()))
                         : code;
}
int32_t upperOf(int32_t code) {
    return inRange(code) ? static_cast<int32_t>(towupper_l(static_cast<uint32_t>(code), characterLocale()))
                         : code;
}

template <typename Test> void answerClass(Machine* machine, Test test) {
    int32_t code = selfCode(machine);
    answerBoolean(machine, inRange(code) && test(static_cast<uint32_t>(code), characterLocale()) != 0);
}

void answerKey(Machine* machine, int32_t key) {
    answerBoolean(machine, selfCode(machine) == key);
}

bool truth(Value value) {
    return value.payload != 0;
}
bool otherTruth(Machine* machine) {
    return truth(argument(machine, 1, kTagBoolean));
}

} // namespace

void None_EQUAL(Machine* machine) {
    answerBoolean(machine, argument(machine, 1).tag == kTagNone);
}
void None_NOT_EQUAL(Machine* machine) {
    answerBoolean(machine, argument(machine, 1).tag != kTagNone);
}

void BooleanCompare(Machine* machine) {
    answerOrder(machine, integerOf(self(machine)), integerOf(argument(machine, 1, kTagBoolean)));
}
void Boolean_NOT(Machine* machine) {
    answerBoolean(machine, !truth(self(machine)));
}
void Boolean_AND(Machine* machine) {
    bool other = otherTruth(machine);
    answerBoolean(machine, truth(self(machine)) && other);
}
void Boolean_OR(Machine* machine) {
    bool other = otherTruth(machine);
    answerBoolean(machine, truth(self(machine)) || other);
}
void Boolean_XOR(Machine* machine) {
    bool other = otherTruth(machine);
    answerBoolean(machine, truth(self(machine)) != other);
}

// With a second argument false, the comparison ignores case.
void CharacterCompare(Machine* machine) {
    int32_t a = selfCode(machine);
    int32_t b = otherCode(machine);
    if (argumentCount(machine) >= 2 && !truth(argument(machine, 2, kTagBoolean))) {
        a = lowerOf(a);
        b = lowerOf(b);
    }
    answerOrder(machine, a, b);
}

void Character_LESS(Machine* machine) {
    answerBoolean(machine, selfCode(machine) < otherCode(machine));
}
void Character_MORE(Machine* machine) {
    answerBoolean(machine, selfCode(machine) > otherCode(machine));
}
void Character_LESS_EQUAL(Machine* machine) {
    answerBoolean(machine, selfCode(machine) <= otherCode(machine));
}
void Character_MORE_EQUAL(Machine* machine) {
    answerBoolean(machine, selfCode(machine) >= otherCode(machine));
}

void CharacterToInteger(Machine* machine) {
    answerInteger(machine, selfCode(machine));
}
void CharacterLower(Machine* machine) {
    answer(machine, makeValue(kTagCharacter, static_cast<uint32_t>(lowerOf(selfCode(machine)))));
}
void CharacterUpper(Machine* machine) {
    answer(machine, makeValue(kTagCharacter, static_cast<uint32_t>(upperOf(selfCode(machine)))));
}

void CharacterIsLetter(Machine* machine) {
    answerClass(machine, iswalpha_l);
}
void CharacterIsLower(Machine* machine) {
    answerClass(machine, iswlower_l);
}
void CharacterIsUpper(Machine* machine) {
    answerClass(machine, iswupper_l);
}

// Only the ASCII digits count, whatever other scripts call a digit.
void CharacterIsDigit(Machine* machine) {
    int32_t code = selfCode(machine);
    answerBoolean(machine, code >= '0' && code <= '9');
}
void CharacterIsXDigit(Machine* machine) {
    int32_t code = selfCode(machine);
    answerBoolean(machine, code >= 0 && code < 128 && std::isxdigit(code) != 0);
}

void CharacterIsBegin(Machine* machine) {
    answerKey(machine, 1);
}
void CharacterIsEnter(Machine* machine) {
    answerKey(machine, 3);
}
void CharacterIsEnd(Machine* machine) {
    answerKey(machine, 4);
}
void CharacterIsHelp(Machine* machine) {
    answerKey(machine, 5);
}
void CharacterIsBackspace(Machine* machine) {
    answerKey(machine, 8);
}
void CharacterIsTab(Machine* machine) {
    answerKey(machine, 9);
}
void CharacterIsPageUp(Machine* machine) {
    answerKey(machine, 11);
}
void CharacterIsPageDown(Machine* machine) {
    answerKey(machine, 12);
}
void CharacterIsReturn(Machine* machine) {
    answerKey(machine, 13);
}
void CharacterIsEscape(Machine* machine) {
    answerKey(machine, 27);
}
void CharacterIsLeft(Machine* machine) {
    answerKey(machine, 28);
}
void CharacterIsRight(Machine* machine) {
    answerKey(machine, 29);
}
void CharacterIsUp(Machine* machine) {
    answerKey(machine, 30);
}
void CharacterIsDown(Machine* machine) {
    answerKey(machine, 31);
}
void CharacterIsSpace(Machine* machine) {
    answerKey(machine, 32);
}
void CharacterIsDelete(Machine* machine) {
    answerKey(machine, 127);
}

// The UTF-8 form; a code point that is no Unicode scalar value raises.
void CharacterToString(Machine* machine) {
    uint32_t code = self(machine).payload;
    char text[8];
    int32_t length = fqUCS4ToUTF8(machine, &code, sizeof code, text, sizeof text);
    fqFromString(machine, text, length);
    answerAccumulator(machine);
}
