// XML escapes of a text's bytes, by mode: the basic rules escape "<", "'" and "&";
// attribute mode also '"'; CDATA mode also the ">" that ends "]]>"; markup mode "<", "'"
// and every ">" but leaves "&" alone. Not vessa::text's XML escape, which writes a project
// and always quotes all five of " & ' < >: EscapeText's callers ask for the bytes each
// mode leaves as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace markly {

enum class EscapeMode { Basic, Attribute, CData, Markup };

// The mode of an INTEGER mode argument: 1, 2, 3, anything else basic.
EscapeMode escapeModeOf(int32_t mode);

// The escaped length (the first pass), and the escaped bytes (the second).
size_t escapedLength(std::span<const uint8_t> text, EscapeMode mode);
std::string escapeText(std::span<const uint8_t> text, EscapeMode mode);

} // namespace markly
