// Laying script text out: characters of Mac Roman or Shift-JIS bytes, their advances at
// the scaled size (from the font engine, or exact fractions for the synthetic fonts),
// the port's extras and the caller's slop, as 16.16 positions of every byte boundary.
#include "text/script_text.h"

#include "text/font_catalog.h"
#include "text/text_decoding.h"

#include <toolbox/script.h>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace toolbox::text {

namespace {

// IsJapaneseFamily keys its cache on this flag, and a layout keeps the answer it was made with, so
// a switch shows from the next layout on.
std::atomic<bool> syntheticFonts{false};
std::atomic<bool> antialiasOn{true};
std::atomic<int> antialiasMinimum{0};

// Units (eighths of the size) of a synthetic character's advance.
int SyntheticUnits(const ScriptCharacter& character) {
    // Decided before the code is looked at, so a double-byte character that decoded to U+FFFD
    // still takes the full size.
    if (character.length == 2) return 8;
    char32_t code = character.code;
    // Control characters take no room, and SyntheticImage gives no ink to an advance of 0.
    if (code < 0x20 || code == 0x7F) return 0;
    switch (code) {
    case 'i':
    case 'l':
    case '.':
    case ',':
    case '\'':
    case '|':
        return 2;
    case 'M':
    case 'W':
    case 'm':
    case 'w':
        return 8;
    default:
        return 4;
    }
}

// The Unicode character of one Shift-JIS character (U+FFFD when it has none).
char32_t ShiftJisCharacter(const std::uint8_t* bytes, int length) {
    if (length == 1) {
        std::uint8_t byte = bytes[0];
        if (byte < 0x80) return byte == 0x5C ? U'\u00A5' : byte;
        // 0xB1 becomes 0xFF61 + 0x10 = U+FF71.
        if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61 + (byte - 0xA1); // half-width katakana
        return 0xFFFD;
    }
    // An iconv converter carries state, so each thread keeps its own. A failed open is kept too:
    // that thread then reads every double-byte character as U+FFFD.
    thread_local iconv_t converter = iconv_open("UTF-32LE", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0xFFFD;
    char in[2] = {static_cast<char>(bytes[0]), static_cast<char>(bytes[1])};
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    std::size_t inLeft = 2, outLeft = sizeof out;
    // Resets the converter, so a failed conversion before this one leaves nothing behind.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // One UTF-32 character fills 4 of the 8 output bytes; any other count left means that no
    // single character came out.
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) ||
        outLeft != 4)
        return 0xFFFD;
    // The unsigned casts keep a char above 0x7F from spreading its sign over the higher bits.
    return static_cast<char32_t>(std::uint8_t(out[0]) | std::uint8_t(out[1]) << 8 |
                                 std::uint8_t(out[2]) << 16 | std::uint8_t(out[3]) << 24);
}

// value × numerator / denominator in 64 bits.
std::int64_t Scaled(std::int64_t value, int numerator, int denominator) {
    // Multiplying first keeps the fraction: 12.0 (786432) under 3/2 gives 1179648, which is 18.0.
    // The denominator must not be 0.
    return value * numerator / denominator;
}

// FontToScript of a family, remembered for the family last asked about (looking it up
// scans the installed families).
bool IsJapaneseFamily(SInt16 family) {
    thread_local SInt16 lastFamily = 0;
    thread_local bool lastSynthetic = false, known = false, lastJapanese = false;
    bool synthetic = syntheticFonts.load();
    // Without known, a thread's first question about family 0 would match the initial lastFamily
    // and skip the lookup.
    if (!known || family != lastFamily || synthetic != lastSynthetic) {
        lastJapanese = FontToScript(family) == smJapanese;
        lastFamily = family;
        lastSynthetic = synthetic;
        known = true;
    }
    return lastJapanese;
}

// Halves go up: 1.5 becomes 2 and -1.5 becomes -1.
int RoundFixed(std::int64_t value) {
    return static_cast<int>((value + 0x8000) >> 16);
}

} // namespace

