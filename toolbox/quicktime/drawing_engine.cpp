// The drawing engine: where the destination is written (pixman regions), which source pixel
// each destination pixel takes (the inverse matrix at pixel centres), and how the two mix
// (the graphics modes, each formula as image_compression.h states it).
#include "quicktime/drawing_engine.h"

#include "quicktime/alpha_runs.h"

#include "quickdraw/recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace toolbox::quickdraw;

namespace toolbox::quicktime {

namespace {

// ---- Graphics modes ----

// What a mode needs besides the two pixels.
struct ModeParameters {
    SInt16 mode = srcCopy;
    std::uint32_t weight[3] = {0, 0, 0}; // red, green, blue operation colour, 0..65535
    std::uint32_t colour[3] = {0, 0, 0}; // red, green, blue operation colour, 0..255
    std::uint32_t key = 0;               // 0x00RRGGBB of mode 36's colour
    bool keepAlpha = false;              // the destination keeps alpha (k32ARGBPixelFormat)
};

// Or-ed into a result when the destination does not keep alpha, so such pixels leave here with an
// alpha of 255.
constexpr std::uint32_t kOpaque = 0xFF000000u;
// The order matches the weight and colour arrays of ModeParameters, so one channel index serves
// both the shift and the operation colour.
constexpr int kShifts[3] = {16, 8, 0}; // red, green, blue

std::uint32_t ChannelOf(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// x / 255 rounded to nearest, for x of either sign.
std::int32_t RoundedDiv255(std::int32_t x) {
    // Integer division truncates toward zero, so a negative x is negated first to round by the
    // same rule as a positive one: -200 gives -(327 / 255) = -1, where (-200 + 127) / 255 would
    // give 0.
    return x >= 0 ? (x + 127) / 255 : -((-x + 127) / 255);
}

// The clamp works on the signed value before the cast; a negative sum cast first would become a
// huge unsigned number and end up as 255 instead of 0.
std::uint32_t Clamp255(std::int32_t value) {
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255));
}

// The alpha the alpha modes write: α + β·(255 − α) / 255 on a destination that keeps alpha.
std::uint32_t OverAlpha(std::uint32_t alpha, std::uint32_t destination, bool keepAlpha) {
    if (!keepAlpha) return 0xFF;
    // destination is a whole pixel, alpha already a bare 0..255 value. With both alphas 128 the
    // sum is 128 + (128 · 127 + 127) / 255 = 128 + 64 = 192; it cannot pass 255, so the caller may
    // shift it by 24.
    return alpha + static_cast<std::uint32_t>(
                       RoundedDiv255(static_cast<std::int32_t>((destination >> 24) * (255 - alpha))));
}

// The alpha the copying modes write.
std::uint32_t CopiedAlpha(std::uint32_t source, bool keepAlpha) {
    return keepAlpha ? source >> 24 : 0xFF;
}

// One channel of a premultiplied alpha mode (257, 258 and 261; the straight ones run in
// alpha_runs.cpp).
std::uint32_t AlphaChannel(const ModeParameters& m, int channel, std::uint32_t s, std::uint32_t d,
                           std::uint32_t alpha) {
    const auto inverse = static_cast<std::int32_t>(255 - alpha);
    switch (m.mode) {
    case graphicsModePreWhiteAlpha:
        // s already holds (255 − α) parts of white, so white is taken out of d before the rest of
        // d is added. With α = 128 and s = 127 (black over white), d = 255 gives 127 + 0 = 127 and
        // d = 0 gives 127 − 127 = 0.
        return Clamp255(static_cast<std::int32_t>(s) +
                        RoundedDiv255(inverse * (static_cast<std::int32_t>(d) - 255)));
    // The colour mixed into s is black, which adds nothing, so there is no term to take out. The
    // clamp matters when s is brighter than its alpha allows: s = 255, α = 0, d = 255 sums to 510
    // and is held at 255.
    case graphicsModePreBlackAlpha:
        return Clamp255(static_cast<std::int32_t>(s) + RoundedDiv255(inverse * static_cast<std::int32_t>(d)));
    default: // graphicsModePreMulColorAlpha
        // The same sum as for white, with the operation colour's 8-bit channel in place of 255.
        return Clamp255(static_cast<std::int32_t>(s) +
                        RoundedDiv255(inverse * (static_cast<std::int32_t>(d) -
                                                 static_cast<std::int32_t>(m.colour[channel]))));
    }
}

// Composition (259): over, with the destination's alpha.
std::uint32_t Compose(std::uint32_t s, std::uint32_t d, bool keepAlpha) {
    const std::uint32_t alpha = s >> 24, beta = keepAlpha ? d >> 24 : 0xFF;
    // The combined coverage scaled by 255, at most 65025. The weighted channel sums below are at
    // most 255 times this, which fits 32 bits.
    const std::uint32_t area = alpha * 255 + beta * (255 - alpha);
    // Reached when both pixels are fully transparent: there is no colour to weigh, and the channel
    // division below would divide by zero.
    if (area == 0) return keepAlpha ? 0 : kOpaque;
    std::uint32_t result = keepAlpha ? ((area + 127) / 255) << 24 : kOpaque;
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = kShifts[channel];
        // The average of both colours weighted by coverage, with half the divisor added to round.
        // For alphas of 128 each, area is 32640 + 16256 = 48896; channels 200 and 100 then give
        // 8178048 / 48896 = 167, and the result's alpha is 192.
        const std::uint32_t c =
            (ChannelOf(s, shift) * alpha * 255 + ChannelOf(d, shift) * beta * (255 - alpha) + area / 2) /
            area;
        result |= c << shift;
    }
    return result;
}

