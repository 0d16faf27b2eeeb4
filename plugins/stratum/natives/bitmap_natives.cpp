// Preparing a layer's pixels: ASBITMAP turns a deferred picture into an offscreen,
// FILLWITHCOLOR does the same and recolours every pixel, keeping its alpha.
#include <toolbox/components.h>
#include <toolbox/gworld.h>

#include <algorithm>
#include <cstdint>

#include "layers/layer_collection.h"
#include "layers/layer_pictures.h"
#include "native_support.h"
#include "natives/variant_access.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/native.h"

using namespace stratum;
using namespace stratum::natives;

namespace stratum::natives {

// Makes sure the record's picture is an offscreen: a picture still held by an open importer
// is drawn into a new one (32-bit ARGB for format 1 or force32, else at the main device's
// depth), the importer closed, and the collection's count of such pictures lowered; when
// none is left, the file copy they read from is released. 0 or the error of the drawing,
// which leaves the record as it was.
OSErr ImageLayer_CreateBitmap(LayerCollection& collection, LayerRecord& record, bool force32) {
    if (record.image != nullptr || record.importer == nullptr) {
        // Every world here is 32 bits deep, so an offscreen never needs replacing for force32.
        return noErr;
    }
    GWorldPtr offscreen = nullptr;
    const bool argb = record.format == kFormatPNG32 || force32;
    if (OSErr status = RenderImporterPicture(record.importer, record.width, record.height, argb, offscreen);
        status != noErr)
        return status;
    CloseComponent(record.importer);
    record.importer = nullptr;
    record.image = offscreen;
    if (--collection.deferredCount <= 0) {
        collection.deferredCount = 0;
        collection.ownedData.reset();
    }
    return noErr;
}

} // namespace stratum::natives

namespace {

// The layer numbered by argument 1, prepared; raises the preparation's error.
LayerRecord& PreparedLayer(qel::Machine* machine, bool force32) {
    const int32_t number = vessa::integerArgument(machine, 1);
    LayerRecord& record = RequiredLayer(machine, number);
    if (OSErr status = ImageLayer_CreateBitmap(*VariantCollection(machine), record, force32); status != noErr)
        fqJump(machine, status);
    return record;
}

} // namespace

// ASBITMAP(layer): the layer's picture held in an offscreen from now on.
QEL_NATIVE(cImageLayerAsBitmap) {
    PreparedLayer(machine, false);
    vessa::answerNone(machine);
}

// FILLWITHCOLOR(layer, red, green, blue): every pixel of the layer takes the colour in its
// low 24 bits and keeps its alpha byte. A layer without a 32-bit offscreen whose pixels
// can be locked is left alone.
QEL_NATIVE(cImageLayerFillWithColor) {
    LayerRecord& record = PreparedLayer(machine, true);
    const int32_t red = vessa::integerArgument(machine, 2);
    const int32_t green = vessa::integerArgument(machine, 3);
    const int32_t blue = vessa::integerArgument(machine, 4);
    vessa::answerNone(machine);
    if (record.image == nullptr) return;
    PixMapHandle pixels = GetGWorldPixMap(record.image);
    if (GetPixDepth(pixels) != 32 || !LockPixels(pixels)) return;
    const std::uint32_t colour =
        ((std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | std::uint32_t(blue)) & 0x00FFFFFFu;
    Rect bounds;
    GetPortBounds(record.image, &bounds);
    const int width = std::min<int>(record.width, bounds.right - bounds.left);
    const int height = std::min<int>(record.height, bounds.bottom - bounds.top);
    const SInt32 rowBytes = GetPixRowBytes(pixels);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(GetPixBaseAddr(pixels) + std::ptrdiff_t(y) * rowBytes);
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0xFF000000u) | colour;
    }
    UnlockPixels(pixels);
}
