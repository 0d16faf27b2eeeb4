// FreeType and fontconfig behind the text calls: resolving a family and face bits
// to an open face (with synthetic bold or italic where no real one is installed),
// rendering glyphs into cached coverage images, and the line metrics.
#include "text/font_engine.h"

#include "text/font_catalog.h"

#include <toolbox/fonts.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

namespace toolbox::text {

namespace {

// Slant of synthetic italic: about 12 degrees, as a 16.16 shear factor.
constexpr FT_Fixed kItalicShear = 0x3666;
// Rendered glyphs kept before the cache starts over.
constexpr std::size_t kGlyphCacheLimit = 8192;
// Sizes outside this range are clamped: a size must render in reasonable memory.
constexpr int kSmallestSize = 1;
constexpr int kLargestSize = 1024;

// One open FreeType face and the pixel size it is currently set to.
struct OpenFace {
    FT_Face face = nullptr;
    int pixelSize = 0;                        // set by SetSize, 0 when the size is another
    long charWidth26 = -1, charHeight26 = -1; // set by SetCharSize, -1 when the size is another
    std::uint32_t id = 0;                     // small number naming the face in glyph cache keys
    ~OpenFace() {
        if (face != nullptr) FT_Done_Face(face);
    }
};

// A face chosen for a family and face bits, with what it must fake.
struct ResolvedFace {
    OpenFace* open = nullptr; // null when no font could be found
    bool syntheticBold = false;
    bool syntheticItalic = false;
};

// Key of a cached glyph.
struct GlyphKey {
    std::uint32_t faceId;
    int pixelSize;
    bool bold;
    bool italic;
    FT_UInt glyph;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& key) const {
        std::size_t value = key.faceId;
        value = value * 1000003u ^ std::size_t(key.pixelSize);
        value = value * 1000003u ^ std::size_t(key.glyph);
        return value * 4 + (key.bold ? 2 : 0) + (key.italic ? 1 : 0);
    }
};

// A rendered glyph and how far it moves the pen.
struct CachedGlyph {
    GlyphBitmap bitmap;
    int advance = 0;
};

// Process-wide font state; every member is used under lock only.
class FontEngine {
  public:
    static FontEngine& Instance() {
        static FontEngine engine;
        return engine;
    }

    std::mutex lock;

    // The face for an installed family name and the wanted face bits.
    ResolvedFace Resolve(std::string_view family, bool wantBold, bool wantItalic) {
        auto key = std::make_tuple(std::string(family), wantBold, wantItalic);
        if (auto found = resolved.find(key); found != resolved.end()) return found->second;
        ResolvedFace result = Match(family, wantBold, wantItalic);
        resolved.emplace(std::move(key), result);
        return result;
    }

    // Sets the face to a pixel size when it is not already set to it.
    static bool SetSize(OpenFace& open, int pixelSize) {
        if (open.pixelSize == pixelSize) return true;
        if (FT_Set_Pixel_Sizes(open.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        open.pixelSize = pixelSize;
        open.charWidth26 = open.charHeight26 = -1;
        return true;
    }

    // Sets the face to a 26.6 size when it is not already set to it.
    static bool SetCharSize(OpenFace& open, long width26, long height26) {
        if (open.charWidth26 == width26 && open.charHeight26 == height26) return true;
        open.pixelSize = 0;
        if (FT_Set_Char_Size(open.face, width26, height26, 72, 72) != 0) {
            open.charWidth26 = open.charHeight26 = -1;
            return false;
        }
        open.charWidth26 = width26;
        open.charHeight26 = height26;
        return true;
    }

    // The cached or newly rendered glyph; null when FreeType cannot load it.
    const CachedGlyph* Glyph(const ResolvedFace& resolvedFace, int pixelSize, FT_UInt glyph) {
        GlyphKey key{resolvedFace.open->id, pixelSize, resolvedFace.syntheticBold,
                     resolvedFace.syntheticItalic, glyph};
        if (auto found = glyphs.find(key); found != glyphs.end()) return &found->second;
        if (!SetSize(*resolvedFace.open, pixelSize)) return nullptr;
        CachedGlyph rendered;
        if (!Render(resolvedFace, pixelSize, glyph, rendered)) return nullptr;
        if (glyphs.size() >= kGlyphCacheLimit) glyphs.clear();
        return &glyphs.emplace(key, std::move(rendered)).first->second;
    }

    // Advances of the characters below 256 at one primary face, 26.6 size and synthetic
    // bold: measuring text asks for the same few characters again and again.
    struct AdvanceRow {
        const OpenFace* face = nullptr;
        long width26 = -1, height26 = -1;
        bool bold = false;
        std::array<std::int32_t, 256> advances{};
        std::bitset<256> known;
    } advanceRow;

    // The primary face last resolved, by family number and face bits.
    struct LastPrimary {
        SInt16 family = -1;
        UInt8 face = 0;
        ResolvedFace resolved;
    } lastPrimary;

  private:
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<OpenFace>> faces;
    std::map<std::tuple<std::string, bool, bool>, ResolvedFace> resolved;
    std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs;

    FontEngine() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
        FcInit();
    }
    ~FontEngine() {
        glyphs.clear();
        faces.clear();
        if (library != nullptr) FT_Done_FreeType(library);
        FcFini();
    }

    // Asks fontconfig for the best installed face of family with the wanted weight and slant.
    ResolvedFace Match(std::string_view family, bool wantBold, bool wantItalic) {
        ResolvedFace result;
        if (library == nullptr) return result;
        FcPattern* pattern = FcPatternCreate();
        if (pattern == nullptr) return result;
        std::string name(family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, wantBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, wantItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult status = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &status);
        FcPatternDestroy(pattern);
        if (match == nullptr) return result;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            result.open = Open(reinterpret_cast<const char*>(file), index);
        }
        // The face's own style decides what to fake: fontconfig marks a regular face
        // picked for a bold request as bold too, so its answer cannot tell.
        if (result.open != nullptr) {
            FT_Long style = result.open->face->style_flags;
            result.syntheticBold = wantBold && (style & FT_STYLE_FLAG_BOLD) == 0;
            result.syntheticItalic = wantItalic && (style & FT_STYLE_FLAG_ITALIC) == 0;
        }
        FcPatternDestroy(match);
        return result;
    }