// Writes one run of count source pixels onto the destination with the mode.
void BlendRun(std::uint32_t* destination, const std::uint32_t* source, std::size_t count,
              const ModeParameters& m) {
    switch (m.mode) {
    case srcCopy:
    case ditherCopy:
        // With alpha kept, the words go over unchanged. memcpy needs separate buffers, which
        // DrawPixels ensures by copying the source when the two memory ranges meet.
        if (m.keepAlpha) {
            std::memcpy(destination, source, count * 4);
        } else {
            for (std::size_t index = 0; index < count; ++index)
                destination[index] = source[index] | kOpaque;
        }
        return;
    case blend:
        for (std::size_t index = 0; index < count; ++index) {
            const std::uint32_t s = source[index], d = destination[index];
            std::uint32_t result = CopiedAlpha(s, m.keepAlpha) << 24;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = kShifts[channel];
                const std::uint32_t w = m.weight[channel];
                // The weights w and 65535 − w add up to 65535, so the result stays within 0..255
                // and needs no clamp. For s = 200, d = 100 and w = 32768 it is (9830300 + 32767) /
                // 65535 = 150.
                result |= ((ChannelOf(s, shift) * w + ChannelOf(d, shift) * (65535 - w) + 32767) / 65535)
                          << shift;
            }
            destination[index] = result;
        }
        return;
    case transparent:
        for (std::size_t index = 0; index < count; ++index) {
            const std::uint32_t s = source[index];
            // The comparison leaves out the source's alpha, and a pixel that matches the key
            // leaves the destination word untouched, its alpha included.
            if ((s & 0x00FFFFFFu) != m.key)
                destination[index] = (s & 0x00FFFFFFu) | CopiedAlpha(s, m.keepAlpha) << 24;
        }
        return;
    case graphicsModeStraightAlpha:
        StraightAlphaRun(destination, source, count, m.keepAlpha);
        return;
    case graphicsModeStraightAlphaBlend:
        StraightAlphaBlendRun(destination, source, count, m.weight, m.keepAlpha);
        return;
    case graphicsModeComposition:
        for (std::size_t index = 0; index < count; ++index)
            destination[index] = Compose(source[index], destination[index], m.keepAlpha);
        return;
    // DrawPixels admits only modes that pass DrawableMode, so what arrives here is 257, 258 or
    // 261, the three that AlphaChannel tells apart.
    default:
        for (std::size_t index = 0; index < count; ++index) {
            const std::uint32_t s = source[index], d = destination[index], alpha = s >> 24;
            std::uint32_t result = OverAlpha(alpha, d, m.keepAlpha) << 24;
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = kShifts[channel];
                result |= AlphaChannel(m, channel, ChannelOf(s, shift), ChannelOf(d, shift), alpha) << shift;
            }
            destination[index] = result;
        }
        return;
    }
}

// ---- Geometry ----

// An affine map as doubles: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Affine {
    double a, b, c, d, tx, ty;
};

