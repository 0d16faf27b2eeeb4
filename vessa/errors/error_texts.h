// The text a user reads for an error code, and the stop alert that shows it.
//
// The texts are resources of the host program (read from the resource chain):
//   'STR#' 9000   items 1 to 18: the kernel's and the hosts' own codes 0x20000000 to
//                 0x20000011, item code - 0x20000000 + 1, shown as they are;
//   'QERR' 10000  rows of three big-endian signed 16-bit numbers (low code, high code,
//                 item), tried in order: the first row with low <= code <= high names the
//                 item of 'STR#' 10000 for every other code (item 1 when none does),
//                 shown followed by " (code)".
// A missing list, item or table gives an empty text (the table: item 1); nothing fails.
// Texts are UTF-8, and every cut to a buffer's size falls between two characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vessa {

// Writes the text of code into text as a NUL-terminated string of at most size - 1 bytes.
void GetErrorString(int32_t code, char* text, int32_t size);

// Shows the text of code in a stop alert with one OK button and returns once it is
// dismissed; nothing for code 0 (the silent cancel).
void ReportError(int32_t code);

// The length of the longest start of text that has at most limit bytes and ends between
// two UTF-8 characters.
std::size_t utf8PrefixLength(std::string_view text, std::size_t limit);

} // namespace vessa
