// XML escapes of a text's bytes (see escape.h).
#include "xml/escape.h"

#include <string_view>

namespace markly {

namespace {

// The replacement of the byte at index, or an empty view when it stands for itself.
std::string_view replacementAt(std::span<const uint8_t> text, size_t index, EscapeMode mode) {
    switch (text[index]) {
    case '<':
        return "&lt;";
    case '\'':
        return "&apos;";
    case '&':
        // Markup mode keeps "&lt;" as it is; the other modes turn it into "&amp;lt;".
        return mode == EscapeMode::Markup ? std::string_view() : "&amp;";
    case '"':
        return mode == EscapeMode::Attribute ? "&quot;" : std::string_view();
    case '>':
        if (mode == EscapeMode::Markup) return "&gt;";
        // Looks back at the source bytes, so "]]>" becomes "]]&gt;" while "]>" stays. The index
        // test comes first and keeps the look-back inside the text.
        if (mode == EscapeMode::CData && index >= 2 && text[index - 1] == ']' && text[index - 2] == ']')
            return "&gt;";
        return {};
    default:
        return {};
    }
}

} // namespace

EscapeMode escapeModeOf(int32_t mode) {
    switch (mode) {
    case 1:
        return EscapeMode::Attribute;
    case 2:
        return EscapeMode::CData;
    case 3:
        return EscapeMode::Markup;
    default:
        return EscapeMode::Basic;
    }
}

size_t escapedLength(std::span<const uint8_t> text, EscapeMode mode) {
    size_t length = 0;
    for (size_t index = 0; index < text.size(); ++index) {
        std::string_view replacement = replacementAt(text, index, mode);
        // No replacement is itself empty, so an empty view can only mean one unchanged byte: "a<b"
        // gives 1 + 4 + 1 = 6.
        length += replacement.empty() ? 1 : replacement.size();
    }
    return length;
}

std::string escapeText(std::span<const uint8_t> text, EscapeMode mode) {
    std::string escaped;
    // Both passes ask replacementAt with the same mode, so the reserved size is exactly what the
    // loop appends and the string need not grow. A new rule added there reaches both.
    escaped.reserve(escapedLength(text, mode));
    for (size_t index = 0; index < text.size(); ++index) {
        std::string_view replacement = replacementAt(text, index, mode);
        if (replacement.empty())
            escaped.push_back(static_cast<char>(text[index]));
        else
            escaped.append(replacement);
    }
    return escaped;
}

} // namespace markly