bool AffineOf(const MatrixRecord& matrix, Affine& affine) {
    // Affine means that the third column is 0, 0, 1, the 1 being fract1 in this column's format.
    // Any other value would call for a division per point, which Affine cannot express; the caller
    // answers paramErr.
    if (matrix.matrix[0][2] != 0 || matrix.matrix[1][2] != 0 || matrix.matrix[2][2] != fract1) return false;
    affine = {Fix2X(matrix.matrix[0][0]), Fix2X(matrix.matrix[0][1]), Fix2X(matrix.matrix[1][0]),
              Fix2X(matrix.matrix[1][1]), Fix2X(matrix.matrix[2][0]), Fix2X(matrix.matrix[2][1])};
    return true;
}

bool Invert(const Affine& f, Affine& inverse) {
    const double determinant = f.a * f.d - f.b * f.c;
    // A determinant this small counts as singular and inverse stays unset. This includes some tiny
    // scales: 1/65536 on both axes gives about 2.3e-10.
    if (std::abs(determinant) < 1e-9) return false;
    inverse.a = f.d / determinant;
    inverse.b = -f.b / determinant;
    inverse.c = -f.c / determinant;
    inverse.d = f.a / determinant;
    // The translation is carried back through the inverted linear part, so a, b, c and d must be
    // set first. A scale of 2 with tx = 10 inverts to a = 0.5, tx = -5, and 14 maps back to 2.
    inverse.tx = -(f.tx * inverse.a + f.ty * inverse.c);
    inverse.ty = -(f.tx * inverse.b + f.ty * inverse.d);
    return true;
}

// The box of destination pixels the source rectangle may reach, in the 16-bit plane.
pixman_box32_t ReachedBox(const Affine& f, const Rect& source) {
    const double xs[2] = {double(source.left), double(source.right)};
    const double ys[2] = {double(source.top), double(source.bottom)};
    double left = 1e18, top = 1e18, right = -1e18, bottom = -1e18;
    for (double x : xs)
        for (double y : ys) {
            // An affine map takes a rectangle to a parallelogram, so its extremes lie at the four
            // corners. Taking minimum and maximum over them also covers mirrored and turned
            // images, where left and right change places.
            const double h = f.a * x + f.c * y + f.tx, v = f.b * x + f.d * y + f.ty;
            left = std::min(left, h);
            right = std::max(right, h);
            top = std::min(top, v);
            bottom = std::max(bottom, v);
        }
    // The clamp comes before the cast because converting a double beyond the integer's range is
    // undefined.
    auto clamp = [](double value) { return static_cast<std::int32_t>(std::clamp(value, -32768.0, 32767.0)); };
    // Rounding outwards keeps pixels that are only partly covered: 1.5 to 3.5 becomes 1 to 4.
    // Pixels whose centres miss the source are dropped later, in DrawArea.
    return {clamp(std::floor(left)), clamp(std::floor(top)), clamp(std::ceil(right)),
            clamp(std::ceil(bottom))};
}

// The destination area the draw may write: reached box ∩ bounds ∩ mask ∩ clip ∩ port.
void WritableArea(const PixMap& destination, const DrawRequest& request, const pixman_box32_t& reached,
                  pixman_region32_t* area) {
    pixman_region32_reset(area, const_cast<pixman_box32_t*>(&reached));
    const pixman_box32_t bounds = BoxFromRect(destination.bounds);
    // With inverted bounds the unsigned width and height below would wrap to huge values.
    if (bounds.x1 >= bounds.x2 || bounds.y1 >= bounds.y2) {
        pixman_region32_clear(area);
        return;
    }
    pixman_region32_intersect_rect(area, area, bounds.x1, bounds.y1, unsigned(bounds.x2 - bounds.x1),
                                   unsigned(bounds.y2 - bounds.y1));
    if (request.mask != nullptr) pixman_region32_intersect(area, area, &request.mask->region);
    if (request.clip != nullptr) pixman_region32_intersect(area, area, &request.clip->region);
    if (request.clipPort != nullptr) {
        Area drawable;
        DrawableArea(*request.clipPort, drawable.get());
        pixman_region32_intersect(area, area, drawable.get());
    }
}

