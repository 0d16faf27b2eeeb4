// Byte-wise text functions of the utility plug-in: case rules of Windows Latin-1, the
// folding of accented letters, UTF-16 units to and from Latin-1 bytes, the tokenizer, the
// string hash and the number conversions between bases.
//
// Arithmetic that the qel side sees as signed 32-bit wraps exactly like two's-complement
// 32-bit registers, computed in unsigned 32 bits so that no overflow is undefined.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merrow {

// Lower case of a Windows Latin-1 byte: A-Z and 0xC0-0xDE (not 0xD7) move up by 0x20.
uint8_t chrWinLower(uint8_t c);
// Lower case of a Mac Roman byte: through Windows Latin-1 (the shared tables), lowered
// there, and back.
uint8_t chrMacLower(uint8_t c);
// Upper case: a-z and 0xE0-0xFE (not 0xF7) move down by 0x20; 0xFF stays.
uint8_t chrWinUpper(uint8_t c);
// The letters with diacritics folded to their unaccented capital (0xD7, 0xDF, 0xF7 and
// every byte below 0xC0 stay).
uint8_t foldSpecialChar(uint8_t c);

// In place over the bytes.
void stringLowerCase(std::span<uint8_t> bytes);
void stringUpperCase(std::span<uint8_t> bytes);
void stringSpecialChars(std::span<uint8_t> bytes);

// The low byte of each 16-bit unit.
std::vector<uint8_t> stringUTFToWin(std::span<const uint16_t> units);
// Each byte widened to the unit of the same value.
std::vector<uint16_t> stringWinToUTF(std::span<const uint8_t> bytes);

// The bytes up to the first zero byte.
std::string_view beforeZero(std::string_view text);

// The runs of text between bytes that occur in delimiters: no token is empty.
std::vector<std::string_view> tokenize(std::string_view text, std::string_view delimiters);

// The hash of the bytes up to the first zero byte: h = b0 rem m, then h = (32 h + c) rem m
// for each further byte, in wrapping 32-bit arithmetic and truncating remainders; |h|.
// modulus must not be 0.
int32_t hashValue(std::string_view text, int32_t modulus);

// The value of the digits (0-9, then a-z or A-Z as 10-35, whatever the base) up to the
// first other byte: value = value x base + digit, wrapping at 32 bits.
int32_t baseToDecimal(std::string_view digits, int32_t base);
// The digits of |number| in base (2 to 36), least significant first, then "-" when the
// number is negative.
std::string decimalToBase(int32_t number, int32_t base);

} // namespace merrow
