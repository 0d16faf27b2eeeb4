// The bitmapped variant's natives: the picture decoded once, through an importer variant's
// importer, into a graphics world of its own, then drawn from those pixels by the image
// decompressor at every BLIT and TRANSFORM.

#include <toolbox/graphics_importers.h>
#include <toolbox/image_compression.h>
#include <toolbox/owned.h>
#include <toolbox/quickdraw.h>
#include <vessa/host_kinds.h>

#include <memory>

#include "images/image_support.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/handles.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "service/world_scope.h"

using namespace vessa;
using namespace filmix::images;

namespace {

// The bitmap's pixels locked for a scope.
class LockedPixels {
  public:
    explicit LockedPixels(GWorldPtr world) : pixels_(GetGWorldPixMap(world)), locked_(LockPixels(pixels_)) {}
    ~LockedPixels() {
        if (locked_) UnlockPixels(pixels_);
    }
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;
    explicit operator bool() const { return locked_; }

  private:
    PixMapHandle pixels_;
    bool locked_;
};

} // namespace

// CREATE(importer, mode): DATA := a new world holding the picture of importer (a
// cQTImageVariant's DATA) at its natural size: 32-bit ARGB keeping the alpha for an alpha
// mode (256, 257, 258, 260, 261), else of the main device's format. Mode -1 is DEFAULTMODE;
// the picture goes in with dither copy for mode 64, else copy.
QEL_NATIVE(cQTBitmappedImageVariantCreate) {
    const qel::Value handle = qel::fqArgument(machine, 1, qel::kTagHandle);
    auto* importer =
        static_cast<ComponentInstance>(fqLookupHandle(machine, handle.payload, kComponentInstanceKind));
    auto mode = static_cast<SInt16>(qel::fqArgument(machine, 2, qel::kTagInteger).payload);
    answerNone(machine);
    SavedGWorld saved;
    Rect bounds;
    vessa::checkStatus(machine, GraphicsImportGetNaturalBounds(importer, &bounds));
    if (mode == -1) mode = static_cast<SInt16>(integerField(machine, selfOf(machine), Q_DEFAULTMODE));
    GWorldPtr made = nullptr;
    vessa::checkStatus(machine, IsAlphaGraphicsMode(mode)
                                    ? QTNewGWorld(&made, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0)
                                    : QTNewGWorld(&made, 0, &bounds, nullptr, GetMainDevice(), noNewDevice));
    OwnedGWorld bitmap(made);
    {
        LockedPixels pixels(bitmap.get());
        if (!pixels) fqJump(machine, memFullErr);
        SetGWorld(bitmap.get(), nullptr);
        EraseRect(&bounds);
        vessa::checkStatus(machine, GraphicsImportSetGWorld(importer, bitmap.get(), nullptr));
        vessa::checkStatus(machine, GraphicsImportSetMatrix(importer, nullptr));
        vessa::checkStatus(machine, GraphicsImportSetClip(importer, nullptr));
        vessa::checkStatus(machine, GraphicsImportSetGraphicsMode(
                                        importer, mode == ditherCopy ? ditherCopy : srcCopy, nullptr));
        vessa::checkStatus(machine, GraphicsImportDraw(importer));
    }
    vessa::storePointerField(machine, Q_DATA, kGraphicsWorldKind, bitmap.get());
    bitmap.release(); // the variant owns it now
    qel::fqPutField(machine, selfOf(machine), Q_WIDTH, qel::makeInteger(bounds.right - bounds.left));
    qel::fqPutField(machine, selfOf(machine), Q_HEIGHT, qel::makeInteger(bounds.bottom - bounds.top));
}

