// Layout of a generated 1 MB field in DejaVu Sans 12 at width 400 (the core FORMATTEXT
// runs), against a loop summing FT_Get_Advance of the same bytes with the same face and
// size: the layout should stay within about 3 times the peer.
#include <toolbox/gworld.h>
#include <toolbox/text.h>

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstdlib>
#include <string>
#include <vector>

#include "layout/line_layout.h"
#include "layout/measuring_context.h"

namespace {

// A lower bound, not an exact size: whole words are appended until it is reached, so the text can
// overshoot by up to 9 bytes before the closing zero.
constexpr std::size_t kTextSize = 1 << 20;

// Words of 1 to 9 letters, spaces between, a CR every 80 words or so.
std::vector<uint8_t> GeneratedText() {
    std::vector<uint8_t> text;
    // The fixed seed makes the same text on every run, so times can be compared between runs.
    unsigned seed = 12345;
    int words = 0;
    while (text.size() < kTextSize) {
        seed = seed * 1103515245 + 12345;
        // The shift leaves 16 bits, so the int is never negative and the length stays within 1 to
        // 9.
        int length = 1 + int(seed >> 16) % 9;
        for (int index = 0; index < length; ++index)
            text.push_back(static_cast<uint8_t>('a' + (seed >> (index + 3)) % 26));
        text.push_back(++words % 80 == 0 ? '\r' : ' ');
    }
    // This zero counts in text.size(), and so in the block data and in both benchmarks' byte
    // totals.
    text.push_back(0);
    return text;
}

// Appends the low bytes of value, high byte first: 12 in 2 bytes gives 00 0C, and -1 in 4 bytes
// gives FF FF FF FF.
void Put(std::vector<uint8_t>& out, int64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

struct Field {
    std::vector<uint8_t> text = GeneratedText(), paragraphs, styles, blocks;
    Field() {
        paragraphs.assign(48, 0);
        paragraphs[0] = 0x10;
        paragraphs[12] = 0x10;
        paragraphs[15] = 36;
        Put(styles, 0, 2); // no registry entry: the application font, DejaVu Sans
        Put(styles, 0, 4);
        Put(styles, 12, 2);
        Put(styles, 0, 8);
        for (int64_t value : {0, 0, 0, 1, 0, 0, 0, 0})
            Put(blocks, value, 4);
        // The eight values above fill bytes 0 to 31, so the text size lands at byte 32 and the -1
        // at byte 44.
        for (int64_t value : {int64_t(text.size()), int64_t(0), int64_t(0), int64_t(-1)})
            Put(blocks, value, 4);
    }
};

// Built on the first call and then shared, so both benchmarks read identical bytes and generation
// stays outside their timed loops.
const Field& TheField() {
    static const Field field;
    return field;
}

void LayOutField(benchmark::State& state) {
    const Field& field = TheField();
    Rect bounds{0, 0, 16, 16};
    GWorldPtr world = nullptr;
    QTNewGWorld(&world, 0, &bounds, nullptr, nullptr, 0);
    SetGWorld(world, nullptr);
    scribl::MeasuringContext& context = scribl::textContext;
    context.widthPercent = context.heightPercent = 100;
    // Equal numerator and denominator mean a scale of one to one.
    context.numer = context.denom = Point{100, 100};
    // A failed layout ends the process, so no time is reported for it.
    scribl::lines::Failure fail = [] { std::abort(); };
    for (auto _ : state) {
        scribl::LayoutResult result = scribl::layOutField(
            fail, scribl::FieldBuffers{field.text, field.paragraphs, field.styles, field.blocks}, 400, 0);
        benchmark::DoNotOptimize(result.height);
    }
    // The world stops being the current port before it is disposed of.
    SetGWorld(nullptr, nullptr);
    DisposeGWorld(world);
    state.SetBytesProcessed(state.iterations() * std::int64_t(field.text.size()));
}
BENCHMARK(LayOutField)->Unit(benchmark::kMillisecond);

// The peer: FT_Get_Advance of every byte with DejaVu Sans at 12 pixels.
void SumFreeTypeAdvances(benchmark::State& state) {
    const Field& field = TheField();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status;
    FcPattern* match = FcFontMatch(nullptr, pattern, &status);
    FcChar8* file = nullptr;
    // The string belongs to match, which therefore has to outlive FT_New_Face.
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Face face = nullptr;
    FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
    // Sizes are in 64ths of a point; at 72 dpi, 12 points are 12 pixels.
    FT_Set_Char_Size(face, 12 * 64, 12 * 64, 72, 72);
    for (auto _ : state) {
        FT_Fixed total = 0;
        for (uint8_t byte : field.text) {
            FT_Fixed advance = 0;
            // The character lookup is part of the timed work. Unhinted advances come back in 16.16
            // pixels.
            FT_Get_Advance(face, FT_Get_Char_Index(face, byte), FT_LOAD_NO_HINTING, &advance);
            total += advance;
        }
        benchmark::DoNotOptimize(total);
    }
    // The face goes first, because FT_Done_FreeType also destroys the faces its library still
    // holds.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    state.SetBytesProcessed(state.iterations() * std::int64_t(field.text.size()));
}
BENCHMARK(SumFreeTypeAdvances)->Unit(benchmark::kMillisecond);

} // namespace
