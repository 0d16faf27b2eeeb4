// Byte-wise text functions (see byte_text.h).
#include "strings/byte_text.h"

#include <array>
#include <cstdlib>

#include "mac_latin1.h"

namespace merrow {

namespace {

// The folding table, indexed by the unsigned byte of Windows Latin-1 text.
constexpr std::array<uint8_t, 256> MakeSpecialChars() {
    std::array<uint8_t, 256> table{};
    // Each byte first maps to itself, so bytes that no range below covers fold to themselves. The
    // counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<uint8_t>(byte);
    struct Range {
        uint8_t first, last;
        char letter;
    };
    constexpr Range ranges[] = {
        {0xC0, 0xC6, 'A'}, {0xE0, 0xE6, 'A'}, {0xC7, 0xC7, 'C'}, {0xE7, 0xE7, 'C'}, {0xC8, 0xCB, 'E'},
        {0xE8, 0xEB, 'E'}, {0xCC, 0xCF, 'I'}, {0xEC, 0xEF, 'I'}, {0xD0, 0xD0, 'D'}, {0xF0, 0xF0, 'D'},
        {0xD1, 0xD1, 'N'}, {0xF1, 0xF1, 'N'}, {0xD2, 0xD6, 'O'}, {0xD8, 0xD8, 'O'}, {0xF2, 0xF6, 'O'},
        {0xF8, 0xF8, 'O'}, {0xD9, 0xDC, 'U'}, {0xF9, 0xFC, 'U'}, {0xDD, 0xDD, 'Y'}, {0xFD, 0xFD, 'Y'},
        {0xFF, 0xFF, 'Y'}, {0xDE, 0xDE, 'P'}, {0xFE, 0xFE, 'P'},
    };
    for (const Range& range : ranges)
        for (int byte = range.first; byte <= range.last; ++byte)
            table[byte] = static_cast<uint8_t>(range.letter);
    return table;
}

constexpr std::array<uint8_t, 256> kSpecialChars = MakeSpecialChars();

// The value of a digit byte, or nothing.
std::optional<uint32_t> digitValue(char byte) {
    if (byte >= '0' && byte <= '9') return static_cast<uint32_t>(byte - '0');
    if (byte >= 'a' && byte <= 'z') return static_cast<uint32_t>(byte - 'a' + 10);
    if (byte >= 'A' && byte <= 'Z') return static_cast<uint32_t>(byte - 'A' + 10);
    return std::nullopt;
}

// The truncating remainder of a by m (m non-zero), also for INT32_MIN rem -1.
int32_t truncatingRemainder(int32_t a, int32_t m) {
    // INT32_MIN % -1 overflows, which is undefined in C++, while the remainder by -1 is 0 for
    // every number.
    if (m == -1) return 0;
    return a % m;
}

} // namespace

uint8_t chrWinLower(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<uint8_t>(c + 0x20);
    return c;
}

uint8_t chrMacLower(uint8_t c) {
    // Capital A with diaeresis, for example, is 0x80 in Mac Roman and 0xC4 in Latin-1; it is
    // lowered to 0xE4 and returns as 0x8A.
    return codepages::kWinToMac[chrWinLower(codepages::kMacToWin[c])];
}

uint8_t chrWinUpper(uint8_t c) {
    // 0xFF stays out of the range because 0xFF - 0x20 is 0xDF, the sharp s, which is not its
    // capital.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<uint8_t>(c - 0x20);
    return c;
}

uint8_t foldSpecialChar(uint8_t c) {
    return kSpecialChars[c];
}

void stringLowerCase(std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes)
        byte = chrWinLower(byte);
}

void stringUpperCase(std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes)
        byte = chrWinUpper(byte);
}

void stringSpecialChars(std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes)
        byte = foldSpecialChar(byte);
}

std::vector<uint8_t> stringUTFToWin(std::span<const uint16_t> units) {
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size());
    // Units above 0xFF lose their high byte: 0x20AC becomes 0xAC, and 0x0100 becomes a zero byte,
    // at which String_UTFToWin ends its answer.
    for (uint16_t unit : units)
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    return bytes;
}

std::vector<uint16_t> stringWinToUTF(std::span<const uint8_t> bytes) {
    return std::vector<uint16_t>(bytes.begin(), bytes.end());
}

std::string_view beforeZero(std::string_view text) {
    // Without a zero byte find gives npos, and substr then keeps the whole text. The result is a
    // view of the same bytes, not a copy.
    return text.substr(0, text.find('\0'));
}

std::vector<std::string_view> tokenize(std::string_view text, std::string_view delimiters) {
    // The tokens are views into text, so the caller must keep its storage alive and unchanged
    // while it uses them.
    std::vector<std::string_view> tokens;
    std::size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        // For "a,,b" with "," the first token ends at 1 and the next search starts there, skips
        // both commas and finds "b" at 3. An end of npos takes the rest of the text and stops the
        // loop.
        std::size_t end = text.find_first_of(delimiters, start);
        tokens.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        start = end == std::string_view::npos ? end : text.find_first_not_of(delimiters, end);
    }
    return tokens;
}

int32_t hashValue(std::string_view text, int32_t modulus) {
    text = beforeZero(text);
    if (text.empty()) return 0;
    // The cast to uint8_t makes bytes from 0x80 up count as 128 to 255 even where char is signed.
    int32_t h = truncatingRemainder(static_cast<uint8_t>(text[0]), modulus);
    for (char byte : text.substr(1)) {
        // Unsigned arithmetic lets the product wrap, so h can turn negative here. With modulus
        // 100, "ab" gives 97, then 97 * 32 + 98 = 3202, then 2.
        uint32_t shifted = static_cast<uint32_t>(h) * 32u + static_cast<uint8_t>(byte);
        h = truncatingRemainder(static_cast<int32_t>(shifted), modulus);
    }
    return h < 0 ? -h : h; // |h| < |modulus| <= 2^31, so -h fits
}

int32_t baseToDecimal(std::string_view digits, int32_t base) {
    uint32_t value = 0;
    for (char byte : digits) {
        std::optional<uint32_t> digit = digitValue(byte);
        // A sign is no digit either, so "-5" stops at once and gives 0.
        if (!digit) break;
        value = value * static_cast<uint32_t>(base) + *digit;
    }
    return static_cast<int32_t>(value);
}

std::string decimalToBase(int32_t number, int32_t base) {
    // |INT32_MIN| does not fit 32 signed bits; its unsigned magnitude does.
    uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    // The base must be at least 2: 0 would divide by zero, and 1 would never bring the magnitude
    // down to 0. Math_DecimalToBaseAUX checks this before it calls.
    auto radix = static_cast<uint32_t>(base);
    std::string digits;
    // The body runs once even for 0, which gives "0". For -10 in base 2 the digits come out as
    // "0101", and the sign makes it "0101-".
    do {
        uint32_t digit = magnitude % radix;
        digits.push_back(static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10));
        magnitude /= radix;
    } while (magnitude != 0);
    if (number < 0) digits.push_back('-');
    return digits;
}

} // namespace merrow
