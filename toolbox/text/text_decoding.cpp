// UTF-8 decoding with a Mac Roman reading of the bytes that are not UTF-8; the
// Mac Roman table comes from iconv once.
#include "text/text_decoding.h"

#include <array>
#include <iconv.h>

namespace toolbox::text {

namespace {

// The upper half of Mac Roman (0x80 to 0xFF) in Unicode, read from iconv's MACINTOSH table.
const std::array<char32_t, 128>& MacRomanUpperHalf() {
    static const std::array<char32_t, 128> table = [] {
        std::array<char32_t, 128> result;
        result.fill(U'\uFFFD');
        iconv_t converter = iconv_open("UTF-32LE", "MACINTOSH");
        if (converter == reinterpret_cast<iconv_t>(-1)) return result;
        for (unsigned index = 0; index < 128; ++index) {
            char input = static_cast<char>(0x80 + index);
            unsigned char output[8] = {};
            char* inputPointer = &input;
            char* outputPointer = reinterpret_cast<char*>(output);
            std::size_t inputLeft = 1, outputLeft = sizeof output;
            if (iconv(converter, &inputPointer, &inputLeft, &outputPointer, &outputLeft) == std::size_t(-1) ||
                outputLeft != 4)
                continue;
            result[index] = char32_t(output[0]) | char32_t(output[1]) << 8 | char32_t(output[2]) << 16 |
                            char32_t(output[3]) << 24;
        }
        iconv_close(converter);
        return result;
    }();
    return table;
}

// Length of the UTF-8 sequence that starts with byte, 0 when it cannot start one.
int SequenceLength(unsigned char byte) {
    if (byte < 0x80) return 1;
    if (byte >= 0xC2 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF4) return 4;
    return 0;
}

} // namespace

// The Unicode character of a Mac Roman byte.
char32_t MacRomanCharacter(unsigned char byte) {
    return byte < 0x80 ? char32_t(byte) : MacRomanUpperHalf()[byte - 0x80];
}

// Decodes UTF-8, reading invalid bytes one by one as Mac Roman.
std::u32string DecodeText(std::string_view bytes) {
    std::u32string result;
    result.reserve(bytes.size());
    std::size_t index = 0;
    while (index < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[index]);
        int length = SequenceLength(lead);
        char32_t character = 0;
        bool valid = length > 0 && index + length <= bytes.size();
        if (valid) {
            character = length == 1 ? lead : lead & (0x7F >> length);
            for (int offset = 1; offset < length && valid; ++offset) {
                auto next = static_cast<unsigned char>(bytes[index + offset]);
                valid = (next & 0xC0) == 0x80;
                character = (character << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates and values beyond U+10FFFF are not valid text.
            static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (valid && (character < kSmallest[length] || (character >= 0xD800 && character <= 0xDFFF) ||
                          character > 0x10FFFF))
                valid = false;
        }
        if (!valid) {
            result.push_back(MacRomanCharacter(lead));
            ++index;
            continue;
        }
        result.push_back(character);
        index += static_cast<std::size_t>(length);
    }
    return result;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& text, char32_t character) {
    if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) character = 0xFFFD;
    if (character < 0x80) {
        text.push_back(static_cast<char>(character));
    } else if (character < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (character >> 6)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else if (character < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (character >> 12)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (character >> 18)));
        text.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (character & 0x3F)));
    }
}

} // namespace toolbox::text
