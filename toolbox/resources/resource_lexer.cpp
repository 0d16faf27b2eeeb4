// Resource file lexer: lines, comments, bare tokens, strings and type codes.
#include "resources/resource_lexer.h"

#include <cstdio>

namespace toolbox::resources {

namespace {

// Lines longer than this are refused: no statement needs them, and it bounds the work.
constexpr std::size_t kMaximumLineLength = 64 * 1024;

// True for the characters a bare token is made of.
bool IsBareCharacter(unsigned char character) {
    // The ranges are spelled out in ASCII, so bytes from 0x80 up fail here and can appear only
    // inside quotes or comments.
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '_' || character == '-' || character == '+';
}

// Value of a hexadecimal digit, or -1.
int HexDigitValue(unsigned char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    // Negative rather than 0, because 0 is the value of a real digit; ReadQuoted tests for less
    // than zero.
    return -1;
}

// Names a character for a message: printable as itself, others as a hex byte.
std::string DescribeCharacter(unsigned char character) {
    // The range starts at 0x21, so a space is named as "byte 0x20" instead of an easily missed
    // blank between quotes.
    if (character >= 0x21 && character < 0x7F) return std::string("'") + char(character) + "'";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "byte 0x%02X", character);
    return buffer;
}

// Reads the bytes of a quoted string or type code starting after its opening quote;
// position ends after the closing quote. Escapes are the same for both.
std::string ReadQuoted(std::string_view line, std::size_t& position, char quote, int lineNumber) {
    std::string bytes;
    while (true) {
        // Checked before each read. The view holds a single line, so a quote left open fails here
        // and cannot swallow the next statement.
        if (position >= line.size())
            throw ParseFailure{lineNumber, quote == '"' ? "unterminated string" : "unterminated type code"};
        unsigned char character = static_cast<unsigned char>(line[position++]);
        // Only the kind of quote that opened the text closes it: "it's" needs no escape. An
        // escaped quote never gets here, because the backslash branch below consumes it.
        if (character == static_cast<unsigned char>(quote)) return bytes;
        // A raw tab is kept as it stands, and bytes from 0x7F up pass through undecoded.
        if (character < 0x20 && character != '\t')
            throw ParseFailure{lineNumber,
                               "control character " + DescribeCharacter(character) + " inside quotes"};
        if (character != '\\') {
            bytes.push_back(static_cast<char>(character));
            continue;
        }
        if (position >= line.size()) throw ParseFailure{lineNumber, "escape at the end of the line"};
        unsigned char escaped = static_cast<unsigned char>(line[position++]);
        switch (escaped) {
        case '"':
        case '\'':
        case '\\':
            bytes.push_back(static_cast<char>(escaped));
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case 'x': {
            // A digit past the end of the line and a character that is not a digit both give -1,
            // so one test below covers the two cases.
            int high =
                position < line.size() ? HexDigitValue(static_cast<unsigned char>(line[position])) : -1;
            int low = position + 1 < line.size()
                          ? HexDigitValue(static_cast<unsigned char>(line[position + 1]))
                          : -1;
            if (high < 0 || low < 0) throw ParseFailure{lineNumber, "\\x needs two hexadecimal digits"};
            // For \x8E this is 8 * 16 + 14 = 142. \x00 is accepted too, so the decoded bytes may
            // contain zeros and their length must come from size().
            bytes.push_back(static_cast<char>(high * 16 + low));
            position += 2;
            break;
        }
        default:
            throw ParseFailure{lineNumber, "unknown escape \\" + std::string(1, char(escaped))};
        }
    }
}

// Tokenizes one line (without its line end); comments end it.
std::vector<Token> TokenizeLine(std::string_view line, int lineNumber) {
    std::vector<Token> tokens;
    std::size_t position = 0;
    while (position < line.size()) {
        unsigned char character = static_cast<unsigned char>(line[position]);
        if (character == ' ' || character == '\t') {
            ++position;
            continue;
        }
        // Reached only between tokens, so a '#' inside quotes, as in 'STR#', does not start a
        // comment.
        if (character == '#') break;
        Token token;
        if (character == '"') {
            ++position;
            token.kind = TokenKind::String;
            token.text = ReadQuoted(line, position, '"', lineNumber);
        } else if (character == '\'') {
            ++position;
            token.kind = TokenKind::TypeCode;
            std::string code = ReadQuoted(line, position, '\'', lineNumber);
            // Counts decoded bytes, not characters typed: '\x00abc' is four, while 'STR' without
            // its trailing space is three and is refused.
            if (code.size() != 4)
                throw ParseFailure{lineNumber, "a type code has exactly four characters, not " +
                                                   std::to_string(code.size())};
            token.code = MakeFourCharCode(code);
            token.text = code;
        } else if (IsBareCharacter(character)) {
            token.kind = TokenKind::Bare;
            // The branch has already tested the first character, so at least one is taken and the
            // outer loop advances.
            while (position < line.size() && IsBareCharacter(static_cast<unsigned char>(line[position])))
                token.text.push_back(line[position++]);
        } else {
            throw ParseFailure{lineNumber, "unexpected " + DescribeCharacter(character)};
        }
        // Tokens must be set apart: 12.5 stops after 12 and fails on the '.', and a string
        // directly followed by a word fails too. A comment may touch the token before it.
        if (position < line.size()) {
            unsigned char next = static_cast<unsigned char>(line[position]);
            if (next != ' ' && next != '\t' && next != '#')
                throw ParseFailure{lineNumber, "missing blank after " + DescribeToken(token)};
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

} // namespace

// Splits text into its non-empty lines.
std::vector<SourceLine> SplitIntoLines(std::string_view text) {
    std::vector<SourceLine> lines;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        // Counted before anything is skipped, so blank and comment lines keep the numbers in
        // messages in step with the text.
        ++lineNumber;
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // When the last line has no line end, this becomes size + 1, which ends the loop just as
        // size does.
        start = end + 1;
        // Accepts CR LF line ends. Only one CR is removed; another one left outside quotes and
        // comments is refused as byte 0x0D.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Measured without the line end but with any comment: 65536 bytes pass, 65537 do not.
        if (line.size() > kMaximumLineLength)
            throw ParseFailure{lineNumber,
                               "line longer than " + std::to_string(kMaximumLineLength) + " bytes"};
        std::vector<Token> tokens = TokenizeLine(line, lineNumber);
        // ParseBlocks reads tokens[0] of each line without a check, so a line with no tokens must
        // not be stored.
        if (!tokens.empty()) lines.push_back(SourceLine{lineNumber, std::move(tokens)});
    }
    return lines;
}

// Describes a token for messages.
std::string DescribeToken(const Token& token) {
    switch (token.kind) {
    case TokenKind::Bare:
        return "'" + token.text + "'";
    case TokenKind::String: {
        // Long or binary strings are shortened and escaped so the message stays one readable line.
        std::string shown;
        // The limit counts bytes before escaping, so 24 binary bytes can still become 96
        // characters.
        for (unsigned char character : token.text.substr(0, 24)) {
            if (character >= 0x20 && character < 0x7F && character != '"' && character != '\\') {
                shown.push_back(static_cast<char>(character));
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", character);
                shown += escaped;
            }
        }
        // The dots appear only when something was cut; a string of exactly 24 bytes is shown
        // whole.
        return "string \"" + shown + (token.text.size() > 24 ? "...\"" : "\"");
    }
    case TokenKind::TypeCode:
        return "type code '" + token.text + "'";
    }
    return "a token";
}

} // namespace toolbox::resources
