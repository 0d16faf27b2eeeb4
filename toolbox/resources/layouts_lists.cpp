// Layouts of the list-shaped resources: string lists, single strings, error range
// tables, menu bars and raw bytes.
#include "resources/layouts.h"

namespace toolbox::resources {

namespace {

// Most entries a 16-bit count can announce.
constexpr std::size_t kMaximumCount = 32767;

// Throws when a list would hold more entries than its 16-bit count can say.
void CheckCount(const SourceLine& line, std::size_t count) {
    if (count > kMaximumCount)
        throw ParseFailure{line.number, "more than " + std::to_string(kMaximumCount) + " entries"};
}

} // namespace

// 'STR#': a 16-bit count, then length-prefixed strings.
std::vector<unsigned char> BuildStringList(const ResourceBlock& block) {
    std::vector<const std::string*> strings;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "string") UnknownField(line, block);
        ExpectTokenCount(line, 2);
        strings.push_back(&StringAt(line, 1));
        CheckCount(line, strings.size());
    }
    ByteWriter writer;
    writer.Put16(static_cast<unsigned>(strings.size()));
    for (const std::string* text : strings)
        writer.PutPascalString(*text);
    return writer.Take();
}

// 'STR ': one length-prefixed string.
std::vector<unsigned char> BuildString(const ResourceBlock& block) {
    const std::string* text = nullptr;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "string") UnknownField(line, block);
        if (text) RepeatedField(line);
        ExpectTokenCount(line, 2);
        text = &StringAt(line, 1);
    }
    if (!text) BlockFailure(block, "needs one 'string' line");
    ByteWriter writer;
    writer.PutPascalString(*text);
    return writer.Take();
}

// 'QERR': packed rows of low code, high code, item; no count, the size tells it.
std::vector<unsigned char> BuildErrorRanges(const ResourceBlock& block) {
    ByteWriter writer;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "range") UnknownField(line, block);
        ExpectTokenCount(line, 4);
        SInt16 low = Signed16At(line, 1);
        SInt16 high = Signed16At(line, 2);
        SInt16 item = static_cast<SInt16>(NumberAt(line, 3, 1, 32767));
        if (low > high)
            throw ParseFailure{line.number,
                               "range low " + std::to_string(low) + " is above high " + std::to_string(high)};
        writer.Put16(static_cast<UInt16>(low));
        writer.Put16(static_cast<UInt16>(high));
        writer.Put16(static_cast<UInt16>(item));
    }
    return writer.Take();
}

// 'MBAR': a 16-bit count, then 16-bit menu IDs.
std::vector<unsigned char> BuildMenuBar(const ResourceBlock& block) {
    std::vector<SInt16> menus;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "menu") UnknownField(line, block);
        ExpectTokenCount(line, 2);
        menus.push_back(Signed16At(line, 1));
        CheckCount(line, menus.size());
    }
    ByteWriter writer;
    writer.Put16(static_cast<unsigned>(menus.size()));
    for (SInt16 menu : menus)
        writer.Put16(static_cast<UInt16>(menu));
    return writer.Take();
}

// Any other type: the bytes of its "hex" lines, two hexadecimal digits per token.
std::vector<unsigned char> BuildRawBytes(const ResourceBlock& block) {
    ByteWriter writer;
    for (const SourceLine& line : block.lines) {
        if (Keyword(line) != "hex") UnknownField(line, block);
        ExpectAtLeastTokens(line, 2);
        for (std::size_t index = 1; index < line.tokens.size(); ++index) {
            const Token& token = line.tokens[index];
            unsigned value = 0;
            bool valid = token.kind == TokenKind::Bare && token.text.size() == 2;
            for (std::size_t digit = 0; valid && digit < 2; ++digit) {
                char character = token.text[digit];
                if (character >= '0' && character <= '9')
                    value = value * 16 + unsigned(character - '0');
                else if (character >= 'a' && character <= 'f')
                    value = value * 16 + unsigned(character - 'a' + 10);
                else if (character >= 'A' && character <= 'F')
                    value = value * 16 + unsigned(character - 'A' + 10);
                else
                    valid = false;
            }
            if (!valid)
                throw ParseFailure{line.number,
                                   "expected two hexadecimal digits, found " + DescribeToken(token)};
            writer.Put8(value);
        }
    }
    return writer.Take();
}

} // namespace toolbox::resources