// BLIT(element, x, y, width, height, offsetX, offsetY): draws the bitmap into the stage's
// QuickTime offscreen through the element's clip: stretched into the box when an offset is
// NONE, else unscaled with its top-left at the offset inside the box, only the part inside
// both the box and the offscreen described and drawn. Never raises.
QEL_NATIVE(cQTBitmappedImageVariantBlit) {
    answerNone(machine);
    SavedGWorld saved;
    Swallowing(machine, [&] {
        GWorldPtr destination = StageOffscreen(machine);
        SetGWorld(destination, nullptr);
        RgnHandle clip = ElementClip(machine);
        GWorldPtr bitmap = VariantBitmap(machine);
        Rect box = rectangleArguments(machine, 2);
        Rect source = bitmap->portRect;
        const qel::Value offsetX = argumentAt(machine, 6), offsetY = argumentAt(machine, 7);
        if (offsetX.tag != qel::kTagNone && offsetY.tag != qel::kTagNone) {
            const auto h = static_cast<SInt16>(box.left + coordinateArgument(machine, 6));
            const auto v = static_cast<SInt16>(box.top + coordinateArgument(machine, 7));
            Rect visible;
            if (!SectRect(&box, &destination->portRect, &visible)) return;
            OffsetRect(&visible, static_cast<SInt16>(-h), static_cast<SInt16>(-v));
            if (!SectRect(&visible, &bitmap->portRect, &source)) return;
            box = source;
            OffsetRect(&box, h, v);
        }
        LockedPixels pixels(bitmap);
        if (!pixels) fqJump(machine, paramErr);
        const SInt16 mode = ElementMode(machine);
        ImageDescriptionHandle made = nullptr;
        Ptr first = nullptr;
        vessa::checkStatus(machine, MakeImageDescriptionInPlace(bitmap, &source, &made, &first));
        OwnedHandle description(made);
        GraphicsModeColourScope colour(mode, ModeColour(machine, mode));
        vessa::checkStatus(machine, DecompressImage(first, description.get(), GetGWorldPixMap(destination),
                                                    nullptr, &box, mode, clip));
    });
}

// TRANSFORM(element, matrix): draws the whole bitmap into the stage's QuickTime offscreen
// through the matrix, without the element's clip. Returns quietly when the pixels cannot be
// locked or described; the world current before is current again however it ends.
QEL_NATIVE(cQTBitmappedImageVariantTransform) {
    answerNone(machine);
    SavedGWorld saved;
    GWorldPtr destination = StageOffscreen(machine);
    SetGWorld(destination, nullptr);
    const SInt16 mode = ElementMode(machine);
    const MatrixRecord matrix = MatrixOf(machine, argumentAt(machine, 2));
    GWorldPtr bitmap = VariantBitmap(machine);
    LockedPixels pixels(bitmap);
    if (!pixels) return;
    ImageDescriptionHandle made = nullptr;
    Ptr first = nullptr;
    if (MakeImageDescriptionInPlace(bitmap, &bitmap->portRect, &made, &first) != noErr) return;
    OwnedHandle description(made);
    ImageDescriptionFields fields;
    ReadImageDescription(description.get(), fields);
    GraphicsModeColourScope colour(mode, ModeColour(machine, mode));
    FDecompressImage(first, description.get(), GetGWorldPixMap(destination), nullptr, &matrix, mode, nullptr,
                     nullptr, nullptr, codecHighQuality, nullptr, fields.dataSize, nullptr, nullptr);
}

// DELETE: disposes of the bitmap; DATA := NONE.
QEL_NATIVE(cQTBitmappedImageVariantDelete) {
    const qel::Value data = qel::fqGetField(machine, selfOf(machine), Q_DATA);
    fqVerify(machine, qel::kTagPointer);
    auto* bitmap = static_cast<GWorldPtr>(fqLookupHandle(machine, data.payload, kGraphicsWorldKind));
    fqReleaseHandle(machine, data.payload, kGraphicsWorldKind);
    DisposeGWorld(bitmap);
    qel::fqPutField(machine, selfOf(machine), Q_DATA, gqVoid);
    answerNone(machine);
}
