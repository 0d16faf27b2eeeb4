// Turning the bytes that the text calls receive into characters.
#pragma once

#include <string>
#include <string_view>

namespace toolbox::text {

// Decodes UTF-8; each byte that is not part of a valid UTF-8 sequence (a stray
// continuation byte, a cut or overlong sequence, a surrogate) becomes the Mac Roman
// character of that byte.
std::u32string DecodeText(std::string_view bytes);

// The Unicode character of a Mac Roman byte.
char32_t MacRomanCharacter(unsigned char byte);

// Appends the UTF-8 form of a code point (U+FFFD for values beyond Unicode or surrogates).
void AppendUtf8(std::string& text, char32_t character);

} // namespace toolbox::text