bool IsSyntheticFamily(SInt16 family) {
    return syntheticFonts.load() && (family == kFontSyntheticRoman || family == kFontSyntheticGothic);
}

// Needs at least one position, which LayOutScriptText provides even for empty text. An offset
// below 0 reads the start, one past the end the full width.
int ScriptTextLayout::Pixel(std::int32_t offset) const {
    offset = std::clamp<std::int32_t>(offset, 0, static_cast<std::int32_t>(positions.size()) - 1);
    return std::clamp(RoundFixed(positions[static_cast<std::size_t>(offset)]), -32768, 32767);
}

// Splits the bytes into characters, gives each its natural advance, then runs once over them
// adding extras and slop. Sums stay in 16.16 and only Pixel rounds, so rounding errors do not pile
// up along the line.
ScriptTextLayout LayOutScriptText(const GrafPort& port, const std::uint8_t* bytes, std::int32_t length,
                                  Fixed slop, Point numer, Point denom, bool withMetrics) {
    ScriptTextLayout layout;
    length = bytes == nullptr ? 0 : std::max<std::int32_t>(length, 0);
    layout.positions.assign(static_cast<std::size_t>(length) + 1, 0);
    layout.measures = numer.h > 0 && numer.v > 0 && denom.h > 0 && denom.v > 0;
    // Leaves before any division by the ratio. The positions are all 0 by now, so Pixel answers 0
    // for every offset.
    if (!layout.measures) return layout;

    int size = port.textSize <= 0 ? kDefaultTextSize : port.textSize;
    std::int64_t sizeH = Scaled(std::int64_t(size) << 16, numer.h, denom.h);
    std::int64_t sizeV = Scaled(std::int64_t(size) << 16, numer.v, denom.v);
    // The style follows the vertical scale alone; the horizontal one reaches only the advances,
    // the extras and the synthetic widMax.
    int pixelSize = std::max(1, RoundFixed(sizeV));
    layout.style = TextStyle{port.textFont, static_cast<SInt16>(std::min(pixelSize, 32767)), port.textFace};
    layout.synthetic = IsSyntheticFamily(port.textFont);
    bool japanese = IsJapaneseFamily(port.textFont);

    layout.characters.reserve(static_cast<std::size_t>(length));
    for (std::int32_t offset = 0; offset < length;) {
        ScriptCharacter character;
        character.start = offset;
        std::uint8_t byte = bytes[offset];
        // A lead byte that ends the text has no partner and counts as a single byte.
        character.length = japanese && IsShiftJisLeadByte(byte) && offset + 1 < length ? 2 : 1;
        character.code =
            japanese ? ShiftJisCharacter(bytes + offset, character.length) : MacRomanCharacter(byte);
        character.space = character.length == 1 && byte == 0x20;
        layout.characters.push_back(character);
        offset += character.length;
    }
    // Japanese text shares the slop among all characters, other text among its spaces: "a b c" has
    // 2 portions.
    layout.portions =
        japanese ? static_cast<std::int32_t>(layout.characters.size())
                 : static_cast<std::int32_t>(std::count_if(layout.characters.begin(), layout.characters.end(),
                                                           [](const ScriptCharacter& c) { return c.space; }));

    if (layout.synthetic) {
        // At 12 pixels an 'i' advances 12 * 2 / 8 = 3 and an 'a' 6; the line gets ascent 9,
        // descent 3 and leading 2 (1.5 rounded).
        for (ScriptCharacter& character : layout.characters)
            character.naturalAdvance = static_cast<std::int32_t>(sizeH * SyntheticUnits(character) / 8);
        layout.ascent = RoundFixed(sizeV * 3 / 4);
        layout.descent = RoundFixed(sizeV / 4);
        layout.leading = RoundFixed(sizeV / 8);
        layout.widMax = RoundFixed(sizeH);
    } else {
        std::u32string codes;
        codes.reserve(layout.characters.size());
        for (const ScriptCharacter& character : layout.characters)
            codes.push_back(character.code);
        std::vector<std::int32_t> advances;
        advances.reserve(codes.size());
        // Shifting by 10 turns 16.16 into 64ths of a pixel: 12.0 becomes 768.
        ScaledAdvances(layout.style, static_cast<long>(sizeH >> 10), static_cast<long>(sizeV >> 10), codes,
                       advances);
        for (std::size_t index = 0; index < advances.size(); ++index)
            layout.characters[index].naturalAdvance = advances[index];
        LineMetrics metrics = withMetrics ? MeasureLine(layout.style) : LineMetrics{};
        layout.ascent = metrics.ascent;
        layout.descent = metrics.descent;
        layout.leading = metrics.leading;
        layout.widMax = metrics.widMax;
        layout.underlineOffset = metrics.underlineOffset;
        layout.underlineThickness = metrics.underlineThickness;
    }

    std::int64_t charExtra = Scaled(port.chExtra, numer.h, denom.h);
    std::int64_t spaceExtra = Scaled(port.spExtra, numer.h, denom.h);
    std::int64_t position = 0;
    std::int32_t portion = 0;
    for (const ScriptCharacter& character : layout.characters) {
        // Stored before the advance is added, so an entry is the character's left edge.
        for (int byte = 0; byte < character.length; ++byte)
            layout.positions[static_cast<std::size_t>(character.start + byte)] = position;
        position += character.naturalAdvance + charExtra + (character.space ? spaceExtra : 0);
        if (japanese || character.space) {
            // Each part gets its share of what is left, so the parts add up to the slop.
            ++portion;
            // A slop of 10 in 3 portions is given out as 3, 3 and 4. The divisor is at least 1
            // here, because the test above matches the one that counted the portions.
            position += std::int64_t(slop) * portion / layout.portions -
                        std::int64_t(slop) * (portion - 1) / layout.portions;
        }
    }
    // With nothing to share it in, the slop goes after the last character, so the total width
    // still includes it.
    if (layout.portions == 0) position += slop;
    constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max());
    layout.positions.back() = std::clamp(position, -kLimit, kLimit);
    return layout;
}

