// Escaping text for the two forms a project is written in.
//
// The XML form quotes the five bytes XML gives meaning to as entities. The qel form
// escapes a string literal's double quote and backslash, and writes every control byte
// (0x00-0x1F, 0x7F) and every byte of 0x80-0xFF as a backslash, "$" and two upper-case
// hexadecimal digits, so an escaped literal is pure ASCII (each byte of a multi-byte UTF-8
// character gets its own escape). The XML writer applies the qel escape first, then the
// XML one; the XML reader's entities give back the qel-escaped text, which the compiler
// reads as a string literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vessa::text {

enum class Escape {
    xml, // &quot; &amp; &apos; &lt; &gt;
    qel, // \" \\ and \$XX
};

// The length of text once escaped.
uint64_t escapedLength(Escape escape, std::span<const uint8_t> text);

// Writes text escaped into out, which holds escapedLength(escape, text) bytes.
void writeEscaped(Escape escape, std::span<const uint8_t> text, char* out);

} // namespace vessa::text
