// UTF-8 decoding with a Mac Roman reading of the bytes that are not UTF-8; the
// Mac Roman table comes from iconv once.
#include "text/text_decoding.h"

#include <array>
#include <iconv.h>

#include <toolbox/unicode.h>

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

} // namespace

// The Unicode character of a Mac Roman byte.
char32_t MacRomanCharacter(unsigned char byte) {
    return byte < 0x80 ? char32_t(byte) : MacRomanUpperHalf()[byte - 0x80];
}

// Decodes UTF-8, reading invalid bytes one by one as Mac Roman.
std::u32string DecodeText(std::string_view bytes) {
    std::u32string result;
    result.reserve(bytes.size());
    const std::span<const unsigned char> text(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size());
    for (std::size_t index = 0; index < text.size();) {
        const DecodedCharacter decoded = DecodeUtf8(text.subspan(index));
        if (decoded.valid) {
            result.push_back(decoded.codePoint);
            index += decoded.length;
        } else {
            // Only the lead byte is read as Mac Roman: the bytes after it start afresh.
            result.push_back(MacRomanCharacter(text[index]));
            ++index;
        }
    }
    return result;
}

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& text, char32_t character) {
    unsigned char bytes[kLongestUtf8Sequence];
    const std::size_t length = EncodeUtf8(character, bytes);
    text.append(reinterpret_cast<const char*>(bytes), length);
}

} // namespace toolbox::text
