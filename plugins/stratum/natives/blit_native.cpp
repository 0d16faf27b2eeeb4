// BLIT: one layer drawn into the element's stage, unscaled, in the element's graphics mode
// and through its clip region. It never raises: any failure ends the drawing silently.
#include <toolbox/graphics_importers.h>
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/matrices.h>
#include <toolbox/quickdraw.h>
#include <toolbox/regions.h>

#include <algorithm>
#include <optional>

#include "drawing/layer_drawing.h"
#include "layers/layer_collection.h"
#include "native_support.h"
#include "natives/variant_access.h"
#include "plugin_stub.h"
#include "qel/errors.h"
#include "qel/native.h"
#include "qel/sends.h"

using namespace stratum;
using namespace stratum::natives;

namespace {

// BLIT's arguments (1 first); the eighth and ninth are not read.
enum BlitArgument { kElement = 1, kX, kY, kWidth, kHeight, kOffsetX, kOffsetY, kLayer = 10, kOpacity = 11 };

// The offset of the picture's top-left pixel on the stage, when both offsets are INTEGERs
// and not both 0.
std::optional<Point> PictureOffset(qel::Machine* machine) {
    const qel::Value h = vessa::argumentAt(machine, kOffsetX), v = vessa::argumentAt(machine, kOffsetY);
    if (h.tag != qel::kTagInteger || v.tag != qel::kTagInteger) return std::nullopt;
    const auto dh = static_cast<SInt16>(qel::integerOf(h)), dv = static_cast<SInt16>(qel::integerOf(v));
    if (dh == 0 && dv == 0) return std::nullopt;
    return Point{dv, dh};
}

// The transfer mode and, for the automatic mode at a partial opacity, its operation colour.
struct TransferMode {
    SInt16 mode = srcCopy;
    std::optional<RGBColor> opacityColour;
};

TransferMode ChooseMode(qel::Machine* machine, const LayerRecord& record) {
    const qel::Value element = vessa::argumentAt(machine, kElement);
    TransferMode chosen;
    chosen.mode = static_cast<SInt16>(qel::fqSendFor(machine, qel::kTagInteger, Q_GETMODE, element).payload);
    if (chosen.mode != -1) return chosen;
    chosen.mode = record.format == kFormatPNG32 ? SInt16(graphicsModeStraightAlpha) : SInt16(srcCopy);
    const int32_t opacity = vessa::integerArgument(machine, kOpacity);
    if (opacity != 255) {
        chosen.mode = graphicsModeStraightAlphaBlend;
        const auto weight = static_cast<UInt16>(opacity * 256);
        chosen.opacityColour = RGBColor{weight, weight, weight};
    }
    return chosen;
}

// The colour the chosen mode draws with: the opacity colour when the automatic mode chose
// one, else the element's for the modes that take a colour, else black.
RGBColor ModeColour(qel::Machine* machine, const TransferMode& chosen) {
    if (chosen.opacityColour) return *chosen.opacityColour;
    if (GraphicsModeTakesColour(chosen.mode))
        return ElementColour(machine, vessa::argumentAt(machine, kElement));
    return RGBColor{0, 0, 0};
}

// The destination and source rectangles of an offscreen's copy; false when nothing is left.
bool CopyRectangles(qel::Machine* machine, const LayerRecord& record, GWorldPtr stage, Rect& destination,
                    Rect& source) {
    const Rect box = vessa::rectangleArguments(machine, kX);
    destination = box;
    source = Rect{0, 0, static_cast<SInt16>(record.height), static_cast<SInt16>(record.width)};
    if (std::optional<Point> offset = PictureOffset(machine)) {
        Rect stageBounds;
        GetPortBounds(stage, &stageBounds);
        Rect cut;
        if (!SectRect(&box, &stageBounds, &cut)) return false;
        OffsetRect(&cut, SInt16(-offset->h), SInt16(-offset->v));
        const Rect picture = source;
        if (!SectRect(&cut, &picture, &source)) return false;
        destination = source;
        OffsetRect(&destination, offset->h, offset->v);
    }
    // The smaller of the two sizes is copied; nothing is scaled.
    const SInt16 width = std::min<SInt16>(destination.right - destination.left, source.right - source.left);
    const SInt16 height = std::min<SInt16>(destination.bottom - destination.top, source.bottom - source.top);
    if (width <= 0 || height <= 0) return false;
    destination.right = SInt16(destination.left + width);
    destination.bottom = SInt16(destination.top + height);
    source.right = SInt16(source.left + width);
    source.bottom = SInt16(source.top + height);
    return true;
}

// Copies the rectangle of the layer's offscreen into the stage in the chosen mode.
void DrawOffscreen(qel::Machine* machine, const LayerRecord& record, GWorldPtr stage, RgnHandle clip) {
    Rect destination, source;
    if (!CopyRectangles(machine, record, stage, destination, source)) return;
    PixMapHandle pixels = GetGWorldPixMap(record.image);
    if (!LockPixels(pixels)) return;
    struct Unlock {
        PixMapHandle pixels;
        ~Unlock() { UnlockPixels(pixels); }
    } unlock{pixels};

    const TransferMode chosen = ChooseMode(machine, record);
    const RGBColor colour = ModeColour(machine, chosen);
    DrawLayerOffscreen(record.image, stage, source, destination, chosen.mode, colour, clip);
}

// Draws a picture still held by its importer straight into the stage, clipped to the
// element's clip region within the box; without a clip region nothing is drawn.
void DrawFromImporter(qel::Machine* machine, const LayerRecord& record, GWorldPtr stage, RgnHandle clip) {
    if (clip == nullptr) return;
    ScopedRgn area;
    if (area.get() == nullptr) return;
    const Rect box = vessa::rectangleArguments(machine, kX);
    RectRgn(area.get(), &box);
    SectRgn(area.get(), clip, area.get());

    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    Point place{box.top, box.left};
    if (std::optional<Point> offset = PictureOffset(machine))
        place = Point{SInt16(box.top + offset->v), SInt16(box.left + offset->h)};
    TranslateMatrix(&matrix, Fixed(place.h) * 0x10000, Fixed(place.v) * 0x10000);

    const TransferMode chosen = ChooseMode(machine, record);
    const RGBColor colour = ModeColour(machine, chosen);

    GraphicsImportComponent importer = record.importer;
    if (GraphicsImportSetGWorld(importer, stage, nullptr) != noErr) return;
    if (GraphicsImportSetClip(importer, area.get()) == noErr &&
        GraphicsImportSetMatrix(importer, &matrix) == noErr &&
        GraphicsImportSetGraphicsMode(importer, chosen.mode, &colour) == noErr)
        GraphicsImportDraw(importer);
    // The importer must not keep the stage's port or our region past this call.
    GraphicsImportSetClip(importer, nullptr);
    GraphicsImportSetGWorld(importer, nullptr, nullptr);
}

// The drawing proper; any raise inside ends it.
void Blit(qel::Machine* machine) {
    const qel::Value element = vessa::argumentAt(machine, kElement);
    qel::fqGetField(machine, element, Q_DEBUGDRAWREGION);
    const bool debug = machine->accumulator.tag == qel::kTagBoolean && machine->accumulator.payload != 0;
    GWorldPtr stage = StageOffscreen(machine, element);
    SetGWorld(stage, nullptr);
    if (debug) {
        const Rect box = vessa::rectangleArguments(machine, kX);
        RGBColor saved;
        GetForeColor(&saved);
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
        PaintRect(&box);
        RGBForeColor(&saved);
        return;
    }
    RgnHandle clip = ElementClip(machine, vessa::argumentAt(machine, kElement));
    const LayerRecord* record =
        LayerNumbered(VariantCollection(machine), vessa::integerArgument(machine, kLayer));
    if (record == nullptr) return;
    if (record->image != nullptr)
        DrawOffscreen(machine, *record, stage, clip);
    else if (record->importer != nullptr)
        DrawFromImporter(machine, *record, stage, clip);
}

} // namespace

// BLIT(element, x, y, width, height, offsetX, offsetY, -, -, layer, opacity).
QEL_NATIVE(cImageLayerBlit) {
    {
        SavedGWorld port;
        qel::fqProtect(
            machine, [&] { Blit(machine); }, [&](int32_t) { machine->error = 0; });
    }
    vessa::answerNone(machine);
}
