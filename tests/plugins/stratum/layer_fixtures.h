// Helpers shared by the layer readers' tests: reading with the readers, regions compared as
// flattened bytes, pixels of offscreens, and a recorder of the error report.
#pragma once

#include "layers/layer_collection.h"
#include "readers/psd_reader.h"

#include <toolbox/gworld.h>
#include <toolbox/regions.h>

#include <cstdint>
#include <string>
#include <vector>

namespace layer_test {

using stratum::CollectionPointer;
using stratum::LayerCollection;
using stratum::LayerRecord;

inline std::vector<unsigned char> Flattened(RgnHandle region) {
    std::vector<unsigned char> bytes;
    if (region != nullptr) FlattenRegion(region, bytes);
    return bytes;
}

// The region of the pixels whose flag is set, through a 1-bit bitmap; null when none.
inline RgnHandle RegionOf(const std::vector<bool>& inside, int width, int height) {
    const int rowBytes = (width + 15) / 16 * 2;
    std::vector<unsigned char> bits(std::size_t(rowBytes) * height, 0);
    bool any = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (inside[std::size_t(y) * width + x]) {
                bits[std::size_t(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
                any = true;
            }
    if (!any) return nullptr;
    BitMap bitmap;
    bitmap.baseAddr = reinterpret_cast<Ptr>(bits.data());
    bitmap.rowBytes = rowBytes;
    bitmap.bounds = Rect{0, 0, SInt16(height), SInt16(width)};
    bitmap.pixelSize = 1;
    RgnHandle region = NewRgn();
    BitMapToRegion(region, &bitmap);
    return region;
}

inline std::string NameOf(const LayerRecord& record) {
    return std::string(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
}

// The ARGB words of an offscreen, rows from the top.
inline std::vector<std::uint32_t> PixelsOf(GWorldPtr world) {
    std::vector<std::uint32_t> pixels;
    Rect bounds;
    GetPortBounds(world, &bounds);
    for (SInt16 y = bounds.top; y < bounds.bottom; ++y)
        for (SInt16 x = bounds.left; x < bounds.right; ++x)
            pixels.push_back(GetPortPixel(world, x, y));
    return pixels;
}

// Records what the error report shows while it lives.
class ReportRecorder {
  public:
    ReportRecorder() {
        Messages().clear();
        stratum::ImageLayer_SetErrorMessageReporter(
            [](std::string_view text) { Messages().emplace_back(text); });
    }
    ~ReportRecorder() { stratum::ImageLayer_SetErrorMessageReporter(nullptr); }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }
};

// Sets the reader options for a test and restores the defaults afterwards.
class ReaderOptions {
  public:
    ReaderOptions(SInt16 alwaysRegion, UInt8 alpha) {
        stratum::gImageLayer_AlwaysCreateRegion = alwaysRegion;
        stratum::gImageLayer_AlphaValue = alpha;
    }
    ~ReaderOptions() {
        stratum::gImageLayer_AlwaysCreateRegion = 1;
        stratum::gImageLayer_AlphaValue = 1;
    }
};

} // namespace layer_test