// The box stands on the baseline and is one pixel narrower than the advance, which keeps
// neighbours apart: an advance of 6 gives 5 pixels of ink.
bool SyntheticImage(const ScriptTextLayout& layout, const ScriptCharacter& character, GlyphBitmap& image) {
    if (character.space || character.naturalAdvance <= 0) return false;
    image.left = 0;
    image.top = layout.ascent;
    image.width = std::max(1, RoundFixed(character.naturalAdvance) - 1);
    image.height = std::max(0, layout.ascent);
    image.solid = true; // a box of ink: no rows are made, whatever the size
    // Callers reuse one image for many characters, and PutCoverage asserts that a solid image has
    // no coverage.
    image.coverage.clear();
    return true;
}

// The minimum is inclusive: with 12 set, size 12 is antialiased and size 11 is not.
bool AntialiasedAt(int pixelSize) {
    return antialiasOn.load() && pixelSize >= antialiasMinimum.load();
}

} // namespace toolbox::text

using namespace toolbox::text;

// The minimum is reported even while antialiasing is off.
Boolean IsAntiAliasedTextEnabled(SInt16* minFontSize) {
    if (minFontSize != nullptr) *minFontSize = static_cast<SInt16>(antialiasMinimum.load());
    return antialiasOn.load();
}

OSStatus SetAntiAliasedTextEnabled(Boolean enable, SInt16 minFontSize) {
    antialiasOn.store(enable);
    antialiasMinimum.store(minFontSize);
    return noErr;
}

void UseSyntheticFonts(Boolean on) {
    syntheticFonts.store(on);
}

Boolean SyntheticFontsInUse() {
    return syntheticFonts.load();
}
