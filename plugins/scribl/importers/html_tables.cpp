// The HTML importer's tables.
#include "importers/html_tables.h"

#include <algorithm>
#include <string>

namespace scribl::importers::html {

namespace {

// Holds the fixed tables of the HTML import, from element, entity, colour and charset names to
// font sizes and roman digits, and the functions that search them. Element and entity names are
// found by binary search and so must be in byte order: the compiler checks the first table and
// sorts the second. The other tables are scanned from the top, so their rows may stand in any
// order. Matching is exact, so callers must bring names in the table's case: upper case for
// elements and colours, lower case for charsets, and entities as written.
template <size_t N> constexpr bool sortedByBytes(const std::array<std::string_view, N>& names) {
    for (size_t i = 1; i < N; ++i)
        if (!(names[i - 1] < names[i])) return false;
    return true;
}
// The comparison is strict, so a duplicate name stops the build as well as one out of order.
// findElement() relies on this.
static_assert(sortedByBytes(kElementNames));
// An element's number is its position in the name table. These samples catch a name added to or
// removed from one list but not the other where it shifts them.
static_assert(kElementNames[H1] == "H1" && kElementNames[XMP] == "XMP" && kElementNames[TITLE] == "TITLE");

// The 96 Latin-1 entity names, U+00A0 to U+00FF in order.
constexpr std::array<std::string_view, 96> kLatin1Entities = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// The name is kept without its '&' and ';', which resolveEntity() has already taken off.
struct Entity {
    std::string_view name;
    uint16_t code;
};

// htmlEntityArray: the Latin-1 names and amp, gt, lt, quot, sorted by byte value.
constexpr std::array<Entity, kEntityCount> entityTable() {
    std::array<Entity, kEntityCount> table{};
    // The position gives the code: "copy" stands at index 9, so it becomes 0xA0 + 9 = 0xA9. A name
    // moved within the list would therefore change its character.
    for (size_t i = 0; i < kLatin1Entities.size(); ++i)
        table[i] = {kLatin1Entities[i], uint16_t(0xA0 + i)};
    // These take the four places after the 96 Latin-1 names, so kEntityCount has to be 100. A
    // larger count would leave entries with empty names in the table.
    table[96] = {"amp", '&'};
    table[97] = {"gt", '>'};
    table[98] = {"lt", '<'};
    table[99] = {"quot", '"'};
    // Byte order puts capitals before small letters, so "AElig" comes before "Aacute". The search
    // must compare in the same way.
    std::sort(table.begin(), table.end(), [](const Entity& a, const Entity& b) { return a.name < b.name; });
    return table;
}
// Built at compile time, so there is no order of initialisation to care about.
constexpr std::array<Entity, kEntityCount> kEntities = entityTable();

// htmlCharacterArray: Windows-1252 codes 130-140, 145-156, 159 and their characters.
struct WindowsCharacter {
    int32_t code;
    char16_t character;
};
// The codes have gaps, for instance from 141 to 144; a number in a gap is handled by the general
// rule of numericEntityCharacter().
constexpr std::array<WindowsCharacter, 24> kWindowsCharacters = {{
    {130, 0x201A}, {131, 0x0192}, {132, 0x201E}, {133, 0x2026}, {134, 0x2020}, {135, 0x2021},
    {136, 0x02C6}, {137, 0x2030}, {138, 0x0160}, {139, 0x2039}, {140, 0x0152}, {145, 0x2018},
    {146, 0x2019}, {147, 0x201C}, {148, 0x201D}, {149, 0x2022}, {150, 0x2013}, {151, 0x2014},
    {152, 0x02DC}, {153, 0x2122}, {154, 0x0161}, {155, 0x203A}, {156, 0x0153}, {159, 0x0178},
}};

// The value is laid out as 0xRRGGBB, as RED shows with 0xFF0000.
struct Colour {
    std::string_view name;
    uint32_t rgb;
};
constexpr std::array<Colour, 16> kColours = {{
    {"AQUA", 0x00FFFF},
    {"BLACK", 0x000000},
    {"BLUE", 0x0000FF},
    {"FUCHSIA", 0xFF00FF},
    {"GRAY", 0x808080},
    {"GREEN", 0x008000},
    {"LIME", 0x00FF00},
    {"MAROON", 0x800000},
    {"NAVY", 0x000080},
    {"OLIVE", 0x808000},
    {"PURPLE", 0x800080},
    {"RED", 0xFF0000},
    {"SILVER", 0xC0C0C0},
    {"TEAL", 0x008080},
    {"WHITE", 0xFFFFFF},
    {"YELLOW", 0xFFFF00},
}};

// In these four tables the decimal digit is the index, and entry 0 is empty so that a zero digit
// adds nothing. Thousands stop at 3, which is why romanNumeral() wraps at 4000.
constexpr std::array<std::string_view, 4> kThousands = {"", "m", "mm", "mmm"};
constexpr std::array<std::string_view, 10> kHundreds = {"",  "c",  "cc",  "ccc",  "cd",
                                                        "d", "dc", "dcc", "dccc", "cm"};
constexpr std::array<std::string_view, 10> kTens = {"",  "x",  "xx",  "xxx",  "xl",
                                                    "l", "lx", "lxx", "lxxx", "xc"};
constexpr std::array<std::string_view, 10> kUnits = {"",  "i",  "ii",  "iii",  "iv",
                                                     "v", "vi", "vii", "viii", "ix"};

} // namespace

// Row groups of htmlEncodingOptionArray; the decoder is the encoding the name really
// denotes (the Latin-1 names as Windows Latin-1, KOI8-R, EUC-JP, the ISO-2022 forms).
const std::array<EncodingOption, kEncodingOptionCount> kEncodingOptions = {{
    {"us-ascii", 0xA04, 0, "CP1252"},
    {"iso-8859-1", 0xA04, 0, "CP1252"},
    {"iso8859-1", 0xA04, 0, "CP1252"},
    {"ascii", 0xA04, 0, "CP1252"},
    {"iso_8859-1", 0xA04, 0, "CP1252"},
    {"ansi_x3.4-1968", 0xA04, 0, "CP1252"},
    {"iso646-us", 0xA04, 0, "CP1252"},
    {"us", 0xA04, 0, "CP1252"},
    {"ibm367", 0xA04, 0, "CP1252"},
    {"cp367", 0xA04, 0, "CP1252"},
    {"csascii", 0xA04, 0, "CP1252"},
    {"latin1", 0xA04, 0, "CP1252"},
    {"iso_8859-1:1987", 0xA04, 0, "CP1252"},
    {"iso-ir-100", 0xA04, 0, "CP1252"},
    {"ibm819", 0xA04, 0, "CP1252"},
    {"cp819", 0xA04, 0, "CP1252"},
    {"windows-1252", 0xA04, 0, "CP1252"},
    {"latin-1", 0xA04, 0, "CP1252"},
    {"iso8859-2", 0x202, 3, "ISO-8859-2"},
    {"iso-8859-2", 0x202, 3, "ISO-8859-2"},
    {"iso_8859-2", 0x202, 3, "ISO-8859-2"},
    {"latin2", 0x202, 3, "ISO-8859-2"},
    {"iso_8859-2:1987", 0x202, 3, "ISO-8859-2"},
    {"iso-ir-101", 0x202, 3, "ISO-8859-2"},
    {"l2", 0x202, 3, "ISO-8859-2"},
    {"csisolatin2", 0x202, 3, "ISO-8859-2"},
    {"latin-2", 0x202, 3, "ISO-8859-2"},
    {"windows-1250", 0x501, 3, "CP1250"},
    {"x-cp1250", 0x501, 3, "CP1250"},
    {"windows-1251", 0x502, 7, "CP1251"},
    {"x-cp1251", 0x502, 7, "CP1251"},
    {"windows-1253", 0x503, 8, "CP1253"},
    {"windows-1254", 0x504, 13, "CP1254"},
    {"shift_jis", 1, 1, "SHIFT_JIS"},
    {"shift-jis", 1, 1, "SHIFT_JIS"},
    {"x-sjis", 1, 1, "SHIFT_JIS"},
    {"csshiftjis", 1, 1, "SHIFT_JIS"},
    {"extended_unix_code_packed_format_for_japanese", 1, 1, "EUC-JP"},
    {"cseucpkdfmtjapanese", 1, 1, "EUC-JP"},
    {"x-euc-jp", 1, 1, "EUC-JP"},
    {"x-euc", 1, 1, "EUC-JP"},
    {"csiso2022jp", 1, 1, "ISO-2022-JP"},
    {"iso-2022-jp", 1, 1, "ISO-2022-JP"},
    {"windows-1257", 0x507, 6, "CP1257"},
    {"big5", 2, 2, "BIG5"},
    {"csbig5", 2, 2, "BIG5"},
    {"x-x-big5", 2, 2, "BIG5"},
    {"gb_2312-80", 25, 4, "GB2312"},
    {"iso-ir-58", 25, 4, "GB2312"},
    {"chinese", 25, 4, "GB2312"},
    {"csiso58gb231280", 25, 4, "GB2312"},
    {"csgb2312", 25, 4, "GB2312"},
    {"gb2312", 25, 4, "GB2312"},
    {"cskoi8r", 0x205, 7, "KOI8-R"},
    {"koi8-r", 0x205, 7, "KOI8-R"},
    {"ks_c_5601", 3, 10, "EUC-KR"},
    {"ksc_5601", 3, 10, "EUC-KR"},
    {"ks_c_5601-1987", 3, 10, "EUC-KR"},
    {"korean", 3, 10, "EUC-KR"},
    {"csksc56011987", 3, 10, "EUC-KR"},
    {"euc-kr", 3, 10, "EUC-KR"},
    {"cseuckr", 3, 10, "EUC-KR"},
    {"iso-2022-kr", 3, 10, "ISO-2022-KR"},
    {"csiso2022kr", 3, 10, "ISO-2022-KR"},
    {"iso_8859-8:1988", 0x208, 9, "ISO-8859-8"},
    {"iso-ir-138", 0x208, 9, "ISO-8859-8"},
    {"iso_8859-8", 0x208, 9, "ISO-8859-8"},
    {"iso-8859-8", 0x208, 9, "ISO-8859-8"},
    {"hebrew", 0x208, 9, "ISO-8859-8"},
    {"csisolatinhebrew", 0x208, 9, "ISO-8859-8"},
    {"windows-1256", 0x506, 5, "CP1256"},
    {"windows-874", 0x41D, 12, "CP874"},
    {"windows-1258", 0x508, 14, "CP1258"},
    {"utf-8", 0x100, -1, "UTF-8"},
}};

// The first eight entries are point sizes for HTML sizes 0 to 7 in a proportional font, the last
// eight those for a monospaced one. Size 3 gives 12 or 10 here, and 16 or 12 in the Japanese
// table. terminate() depends on this layout when it adds 8.
const std::array<int16_t, 16> kSizes = {9, 9, 10, 12, 14, 18, 24, 36, 9, 9, 9, 10, 12, 14, 18, 24};
const std::array<int16_t, 16> kJapaneseSizes = {10, 12, 14, 16, 18, 20, 24, 36,
                                                10, 10, 10, 12, 14, 16, 18, 20};

int32_t findElement(std::string_view name) {
    // lower_bound gives the first name not less than the key, which need not be equal, hence the
    // test that follows. The end is tested first because it cannot be dereferenced.
    auto found = std::lower_bound(kElementNames.begin(), kElementNames.end(), name);
    if (found == kElementNames.end() || *found != name) return -1;
    return int32_t(found - kElementNames.begin());
}

// Case counts, since "Agrave" and "agrave" are different characters; "AMP" is therefore not found.
std::optional<uint16_t> findEntity(std::string_view name) {
    auto found =
        std::lower_bound(kEntities.begin(), kEntities.end(), name,
                         [](const Entity& entity, std::string_view key) { return entity.name < key; });
    if (found == kEntities.end() || found->name != name) return std::nullopt;
    return found->code;
}

// The Windows table has to be asked first: 150 is also in the general range and would come back as
// a control character instead of U+2013. Numbers outside the table stand for themselves, so 233
// gives U+00E9.
char32_t numericEntityCharacter(int32_t number) {
    for (const WindowsCharacter& row : kWindowsCharacters)
        if (row.code == number) return row.character;
    // Zero, negatives, surrogates and numbers above 0xFFFF become the replacement character
    // U+FFFD, so the result is always a character that UTF-8 can carry.
    if (number <= 0 || number > 0xFFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0xFFFD;
    return char32_t(number);
}

// The pointer leads into a constant table that lasts as long as the program, so HtmlImport can
// keep it in declared. An unknown name gives null, which must be tested before the row is used.
const EncodingOption* findEncodingOption(std::string_view name) {
    for (const EncodingOption& row : kEncodingOptions)
        if (row.name == name) return &row;
    return nullptr;
}

// The optional separates an unknown name from BLACK, whose value is 0.
std::optional<uint32_t> findColour(std::string_view name) {
    for (const Colour& colour : kColours)
        if (colour.name == name) return colour.rgb;
    return std::nullopt;
}

// Builds the numeral digit by digit from the left: 1994 gives "m", "cm", "xc" and "iv", so
// "mcmxciv". Zero and multiples of 4000 give an empty string.
std::string romanNumeral(int32_t counter) {
    int32_t n = counter % 4000;
    // The remainder of a negative counter is negative or zero in C++, and a negative index must
    // not reach the tables. A counter of -1 becomes 3999, "mmmcmxcix".
    if (n < 0) n += 4000;
    std::string text;
    text.append(kThousands[size_t(n / 1000)]);
    text.append(kHundreds[size_t(n / 100 % 10)]);
    text.append(kTens[size_t(n / 10 % 10)]);
    text.append(kUnits[size_t(n % 10)]);
    return text;
}

} // namespace scribl::importers::html
