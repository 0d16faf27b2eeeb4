// The table of script encodings: which iconv encoding each supported Script Manager
// script code converts through, and the bytes whose mapping we fix ourselves.
#pragma once

#include <cstdint>
#include <span>

namespace qel::text {

// A byte of a single-byte encoding that maps to codePoint in both directions, whatever
// iconv's table says.
struct ByteOverride {
    uint8_t byte;
    char32_t codePoint;
};

// One supported script.
struct ScriptEncoding {
    int16_t script;                          // Script Manager script code
    const char* iconvName;                   // encoding name iconv_open accepts
    std::span<const ByteOverride> overrides; // only for single-byte encodings
};

// Every supported script, in script-code order.
std::span<const ScriptEncoding> scriptEncodings();
// The row of a script code, or null when the script is not supported.
const ScriptEncoding* findScriptEncoding(int16_t script);

} // namespace qel::text