std::uint32_t* PixelAt(const PixMap& map, int h, int v) {
    // baseAddr is the pixel at the top left of bounds, and rowBytes counts bytes, not pixels. With
    // bounds starting at (10, 5) and 400 bytes a row, the pixel h = 12, v = 6 lies at 400 + 8 =
    // 408.
    return reinterpret_cast<std::uint32_t*>(map.baseAddr + std::ptrdiff_t(v - map.bounds.top) * map.rowBytes +
                                            std::ptrdiff_t(h - map.bounds.left) * 4);
}

bool UsableDestination(const PixMap& map) {
    // The row must hold the full width of bounds, because PixelAt does no checking and
    // WritableArea limits writes to bounds alone.
    return map.pixelSize == 32 && map.baseAddr != nullptr && !EmptyRect(&map.bounds) &&
           map.rowBytes >= 4 * (map.bounds.right - map.bounds.left);
}

// Draws the boxes of area, sampling source through the inverse map g.
void DrawArea(const SourcePixels& source, const Rect& within, const PixMap& destination, const Affine& g,
              pixman_region32_t* area, const ModeParameters& parameters) {
    // With both cross terms zero, the source column depends only on x and the source row only on
    // y, so columns can be worked out once per box.
    const bool axisAligned = g.b == 0 && g.c == 0;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(area, &count);
    std::vector<std::uint32_t> run;
    std::vector<int> columns;
    std::vector<std::pair<std::size_t, std::size_t>> spans; // [start, end) of columns inside
    auto inside = [&](int u, int v) {
        return u >= within.left && u < within.right && v >= within.top && v < within.bottom;
    };
    auto sourceAt = [&](int u, int v) { return source.pixels + std::ptrdiff_t(v) * source.rowWords + u; };

    for (int index = 0; index < count; ++index) {
        const pixman_box32_t& box = boxes[index];
        const std::size_t width = static_cast<std::size_t>(box.x2 - box.x1);
        if (axisAligned) {
            columns.resize(width);
            // Adding 0.5 samples at the pixel's centre. When the image is doubled, g.a is 0.5, and
            // x = 0, 1, 2 give 0.25, 0.75, 1.25, that is columns 0, 0, 1.
            for (std::size_t x = 0; x < width; ++x)
                columns[x] = static_cast<int>(std::floor(g.a * (box.x1 + double(x) + 0.5) + g.tx));
            // The columns are the same for every row of the box: find their runs inside the
            // source once.
            spans.clear();
            for (std::size_t x = 0; x < width;) {
                while (x < width && (columns[x] < within.left || columns[x] >= within.right))
                    ++x;
                const std::size_t start = x;
                while (x < width && columns[x] >= within.left && columns[x] < within.right)
                    ++x;
                if (x > start) spans.emplace_back(start, x);
            }
            // Unscaled: the columns of one row are contiguous and read in place.
            const bool contiguous = g.a == 1.0;
            for (int y = box.y1; y < box.y2; ++y) {
                const int v = static_cast<int>(std::floor(g.d * (y + 0.5) + g.ty));
                // The box was rounded outwards, so its edge rows can map just outside the source;
                // they must be skipped before sourceAt forms an address.
                if (v < within.top || v >= within.bottom) continue;
                for (const auto& [start, end] : spans) {
                    std::uint32_t* target = PixelAt(destination, box.x1 + int(start), y);
                    if (contiguous) {
                        BlendRun(target, sourceAt(columns[start], v), end - start, parameters);
                        continue;
                    }
                    // Scaled or mirrored columns are not consecutive in memory, so they are
                    // gathered into run first; BlendRun expects consecutive source words.
                    run.resize(end - start);
                    for (std::size_t k = start; k < end; ++k)
                        run[k - start] = *sourceAt(columns[k], v);
                    BlendRun(target, run.data(), run.size(), parameters);
                }
            }
            continue;
        }
        // Turned or sheared: every pixel maps on its own.
        for (int y = box.y1; y < box.y2; ++y) {
            const double cy = y + 0.5;
            std::size_t x = 0;
            // Leaves the source position in u and v even when it is outside; the caller may read
            // the pixel only when the answer is true.
            auto sample = [&](std::size_t k, int& u, int& v) {
                const double cx = box.x1 + double(k) + 0.5;
                u = static_cast<int>(std::floor(g.a * cx + g.c * cy + g.tx));
                v = static_cast<int>(std::floor(g.b * cx + g.d * cy + g.ty));
                return inside(u, v);
            };
            // Each pass skips pixels that map outside the source, then collects the following ones
            // inside, so BlendRun gets one consecutive stretch of destination pixels.
            while (x < width) {
                int u = 0, v = 0;
                while (x < width && !sample(x, u, v))
                    ++x;
                const std::size_t start = x;
                run.clear();
                while (x < width && sample(x, u, v)) {
                    run.push_back(*sourceAt(u, v));
                    ++x;
                }
                // The run is empty when the skipping loop reached the end of the row; start then
                // equals width and there is nothing to write.
                if (!run.empty())
                    BlendRun(PixelAt(destination, box.x1 + int(start), y), run.data(), run.size(),
                             parameters);
            }
        }
    }
}

} // namespace

