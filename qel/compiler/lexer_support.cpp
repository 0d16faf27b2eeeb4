// The scanner's side of the lexer: line counting, the string literal being collected,
// the lexical-error hook, the memory source, and the values literal tokens carry.

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "grammar_actions.h"
#include "mode.h"
#include "parser_internal.h"
#include "qel/memory.h"
#include "qel/names.h"
#include "tokens.h"

using namespace qel;

extern "C" {
AntlrBuffer* gqANTLRBuffer = nullptr;
int32_t gqStringSize = 0;

int fqANTLRCallback() {
    AntlrBuffer* buffer = gqANTLRBuffer;
    if (qel::lexerGaveUp() || buffer == nullptr || buffer->next >= buffer->end) return EOF;
    return *buffer->next++;
}
}

namespace {

// True once the string being collected lost bytes to a full token buffer.
bool stringOverflowed = false;

// Invalid tokens of the current source; at kInvalidTokenLimit the lexer stops reading it
// (a file of random bytes has one every few bytes, each reported).
constexpr int kInvalidTokenLimit = 5;
int invalidTokens = 0;

// The token text as shown in a report: raw bytes other than printable ASCII and tab as \xNN.
std::string shownTokenText(const char* text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    for (const char* each = text; *each != 0; ++each) {
        const auto byte = static_cast<unsigned char>(*each);
        if ((byte >= 0x20 && byte < 0x7F) || byte == '\t') {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 0xF];
        }
    }
    return shown;
}

// The first byte past the room the token buffer keeps for text (its last byte holds NUL).
char* bufferLimit() {
    return zzlextext + zzbufsize - 1;
}

// The lexical-error hook: the "invalid token" line on the standard error stream, and a
// counted error so that a source whose text was changed by the error cannot load.
void lexicalError(const char* text) {
    if (invalidTokens >= kInvalidTokenLimit) return;
    std::fprintf(stderr, "%s near line %d (text was '%s')\n", text == nullptr ? "Lexical error" : text,
                 zzline, shownTokenText(zzlextext).c_str());
    reportAlways("invalid token");
    if (++invalidTokens == kInvalidTokenLimit) reportAlways("too many invalid tokens: the rest is not read");
}

