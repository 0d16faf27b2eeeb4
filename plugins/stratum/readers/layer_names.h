// Layer names from files into a record's length-prefixed name: the Pascal name is system
// text (UTF-8 here), the "luni" name UTF-16 big-endian. Bytes that do not form a character
// become U+FFFD the way the kernel decodes text (each invalid byte, or the longest prefix
// of a sequence that cannot be completed, is one U+FFFD), and the result is cut to 255
// bytes between characters.
#pragma once

#include <cstddef>

namespace stratum {

void SystemTextToName(const unsigned char* text, std::size_t length, unsigned char* name);
void Utf16BigEndianToName(const unsigned char* units, std::size_t unitCount, unsigned char* name);

} // namespace stratum