// The range test relies on the alpha modes being numbered consecutively. A mode added here also
// needs its own case in BlendRun, or it falls into the default branch.
bool DrawableMode(SInt16 mode) {
    return mode == srcCopy || mode == ditherCopy || mode == blend || mode == transparent ||
           (mode >= graphicsModeStraightAlpha && mode <= graphicsModePreMulColorAlpha);
}

// The forward matrix serves only to bound the area written; the pixels themselves are found
// through its inverse, so the destination gets no holes when the image is enlarged.
OSErr DrawPixels(const SourcePixels& source, const PixMap& destination, const DrawRequest& request) {
    Affine forward{}, inverse{};
    if (!UsableDestination(destination) || source.pixels == nullptr || !DrawableMode(request.mode) ||
        !AffineOf(request.matrix, forward))
        return paramErr;
    Rect within{};
    // Rect holds 16-bit coordinates, so larger sizes are cut to 32767 before the cast; columns and
    // rows beyond that are not drawn.
    const Rect whole{0, 0, static_cast<SInt16>(std::min<SInt32>(source.height, 32767)),
                     static_cast<SInt16>(std::min<SInt32>(source.width, 32767))};
    // These cases come after the paramErr tests, so a bad mode or map is still reported when the
    // source part is empty.
    if (!SectRect(&request.sourceRect, &whole, &within) || !Invert(forward, inverse)) return noErr;

    Area area;
    WritableArea(destination, request, ReachedBox(forward, within), area.get());
    if (!pixman_region32_not_empty(area.get())) return noErr;

    ModeParameters parameters;
    parameters.mode = request.mode;
    parameters.keepAlpha = destination.pixelFormat == k32ARGBPixelFormat;
    const UInt16 operation[3] = {request.operationColour.red, request.operationColour.green,
                                 request.operationColour.blue};
    for (int channel = 0; channel < 3; ++channel) {
        // One operation colour serves both uses: 0x8000 becomes the weight 32768 for the blending
        // modes and the channel value 128 for mode 261.
        parameters.weight[channel] = operation[channel];
        parameters.colour[channel] = operation[channel] >> 8;
    }
    parameters.key = PixelForColor(request.transparentColour) & 0x00FFFFFFu;

    // Reading and writing one buffer: draw from a copy of the part read.
    std::vector<std::uint32_t> copy;
    SourcePixels from = source;
    const auto* sourceFirst = reinterpret_cast<const char*>(source.pixels);
    const char* sourceEnd = sourceFirst + (std::ptrdiff_t(source.height) * source.rowWords) * 4;
    const char* destinationFirst = destination.baseAddr;
    const char* destinationEnd =
        destinationFirst +
        std::ptrdiff_t(destination.bounds.bottom - destination.bounds.top) * destination.rowBytes;
    // This compares the whole extent of both buffers, not the parts drawn, so two separate areas
    // of one pixel map also cause a copy. Without it, later reads could meet pixels already
    // written.
    if (sourceFirst < destinationEnd && destinationFirst < sourceEnd) {
        copy.resize(std::size_t(source.height) * std::size_t(source.width));
        for (SInt32 row = 0; row < source.height; ++row)
            std::memcpy(copy.data() + std::size_t(row) * std::size_t(source.width),
                        source.pixels + std::ptrdiff_t(row) * source.rowWords, std::size_t(source.width) * 4);
        // The copy is packed, so its row step is its width. Coordinates stay the same, and within
        // and inverse remain valid. The vector is declared outside this block because from points
        // into it until DrawArea returns.
        from = SourcePixels{copy.data(), source.width, source.width, source.height};
    }
    DrawArea(from, within, destination, inverse, area.get(), parameters);
    return noErr;
}

} // namespace toolbox::quicktime