// Reads a signed decimal and clamps it to 32 bits.
int32_t clampedDecimal(const char* text) {
    // Up to nine digits cannot overflow: read them here, without strtoll's generality.
    const char* digits = text[0] == '-' ? text + 1 : text;
    int32_t small = 0;
    int count = 0;
    for (; count < 9 && digits[count] >= '0' && digits[count] <= '9'; ++count)
        small = small * 10 + (digits[count] - '0');
    if (count > 0 && digits[count] == 0) return text[0] == '-' ? -small : small;
    errno = 0;
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Reads hexadecimal digits as an unsigned 32-bit pattern; more than eight significant
// digits give all ones.
uint32_t clampedHexadecimal(const char* digits) {
    errno = 0;
    unsigned long long value = std::strtoull(digits, nullptr, 16);
    if (errno == ERANGE || value > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// n:d as 16.16 fixed point; a value outside the signed 16.16 range is an error.
int32_t rationalValue(const char* text) {
    char* colon = nullptr;
    long long numerator = std::strtoll(text, &colon, 10);
    long long denominator = std::strtoll(colon + 1, nullptr, 10);
    if (denominator == 0) return 0;
    // Digits beyond 64 bits saturate; such a literal is out of range either way.
    if (numerator > INT64_MAX / 65536 || numerator < INT64_MIN / 65536) {
        fqReportParserError(nullptr, "rational out of range (%s)", text);
        return 0;
    }
    long long value = numerator * 65536 / denominator;
    if (value > INT32_MAX || value < INT32_MIN) {
        fqReportParserError(nullptr, "rational out of range (%s)", text);
        return 0;
    }
    return static_cast<int32_t>(value);
}

// The value of a character literal: the quoted byte or its escape.
int32_t characterValue(const char* text) {
    auto byte = [](char c) { return static_cast<int32_t>(static_cast<unsigned char>(c)); };
    if (text[1] != '\\') return byte(text[1]);
    switch (text[2]) {
    case 'n':
    case 'N':
        return 10;
    case 'r':
    case 'R':
        return 13;
    case 't':
    case 'T':
        return 9;
    case '$': {
        uint32_t value = clampedHexadecimal(text + 3);
        if (value > 0x10FFFF) {
            fqReportParserError(nullptr, "character out of range (%s)", text);
            return 0;
        }
        return static_cast<int32_t>(value);
    }
    default:
        return byte(text[2]);
    }
}

// A leaf constant node of kind with a 32-bit payload.
ParseNode* constantNode(NodeKind kind, uint32_t payload) {
    ParseNode* node = fqCreateNode(kind);
    if (node != nullptr) node->payload = payload;
    return node;
}

} // namespace

namespace qel {

void resetLexer() {
    zzmode(START);
    zzerr = lexicalError;
    stringOverflowed = false;
    invalidTokens = 0;
    gqStringSize = 0;
}

bool lexerGaveUp() {
    return invalidTokens >= kInvalidTokenLimit;
}

void countLine() {
    zzline += 1;
}

void startString() {
    gqStringSize = 0;
    stringOverflowed = false;
}

// Replaces the escape just matched by one byte. zzreplchar cannot store a NUL (it would
// end the text), so a NUL is written over the byte it stored.
void keepStringByte(int byte) {
    if (zzbufovf || zzbegexpr >= bufferLimit()) {
        stringOverflowed = true;
    } else {
        zzreplchar(1);
        *zzbegexpr = static_cast<char>(byte);
    }
    zzmore();
}

void keepStringRun() {
    if (zzbufovf) stringOverflowed = true;
    zzmore();
}

// A backslash, a line end and TABs vanish from the string and count one line.
void continueString() {
    if (zzbufovf) stringOverflowed = true;
    if (zzbegexpr < bufferLimit()) zzreplchar(0);
    countLine();
    zzmore();
}

int escapedByte() {
    return static_cast<int>(std::strtoul(zzbegexpr + 2, nullptr, 16));
}

// The closing quote becomes the NUL; the size counts the bytes kept and that NUL.
void endString() {
    if (zzbufovf) stringOverflowed = true;
    char* end = zzbegexpr;
    if (end < bufferLimit()) zzreplchar(0);
    if (end > bufferLimit()) end = bufferLimit();
    gqStringSize = static_cast<int32_t>(end - zzlextext) + 1;
    if (stringOverflowed) reportAlways("too long string (more than %d bytes)", zzbufsize - 1);
    stringOverflowed = false;
}

ParseNode* tokenAttribute(int token, const char* text) {
    // Keywords and punctuation carry nothing; only literals look at the skip state.
    switch (token) {
    case QTOKEN_IDENTIFIER:
    case QTOKEN_STRING:
    case QTOKEN_CHARACTER:
    case QTOKEN_DECIMAL:
    case QTOKEN_HEXADECIMAL:
    case QTOKEN_RATIONAL:
    case QTOKEN_REAL:
        break;
    default:
        return nullptr;
    }
    if (skipping()) return nullptr;
    switch (token) {
    case QTOKEN_IDENTIFIER: {
        ParseNode* node = fqCreateNode(NodeKind::Name);
        node->payload = kernelOffset(fqCreateSymbol(text));
        return node;
    }
    case QTOKEN_STRING: {
        auto size = static_cast<uint32_t>(gqStringSize);
        auto* bytes = static_cast<char*>(fqCreateChunk(size == 0 ? 1 : size));
        std::memcpy(bytes, text, size);
        ParseNode* node = constantNode(NodeKind::StringConstant, kernelOffset(bytes));
        node->count = static_cast<uint16_t>(size % 65536);
        return node;
    }
    case QTOKEN_CHARACTER:
        return constantNode(NodeKind::CharacterConstant, characterValue(text));
    case QTOKEN_DECIMAL:
        return constantNode(NodeKind::IntegerConstant, clampedDecimal(text));
    case QTOKEN_HEXADECIMAL:
        return constantNode(NodeKind::IntegerConstant, clampedHexadecimal(text + 1));
    case QTOKEN_RATIONAL:
        return constantNode(NodeKind::RationalConstant, rationalValue(text));
    case QTOKEN_REAL: {
        auto value = static_cast<float>(std::strtod(text, nullptr));
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return constantNode(NodeKind::RealConstant, bits);
    }
    default:
        return nullptr;
    }
}

} // namespace qel
