// The HTML importer's tables: element names, character entities, the Windows-1252 codes of
// numeric entities, declared charsets, colour names, point sizes and roman numeral pieces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace scribl::importers::html {

// The 70 known elements, upper case, sorted by byte value (htmlElementArray's order).
inline constexpr int kElementCount = 70;
inline constexpr std::array<std::string_view, kElementCount> kElementNames = {
    "A",       "ADDRESS",  "APPLET", "AREA",  "B",      "BASE",   "BASEFONT", "BIG",   "BLOCKQUOTE", "BODY",
    "BR",      "CAPTION",  "CENTER", "CITE",  "CODE",   "DD",     "DFN",      "DIR",   "DIV",        "DL",
    "DT",      "EM",       "FONT",   "FORM",  "H1",     "H2",     "H3",       "H4",    "H5",         "H6",
    "HEAD",    "HR",       "HTML",   "I",     "IMG",    "INPUT",  "ISINDEX",  "KBD",   "LI",         "LINK",
    "LISTING", "MAP",      "MENU",   "META",  "OL",     "OPTION", "P",        "PARAM", "PLAINTEXT",  "PRE",
    "SAMP",    "SCRIPT",   "SELECT", "SMALL", "STRIKE", "STRONG", "STYLE",    "SUB",   "SUP",        "TABLE",
    "TD",      "TEXTAREA", "TH",     "TITLE", "TR",     "TT",     "U",        "UL",    "VAR",        "XMP"};
// The index of name (upper case) among the elements; -1 when unknown.
int32_t findElement(std::string_view name);

// Element indexes the handlers name.
enum Element : int16_t {
    A = 0,
    ADDRESS,
    APPLET,
    AREA,
    B,
    BASE,
    BASEFONT,
    BIG,
    BLOCKQUOTE,
    BODY,
    BR,
    CAPTION,
    CENTER,
    CITE,
    CODE,
    DD,
    DFN,
    DIR,
    DIV,
    DL,
    DT,
    EM,
    FONT,
    FORM,
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    HEAD,
    HR,
    HTML,
    I,
    IMG,
    INPUT,
    ISINDEX,
    KBD,
    LI,
    LINK,
    LISTING,
    MAP,
    MENU,
    META,
    OL,
    OPTION,
    P,
    PARAM,
    PLAINTEXT,
    PRE,
    SAMP,
    SCRIPT,
    SELECT,
    SMALL,
    STRIKE,
    STRONG,
    STYLE,
    SUB,
    SUP,
    TABLE,
    TD,
    TEXTAREA,
    TH,
    TITLE,
    TR,
    TT,
    U,
    UL,
    VAR,
    XMP
};

// The code point of a named character entity (case-sensitive, htmlEntityArray).
inline constexpr int kEntityCount = 100;
std::optional<uint16_t> findEntity(std::string_view name);

// The character of a numeric entity: the Windows-1252 character for the 24 codes of
// htmlCharacterArray, the 16-bit unit itself otherwise; U+FFFD for 0, surrogates and
// numbers beyond 16 bits.
char32_t numericEntityCharacter(int32_t number);

// A declared charset (htmlEncodingOptionArray row): its Mac OS text encoding, its
// character set code (-1 for none) and the name iconv decodes it by.
struct EncodingOption {
    std::string_view name;
    int32_t encoding;
    int16_t characterSet;
    const char* decoder;
};
inline constexpr int kEncodingOptionCount = 74;
extern const std::array<EncodingOption, kEncodingOptionCount> kEncodingOptions;
// The first row whose name equals name (lower case); null when none does.
const EncodingOption* findEncodingOption(std::string_view name);

// A colour name (upper case) as 0x00RRGGBB.
std::optional<uint32_t> findColour(std::string_view name);

// Point sizes by size number (0 to 7): row 0 proportional, row 8 monospaced.
extern const std::array<int16_t, 16> kSizes;
extern const std::array<int16_t, 16> kJapaneseSizes;

// Roman numerals of counter modulo 4000, lower case ("" for 0).
std::string romanNumeral(int32_t counter);

} // namespace scribl::importers::html
