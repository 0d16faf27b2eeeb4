// Saving image variants to files and printing a bitmap into the current (printing) port.
// Files are written whole or not at all (service/file_routines.h): a failing save leaves
// the file that was there.

#include <toolbox/graphics_importers.h>
#include <toolbox/quickdraw.h>

#include "images/image_support.h"
#include "native_support.h"
#include "plugin_stub.h"
#include "qel/native.h"
#include "qel/sends.h"
#include "service/file_routines.h"
#include "service/world_scope.h"

using namespace vessa;
using namespace filmix::images;

namespace {

// The graphics exporter's file type of a save format: 2 PNG, 3 GIF, 4 BMP, any other JPEG.
OSType ExportFileType(int32_t format) {
    switch (format) {
    case 2:
        return kQTFileTypePNG;
    case 3:
        return kQTFileTypeGIF;
    case 4:
        return kQTFileTypeBMP;
    default:
        return kQTFileTypeJPEG;
    }
}

// The location of the path in argument 2 (its folder must exist: -37 otherwise).
FSSpec SaveTarget(qel::Machine* machine) {
    FSSpec location;
    vessa::checkStatus(machine, filmix::TargetFileLocation(machine, 2, &location));
    return location;
}

// Copies the whole bitmap into the box (x, y, width, height in arguments 2 to 5) of the
// current port with dither copy through mask; nothing when the pixels cannot be locked.
void PrintBitmap(qel::Machine* machine, GWorldPtr bitmap, RgnHandle mask) {
    const Rect box = rectangleArguments(machine, 2);
    PixMapHandle pixels = GetGWorldPixMap(bitmap);
    if (!LockPixels(pixels)) fqJump(machine, paramErr);
    GrafPtr port = CurrentPort();
    if (port != nullptr)
        CopyBits(GetPortBitMapForCopyBits(bitmap), GetPortBitMapForCopyBits(port), &bitmap->portRect, &box,
                 ditherCopy, mask);
    UnlockPixels(pixels);
}

} // namespace

// SAVE(any, path, format): the importer exports the picture to the file at path.
QEL_NATIVE(cQTImageVariantSave) {
    ComponentInstance importer = VariantImporter(machine);
    const int32_t format = qel::integerOf(qel::fqArgument(machine, 3, qel::kTagInteger));
    answerNone(machine);
    const FSSpec location = SaveTarget(machine);
    vessa::checkStatus(machine,
                       GraphicsImportExportImageFile(importer, ExportFileType(format), 0, &location, -1));
}

// SAVE(any, path, format): the bitmap compressed into the file at path. A null bitmap
// raises 12.
QEL_NATIVE(cQTBitmappedImageVariantSave) {
    GWorldPtr bitmap = VariantBitmap(machine);
    const int32_t format = qel::integerOf(qel::fqArgument(machine, 3, qel::kTagInteger));
    answerNone(machine);
    const FSSpec location = SaveTarget(machine);
    filmix::GWorldToFile(machine, bitmap, filmix::CompressorForFormat(format), &location, &bitmap->portRect);
}

// PRINT(element, x, y, width, height): the bitmap scaled into the box of the current port
// through the element's clip region. Never raises; the port current at entry stays current.
QEL_NATIVE(cQTBitmappedImageVariantPrint) {
    answerNone(machine);
    SavedGWorld saved;
    Swallowing(machine, [&] { PrintBitmap(machine, VariantBitmap(machine), ElementClip(machine)); });
}

// PRINTPLUS(any, x, y, width, height): the same without a clip; raises only what reading
// DATA raises.
QEL_NATIVE(cQTBitmappedImageVariantPrintPlus) {
    answerNone(machine);
    GWorldPtr bitmap = VariantBitmap(machine);
    Swallowing(machine, [&] { PrintBitmap(machine, bitmap, nullptr); });
}
