// The token list of a source, read by the generated scanner alone.

#include <cstdio>

#include "grammar_actions.h"
#include "parser_internal.h"
#include "tokens.h"
#include "tree_dump.h"

using namespace qel;

namespace {

// Drives the generated scanner without the parser and records each token's number, text and line.
// Both entry points share this text buffer and the lexer's global state, so scans cannot overlap.
// Each one sets the buffer, resets the lexer and attaches its source before the tokens are
// collected.
char tokenText[ZZLEXBUFSIZE];

// Reads tokens from the source attached until the end of input.
std::vector<TokenRecord> collectTokens() {
    std::vector<TokenRecord> tokens;
    for (;;) {
        zzgettok();
        if (LA(1) == zzEOF_TOKEN) break;
        // A STRING may hold NUL bytes, so its length comes from gqStringSize, which counts the
        // closing NUL: size 4 gives 3 bytes. The test for > 0 keeps 0 - 1 from becoming a huge
        // length.
        std::string text = LA(1) == QTOKEN_STRING && gqStringSize > 0
                               ? std::string(zzlextext, static_cast<size_t>(gqStringSize - 1))
                               : std::string(zzlextext);
        tokens.push_back({LA(1), std::move(text), zzline});
    }
    return tokens;
}

} // namespace

namespace qel {

std::vector<TokenRecord> scanTokens(std::span<const uint8_t> bytes) {
    AntlrBuffer buffer{bytes.data(), bytes.data(), bytes.data() + bytes.size()};
    zzlextext = tokenText;
    zzbufsize = ZZLEXBUFSIZE;
    resetLexer();
    gqANTLRBuffer = &buffer;
    zzrdfunc(fqANTLRCallback);
    std::vector<TokenRecord> tokens = collectTokens();
    gqANTLRBuffer = nullptr;
    return tokens;
}

std::vector<TokenRecord> scanFileTokens(const char* path) {
    FILE* file = std::fopen(path, "rb");
    // A file that cannot be opened gives the same empty list as an empty file.
    if (file == nullptr) return {};
    zzlextext = tokenText;
    zzbufsize = ZZLEXBUFSIZE;
    resetLexer();
    zzrdstream(file);
    std::vector<TokenRecord> tokens = collectTokens();
    std::fclose(file);
    return tokens;
}

} // namespace qel
