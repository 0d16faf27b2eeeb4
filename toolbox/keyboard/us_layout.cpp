// The US keyboard layout in Mac Roman: what each key code gives plain, with Shift, with
// Option and with Option-Shift, the five dead keys and what they combine into, and the
// Script Manager variables that hand the layout out.
#include "keyboard/us_layout.h"

#include <toolbox/keyboard.h>

#include <array>

namespace toolbox::keyboard {

namespace {

// Dead keys are stored in the table as kDeadBase + their accent's number.
constexpr UInt16 kDeadBase = 0x100;
// The tag lifts a dead key above 0xFF, out of the range of Mac Roman bytes, so one table column
// can hold either kind of value. LookUpKey tells them apart with value >= kDeadBase and subtracts
// the base again: accent number 1 is stored as 0x101 and comes back as 1.
constexpr UInt16 Dead(DeadKey accent) {
    return static_cast<UInt16>(kDeadBase + static_cast<UInt16>(accent));
}

// One row per key, carrying its own key code because kEntries skips codes; EntriesByKeyCode moves
// each row to its index. LookUpKey has no fallback from one column to another, so a key that
// ignores modifiers must repeat its value in all four, as Return does with 0x0D.
struct KeyEntry {
    UInt8 keyCode;
    // These are 16 bits wide because a Dead value does not fit in a byte.
    UInt16 plain, shifted, option, optionShifted; // Mac Roman characters, or Dead(...)
};

// Keys that give characters. Keys missing here (modifiers) give none.
constexpr KeyEntry kEntries[] = {{0x00, 'a', 'A', 0x8C, 0x81},
                                 {0x01, 's', 'S', 0xA7, 0xEA},
                                 {0x02, 'd', 'D', 0xB6, 0xEB},
                                 {0x03, 'f', 'F', 0xC4, 0xEC},
                                 {0x04, 'h', 'H', 0xFA, 0xEE},
                                 {0x05, 'g', 'G', 0xA9, 0xFD},
                                 {0x06, 'z', 'Z', 0xBD, 0xF3},
                                 {0x07, 'x', 'X', 0xC5, 0xFE},
                                 {0x08, 'c', 'C', 0x8D, 0x82},
                                 {0x09, 'v', 'V', 0xC3, 0xD7},
                                 {0x0A, 0xA4, 0xB1, 0xA4, 0xB1},
                                 {0x0B, 'b', 'B', 0xBA, 0xF5},
                                 {0x0C, 'q', 'Q', 0xCF, 0xCE},
                                 {0x0D, 'w', 'W', 0xB7, 0xE3},
                                 {0x0E, 'e', 'E', Dead(DeadKey::Acute), 0xAB},
                                 {0x0F, 'r', 'R', 0xA8, 0xE4},
                                 {0x10, 'y', 'Y', 0xB4, 0xE7},
                                 {0x11, 't', 'T', 0xA0, 0xFF},
                                 {0x12, '1', '!', 0xC1, 0xDA},
                                 {0x13, '2', '@', 0xAA, 0xDB},
                                 {0x14, '3', '#', 0xA3, 0xDC},
                                 {0x15, '4', '$', 0xA2, 0xDD},
                                 {0x16, '6', '^', 0xA4, 0xDF},
                                 {0x17, '5', '%', 0xB0, 0xDE},
                                 {0x18, '=', '+', 0xAD, 0xB1},
                                 {0x19, '9', '(', 0xBB, 0xE1},
                                 {0x1A, '7', '&', 0xA6, 0xE0},
                                 {0x1B, '-', '_', 0xD0, 0xD1},
                                 {0x1C, '8', '*', 0xA5, 0xA1},
                                 {0x1D, '0', ')', 0xBC, 0xE2},
                                 {0x1E, ']', '}', 0xD4, 0xD5},
                                 {0x1F, 'o', 'O', 0xBF, 0xAF},
                                 {0x20, 'u', 'U', Dead(DeadKey::Diaeresis), 0xAC},
                                 {0x21, '[', '{', 0xD2, 0xD3},
                                 {0x22, 'i', 'I', Dead(DeadKey::Circumflex), 0xF6},
                                 {0x23, 'p', 'P', 0xB9, 0xB8},
                                 {0x24, 0x0D, 0x0D, 0x0D, 0x0D},
                                 {0x25, 'l', 'L', 0xC2, 0xF1},
                                 {0x26, 'j', 'J', 0xC6, 0xEF},
                                 {0x27, '\'', '"', 0xBE, 0xAE},
                                 {0x28, 'k', 'K', 0xFB, 0xF0},
                                 {0x29, ';', ':', 0xC9, 0xF2},
                                 {0x2A, '\\', '|', 0xC7, 0xC8},
                                 {0x2B, ',', '<', 0xB2, 0xF8},
                                 {0x2C, '/', '?', 0xD6, 0xC0},
                                 {0x2D, 'n', 'N', Dead(DeadKey::Tilde), 0xF7},
                                 {0x2E, 'm', 'M', 0xB5, 0xE5},
                                 {0x2F, '.', '>', 0xB3, 0xF9},
                                 {0x30, 0x09, 0x09, 0x09, 0x09},
                                 {0x31, ' ', ' ', 0xCA, 0xCA},
                                 {0x32, '`', '~', Dead(DeadKey::Grave), '`'},
                                 {0x33, 0x08, 0x08, 0x08, 0x08},
                                 {0x34, 0x03, 0x03, 0x03, 0x03},
                                 {0x35, 0x1B, 0x1B, 0x1B, 0x1B},
                                 // Numeric keypad.
                                 {0x41, '.', '.', '.', '.'},
                                 {0x43, '*', '*', '*', '*'},
                                 {0x45, '+', '+', '+', '+'},
                                 {0x47, 0x1B, 0x1B, 0x1B, 0x1B},
                                 {0x4B, '/', '/', '/', '/'},
                                 {0x4C, 0x03, 0x03, 0x03, 0x03},
                                 {0x4E, '-', '-', '-', '-'},
                                 {0x51, '=', '=', '=', '='},
                                 {0x52, '0', '0', '0', '0'},
                                 {0x53, '1', '1', '1', '1'},
                                 {0x54, '2', '2', '2', '2'},
                                 {0x55, '3', '3', '3', '3'},
                                 {0x56, '4', '4', '4', '4'},
                                 {0x57, '5', '5', '5', '5'},
                                 {0x58, '6', '6', '6', '6'},
                                 {0x59, '7', '7', '7', '7'},
                                 {0x5B, '8', '8', '8', '8'},
                                 {0x5C, '9', '9', '9', '9'},
                                 // Function keys give 0x10; navigation keys their control characters.
                                 {0x60, 0x10, 0x10, 0x10, 0x10},
                                 {0x61, 0x10, 0x10, 0x10, 0x10},
                                 {0x62, 0x10, 0x10, 0x10, 0x10},
                                 {0x63, 0x10, 0x10, 0x10, 0x10},
                                 {0x64, 0x10, 0x10, 0x10, 0x10},
                                 {0x65, 0x10, 0x10, 0x10, 0x10},
                                 {0x67, 0x10, 0x10, 0x10, 0x10},
                                 {0x69, 0x10, 0x10, 0x10, 0x10},
                                 {0x6A, 0x10, 0x10, 0x10, 0x10},
                                 {0x6B, 0x10, 0x10, 0x10, 0x10},
                                 {0x6D, 0x10, 0x10, 0x10, 0x10},
                                 {0x6F, 0x10, 0x10, 0x10, 0x10},
                                 {0x71, 0x10, 0x10, 0x10, 0x10},
                                 {0x72, 0x05, 0x05, 0x05, 0x05},
                                 {0x73, 0x01, 0x01, 0x01, 0x01},
                                 {0x74, 0x0B, 0x0B, 0x0B, 0x0B},
                                 {0x75, 0x7F, 0x7F, 0x7F, 0x7F},
                                 {0x76, 0x10, 0x10, 0x10, 0x10},
                                 {0x77, 0x04, 0x04, 0x04, 0x04},
                                 {0x78, 0x10, 0x10, 0x10, 0x10},
                                 {0x79, 0x0C, 0x0C, 0x0C, 0x0C},
                                 {0x7A, 0x10, 0x10, 0x10, 0x10},
                                 {0x7B, 0x1C, 0x1C, 0x1C, 0x1C},
                                 {0x7C, 0x1D, 0x1D, 0x1D, 0x1D},
                                 {0x7D, 0x1F, 0x1F, 0x1F, 0x1F},
                                 {0x7E, 0x1E, 0x1E, 0x1E, 0x1E}};

// One accent: the character it gives alone and the letters it combines with.
struct Accent {
    // Given when a space follows the dead key, or ahead of a character the accent does not combine
    // with.
    UInt8 alone;
    // The terminating NUL ends the search in Combine, and a letter's position here is its index
    // into combined.
    const char* bases;     // letters it combines with
    // No length is kept: the array needs at least as many entries as bases has letters, in the
    // same order.
    const UInt8* combined; // the Mac Roman results, one per base letter
};

// Lower case comes first, then upper case, following "aeiouAEIOU": 'a' at index 0 gives 0x87 and
// 'A' at index 5 gives 0xE7.
constexpr UInt8 kAcuteResults[] = {0x87, 0x8E, 0x92, 0x97, 0x9C, 0xE7, 0x83, 0xEA, 0xEE, 0xF2};
constexpr UInt8 kGraveResults[] = {0x88, 0x8F, 0x93, 0x98, 0x9D, 0xCB, 0xE9, 0xED, 0xF1, 0xF4};
constexpr UInt8 kCircumflexResults[] = {0x89, 0x90, 0x94, 0x99, 0x9E, 0xE5, 0xE6, 0xEB, 0xEF, 0xF3};
// Twelve results rather than ten, since this accent also takes y: 'y' at index 5 gives 0xD8 and
// 'Y' at index 11 gives 0xD9.
constexpr UInt8 kDiaeresisResults[] = {0x8A, 0x91, 0x95, 0x9A, 0x9F, 0xD8,
                                       0x80, 0xE8, 0xEC, 0x85, 0x86, 0xD9};
// Follows the order "aonAON", not the alphabet: 'n' at index 2 gives 0x96 and 'N' at index 5 gives
// 0x84.
constexpr UInt8 kTildeResults[] = {0x8B, 0x9B, 0x96, 0xCC, 0xCD, 0x84};

// Indexed by DeadKey - 1.
constexpr Accent kAccents[] = {{0xAB, "aeiouAEIOU", kAcuteResults},
                               {0x60, "aeiouAEIOU", kGraveResults},
                               {0xF6, "aeiouAEIOU", kCircumflexResults},
                               {0xAC, "aeiouyAEIOUY", kDiaeresisResults},
                               {0xF7, "aonAON", kTildeResults}};

// The table by key code, built once; zeros for keys without characters.
const std::array<KeyEntry, 128>& EntriesByKeyCode() {
    // A function-local static is initialised on the first call, and the language makes concurrent
    // first calls wait for it; later calls only return the reference.
    static const std::array<KeyEntry, 128> table = [] {
        // The empty braces zero every row, so a key code without an entry looks up as character 0
        // and no dead key, which KeyTranslate takes as a modifier that leaves a pending accent
        // waiting.
        std::array<KeyEntry, 128> made{};
        // A row's key code is used directly as the index, so it must stay below 128; if two rows
        // shared a code, the later one would win.
        for (const KeyEntry& entry : kEntries)
            made[entry.keyCode] = entry;
        return made;
    }();
    return table;
}

// Matches only ASCII lower case. Accented Mac Roman letters such as 0x8C fall outside, so Caps
// Lock leaves them as they are.
bool IsLetter(UInt16 character) {
    return character >= 'a' && character <= 'z';
}

} // namespace

// What a key gives with the modifiers (events.h bits in the high byte of modifiers).
LayoutResult LookUpKey(UInt8 keyCode, UInt16 modifiers) {
    // The mask keeps the index within the 128 rows whatever the caller passes.
    const KeyEntry& entry = EntriesByKeyCode()[keyCode & 0x7F];
    bool shift = (modifiers & 0x0200) != 0, capsLock = (modifiers & 0x0400) != 0;
    bool option = (modifiers & 0x0800) != 0, command = (modifiers & 0x0100) != 0;
    bool control = (modifiers & 0x1000) != 0;
    UInt16 value = shift ? entry.shifted : entry.plain;
    // Command cancels Option: Option-E is the acute dead key, but Command-Option-E gives a plain
    // 'e', so a command still sees the letter.
    if (option && !command) value = shift ? entry.optionShifted : entry.option;
    // Dead keys leave here, before the narrowing to a byte below would turn 0x101 into character
    // 1. Their character is 0, the same as for a modifier, so callers must test dead first, as
    // KeyTranslate does.
    if (value >= kDeadBase) return LayoutResult{0, static_cast<DeadKey>(value - kDeadBase)};
    // Caps Lock is not Shift: it raises 'q' to 'Q' but leaves '1' as '1', and with Shift held the
    // letter is already upper case and stays so.
    if (capsLock && IsLetter(value)) value = static_cast<UInt16>(value - 'a' + 'A');
    // Keeping the low five bits maps both cases to one control character: 'c' (0x63) and 'C'
    // (0x43) both give 0x03. Digits, punctuation and space pass through unchanged.
    if (control && (IsLetter(value) || (value >= 'A' && value <= 'Z'))) value &= 0x1F;
    return LayoutResult{static_cast<UInt8>(value), DeadKey::None};
}

// The accent character of a dead key.
UInt8 AccentAlone(DeadKey accent) {
    // None has no row in kAccents and would index -1, so it is answered first; other values must
    // lie in 1 to 5, which PendingAccent ensures for a caller's state word.
    return accent == DeadKey::None ? 0 : kAccents[static_cast<int>(accent) - 1].alone;
}

// The accented form of a character, or 0 when the accent does not combine with it.
UInt8 Combine(DeadKey accent, UInt8 character) {
    if (accent == DeadKey::None) return 0;
    const Accent& entry = kAccents[static_cast<int>(accent) - 1];
    // The match is case-sensitive, and index walks both arrays in step: acute with 'E' stops at
    // index 6 and gives 0x83.
    for (int index = 0; entry.bases[index] != 0; ++index)
        if (static_cast<UInt8>(entry.bases[index]) == character) return entry.combined[index];
    // On 0 KeyTranslate sends both characters, the accent in the high half: tilde then 'e' becomes
    // 0x00F70065.
    return 0;
}

// The token GetScriptVariable hands out for the US layout.
const void* UsLayout() {
    // Only the address matters. Being static, the object keeps that address for the whole run, so
    // each call hands out the same pointer; KeyTranslate ignores the layout pointer it is given.
    static const int token = 0;
    return &token;
}

} // namespace toolbox::keyboard
