// Escaping text for the XML and qel forms (see text_escapes.h).

#include "text/text_escapes.h"

#include <cstring>
#include <string_view>

namespace vessa::text {
namespace {

// The replacement of byte in the XML form; empty when the byte stays as it is.
std::string_view xmlReplacement(uint8_t byte) {
    switch (byte) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return {};
    }
}

// True for the bytes the qel form writes as \$XX.
bool isQelHexEscaped(uint8_t byte) {
    return byte < 0x20 || byte >= 0x7F;
}

// The length of byte in the qel form.
size_t qelLength(uint8_t byte) {
    if (byte == '"' || byte == '\\') return 2;
    return isQelHexEscaped(byte) ? 4 : 1;
}

// Writes byte in the qel form at out; answers the position after it.
char* writeQel(uint8_t byte, char* out) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    if (byte == '"' || byte == '\\') {
        *out++ = '\\';
        *out++ = static_cast<char>(byte);
    } else if (isQelHexEscaped(byte)) {
        *out++ = '\\';
        *out++ = '$';
        *out++ = kHexDigits[byte >> 4];
        *out++ = kHexDigits[byte & 0x0F];
    } else {
        *out++ = static_cast<char>(byte);
    }
    return out;
}

} // namespace

uint64_t escapedLength(Escape escape, std::span<const uint8_t> text) {
    uint64_t length = 0;
    for (uint8_t byte : text) {
        if (escape == Escape::qel) {
            length += qelLength(byte);
        } else {
            std::string_view replacement = xmlReplacement(byte);
            length += replacement.empty() ? 1 : replacement.size();
        }
    }
    return length;
}

void writeEscaped(Escape escape, std::span<const uint8_t> text, char* out) {
    for (uint8_t byte : text) {
        if (escape == Escape::qel) {
            out = writeQel(byte, out);
            continue;
        }
        std::string_view replacement = xmlReplacement(byte);
        if (replacement.empty()) {
            *out++ = static_cast<char>(byte);
        } else {
            std::memcpy(out, replacement.data(), replacement.size());
            out += replacement.size();
        }
    }
}

} // namespace vessa::text
