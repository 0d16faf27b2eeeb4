// The script encodings: Script Manager script codes and the iconv encodings they use.
//
// glibc has no exact table for most classic Mac encodings; where it has none, the row
// names the closest one it has and says how it differs.

#include "text/encodings_scripts.h"

namespace qel::text {

namespace {

// glibc's MACINTOSH table already gives the euro sign for 0xDB on current systems; the
// row keeps it explicit so an older table with the currency sign cannot leak through.
// 0xF0 is the Apple logo, which the classic table puts at U+F8FF and glibc at U+E01E.
constexpr ByteOverride kRomanOverrides[] = {{0xDB, 0x20AC}, {0xF0, 0xF8FF}};

constexpr ScriptEncoding kScriptEncodings[] = {
    {0, "MACINTOSH", kRomanOverrides},
    // Shift-JIS, the base of the classic Japanese encoding; its few single-byte
    // additions (0x80, 0xA0, 0xFD to 0xFF) decode as U+FFFD.
    {1, "SHIFT_JIS", {}},
    // Big5, the base of the classic Traditional Chinese encoding.
    {2, "BIG5", {}},
    // EUC-KR (KS X 1001), the base of the classic Korean encoding.
    {3, "EUC-KR", {}},
    // ISO 8859-6: the Arabic letters sit where the classic Arabic encoding has them;
    // its punctuation and digits above 0x7F differ.
    {4, "ISO-8859-6", {}},
    // ISO 8859-8: the Hebrew letters sit where the classic Hebrew encoding has them.
    {5, "ISO-8859-8", {}},
    // ISO 8859-7 covers the Greek letters, but most of them sit at other bytes than in
    // the classic Greek encoding.
    {6, "ISO-8859-7", {}},
    {7, "MAC-CYRILLIC", {}},
    // TIS-620, the base of the classic Thai encoding.
    {21, "TIS-620", {}},
    // EUC-CN (GB 2312), the base of the classic Simplified Chinese encoding.
    {25, "EUC-CN", {}},
    {29, "MAC-CENTRALEUROPE", {}},
};

} // namespace

std::span<const ScriptEncoding> scriptEncodings() {
    return kScriptEncodings;
}

const ScriptEncoding* findScriptEncoding(int16_t script) {
    for (const ScriptEncoding& row : kScriptEncodings)
        if (row.script == script) return &row;
    return nullptr;
}

} // namespace qel::text