    // The open face of a font file, opening it once.
    OpenFace* Open(const std::string& file, int index) {
        auto key = std::make_pair(file, index);
        if (auto found = faces.find(key); found != faces.end()) return found->second.get();
        auto open = std::make_unique<OpenFace>();
        if (FT_New_Face(library, file.c_str(), index, &open->face) != 0) {
            open->face = nullptr;
            return nullptr;
        }
        open->id = static_cast<std::uint32_t>(faces.size() + 1);
        return faces.emplace(key, std::move(open)).first->second.get();
    }

    // Renders one glyph with the synthetic styles the face needs.
    static bool Render(const ResolvedFace& resolvedFace, int pixelSize, FT_UInt glyph, CachedGlyph& result) {
        FT_Face face = resolvedFace.open->face;
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
        FT_GlyphSlot slot = face->glyph;
        int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (resolvedFace.syntheticItalic) {
                FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (resolvedFace.syntheticBold) {
                int extra = std::max(1, pixelSize / 24);
                FT_Outline_EmboldenXY(&slot->outline, extra * 64, 0);
                advance += extra;
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        result.advance = advance;
        result.bitmap.left = slot->bitmap_left;
        result.bitmap.top = slot->bitmap_top;
        result.bitmap.width = static_cast<int>(bitmap.width);
        result.bitmap.height = static_cast<int>(bitmap.rows);
        result.bitmap.coverage.assign(std::size_t(bitmap.width) * bitmap.rows, 0);
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return true;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* source = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
            std::copy_n(source, bitmap.width,
                        result.bitmap.coverage.begin() + std::ptrdiff_t(row) * bitmap.width);
        }
        return true;
    }
};

// The pixel size a style draws at.
int PixelSize(const TextStyle& style) {
    int size = style.size <= 0 ? kDefaultTextSize : style.size;
    return std::clamp(size, kSmallestSize, kLargestSize);
}

// The primary face of a style.
ResolvedFace PrimaryFace(FontEngine& engine, const TextStyle& style) {
    UInt8 bits = style.face & 3;
    FontEngine::LastPrimary& last = engine.lastPrimary;
    if (last.family != style.family || last.face != bits) {
        last.resolved =
            engine.Resolve(FamilyForNumber(style.family).installedFamily, (bits & 1) != 0, (bits & 2) != 0);
        last.family = style.family;
        last.face = bits;
    }
    return last.resolved;
}

// The face that draws character: the primary one, else the first fallback family that has
// it; glyph gets its index (0 when none has it).
ResolvedFace ChooseFace(FontEngine& engine, const ResolvedFace& primary, char32_t character, bool wantBold,
                        bool wantItalic, FT_UInt& glyph) {
    ResolvedFace chosen = primary;
    glyph = primary.open != nullptr ? FT_Get_Char_Index(primary.open->face, character) : 0;
    for (std::string_view fallback : kFallbackFamilies) {
        if (glyph != 0) break;
        ResolvedFace candidate = engine.Resolve(fallback, wantBold, wantItalic);
        if (candidate.open == nullptr) continue;
        if (FT_UInt found = FT_Get_Char_Index(candidate.open->face, character); found != 0) {
            chosen = candidate;
            glyph = found;
        }
    }
    return chosen;
}

// True for characters that take no room and leave no ink.
bool IsControl(char32_t character) {
    return character < 0x20 || character == 0x7F;
}

} // namespace

// Lays the characters out glyph by glyph, each falling back to the next family that has it.
int LayOutText(const TextStyle& style, std::u32string_view characters, const GlyphVisitor* visit) {
    FontEngine& engine = FontEngine::Instance();
    std::lock_guard guard(engine.lock);
    int pixelSize = PixelSize(style);
    bool wantBold = (style.face & 1) != 0, wantItalic = (style.face & 2) != 0;
    ResolvedFace primary = PrimaryFace(engine, style);
    int width = 0;
    for (char32_t character : characters) {
        if (IsControl(character)) continue;
        FT_UInt glyph = 0;
        ResolvedFace chosen = ChooseFace(engine, primary, character, wantBold, wantItalic, glyph);
        if (chosen.open == nullptr) continue;
        const CachedGlyph* rendered = engine.Glyph(chosen, pixelSize, glyph);
        if (rendered == nullptr) continue;
        if (visit != nullptr && !rendered->bitmap.coverage.empty()) (*visit)(width, rendered->bitmap);
        width += rendered->advance;
    }
    return width;
}

void ScaledAdvances(const TextStyle& style, long width26, long height26, std::u32string_view characters,
                    std::vector<std::int32_t>& advances) {
    FontEngine& engine = FontEngine::Instance();
    std::lock_guard guard(engine.lock);
    bool wantBold = (style.face & 1) != 0, wantItalic = (style.face & 2) != 0;
    ResolvedFace primary = PrimaryFace(engine, style);
    int pixelSize = std::clamp(static_cast<int>((height26 + 32) >> 6), kSmallestSize, kLargestSize);
    std::int32_t boldExtra = primary.syntheticBold ? std::max(1, pixelSize / 24) << 16 : 0;
    FontEngine::AdvanceRow& row = engine.advanceRow;
    if (row.face != primary.open || row.width26 != width26 || row.height26 != height26 ||
        row.bold != primary.syntheticBold) {
        row.face = primary.open;
        row.width26 = width26;
        row.height26 = height26;
        row.bold = primary.syntheticBold;
        row.known.reset();
    }
    for (char32_t character : characters) {
        if (character < 256 && row.known[character]) {
            advances.push_back(row.advances[character]);
            continue;
        }
        FT_UInt glyph = 0;
        ResolvedFace chosen = IsControl(character)
                                  ? ResolvedFace{}
                                  : ChooseFace(engine, primary, character, wantBold, wantItalic, glyph);
        FT_Fixed advance = 0;
        if (chosen.open != nullptr && FontEngine::SetCharSize(*chosen.open, width26, height26)) {
            if (FT_Get_Advance(chosen.open->face, glyph, FT_LOAD_NO_HINTING, &advance) != 0) advance = 0;
            advance += boldExtra;
        }
        if (character < 256) {
            row.advances[character] = static_cast<std::int32_t>(advance);
            row.known.set(character);
        }
        advances.push_back(static_cast<std::int32_t>(advance));
    }
}

bool CharacterImage(const TextStyle& style, char32_t character, bool twoLevel, GlyphBitmap& image) {
    if (IsControl(character)) return false;
    FontEngine& engine = FontEngine::Instance();
    std::lock_guard guard(engine.lock);
    FT_UInt glyph = 0;
    ResolvedFace chosen = ChooseFace(engine, PrimaryFace(engine, style), character, (style.face & 1) != 0,
                                     (style.face & 2) != 0, glyph);
    if (chosen.open == nullptr) return false;
    const CachedGlyph* rendered = engine.Glyph(chosen, PixelSize(style), glyph);
    if (rendered == nullptr) return false;
    image = rendered->bitmap;
    if (twoLevel)
        for (std::uint8_t& coverage : image.coverage)
            coverage = coverage >= 128 ? 255 : 0;
    return true;
}

// Line measurements from the primary face's scaled metrics.
LineMetrics MeasureLine(const TextStyle& style) {
    FontEngine& engine = FontEngine::Instance();
    std::lock_guard guard(engine.lock);
    LineMetrics metrics;
    int pixelSize = PixelSize(style);
    ResolvedFace primary = PrimaryFace(engine, style);
    if (primary.open == nullptr || !FontEngine::SetSize(*primary.open, pixelSize)) return metrics;
    FT_Face face = primary.open->face;
    const FT_Size_Metrics& scaled = face->size->metrics;
    metrics.ascent = static_cast<int>((scaled.ascender + 63) >> 6);
    metrics.descent = static_cast<int>((-scaled.descender + 63) >> 6);
    metrics.widMax = static_cast<int>((scaled.max_advance + 63) >> 6);
    if (primary.syntheticBold) metrics.widMax += std::max(1, pixelSize / 24);
    int height = static_cast<int>((scaled.height + 63) >> 6);
    metrics.leading = std::max(0, height - metrics.ascent - metrics.descent);
    if (FT_IS_SCALABLE(face)) {
        FT_Pos position = FT_MulFix(face->underline_position, scaled.y_scale);
        FT_Pos thickness = FT_MulFix(face->underline_thickness, scaled.y_scale);
        metrics.underlineOffset = std::max(1, static_cast<int>((-position + 32) >> 6));
        metrics.underlineThickness = std::max(1, static_cast<int>((thickness + 32) >> 6));
    }
    return metrics;
}

} // namespace toolbox::text
