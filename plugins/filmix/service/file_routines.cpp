// Paths to file locations, and graphics worlds to image files (see file_routines.h).
#include "service/file_routines.h"

#include <toolbox/image_compression.h>
#include <toolbox/owned.h>

#include <memory>
#include <string>

#include "qel/errors.h"
#include "qel/sends.h"
#include "qel/text.h"

namespace filmix {

namespace {

// The text of the STRING in argument n.
std::string PathArgument(qel::Machine* machine, int n) {
    // fqLockString is given no string, so the checked STRING goes into the accumulator first. The
    // text is copied before the unlock, and the copy ends at the first zero byte.
    machine->accumulator = qel::fqArgument(machine, n, qel::kTagObject);
    const char* text = fqLockString(machine);
    std::string path(text);
    fqUnlockString(machine);
    return path;
}

} // namespace

OSErr CreateFileLocation(qel::Machine* machine, int n, FSSpec* location, bool folder) {
    bool exists = false;
    if (OSErr status = toolbox::files::MakeLocationFromPath(PathArgument(machine, n), *location, &exists);
        status != noErr)
        return status;
    // An item already there is left untouched, and its kind is not compared with folder.
    if (exists) return noErr;
    return folder ? FSpDirCreate(location, 0, nullptr) : FSpCreate(location, 0, 0, 0);
}

OSErr TargetFileLocation(qel::Machine* machine, int n, FSSpec* location) {
    return toolbox::files::MakeLocationFromPath(PathArgument(machine, n), *location);
}

OSErr GWorldToFile(qel::Machine* machine, GWorldPtr world, OSType compressorType, const FSSpec* location,
                   const Rect* rect) {
    // fqJump does not come back, so each step below runs only after the ones before it succeeded
    // and may use what they made.
    auto raiseIf = [&](OSErr status) {
        if (status != noErr) fqJump(machine, status);
    };
    OwnedHandle description(NewHandleClear(Size(image_description::kSize)));
    if (description == nullptr) fqJump(machine, qel::kOutOfMemory);
    PixMapHandle pixels = GetGWorldPixMap(world);
    if (!LockPixels(pixels)) fqJump(machine, memFullErr);
    struct Unlock {
        PixMapHandle pixels;
        ~Unlock() { UnlockPixels(pixels); }
    } unlock{pixels};
    const SInt16 depth = GetPixDepth(pixels);
    long maximum = 0;
    // Yields an upper bound for the compressed size. FCompressImage must get the same rectangle,
    // depth, quality and compressor, or the bound no longer fits its output.
    raiseIf(
        GetMaxCompressionSize(pixels, rect, depth, codecNormalQuality, compressorType, nullptr, &maximum));
    OwnedHandle data(NewHandle(maximum));
    if (data == nullptr) fqJump(machine, qel::kOutOfMemory);
    // The compressor writes through the raw pointer *data and bytes reads through it again, so the
    // block must not move until the file is written.
    HLock(data.get());
    raiseIf(FCompressImage(pixels, rect, depth, codecNormalQuality, compressorType, nullptr, nullptr, 0x10,
                           maximum, nullptr, nullptr, description.get(), *data));
    ImageDescriptionFields fields;
    // The compressed image may fill only part of the buffer. With a maximum of 5000 and a dataSize
    // of 1200, only the first 1200 bytes reach the file.
    raiseIf(ReadImageDescription(description.get(), fields));
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(*data),
                                               static_cast<std::size_t>(fields.dataSize));
    raiseIf(toolbox::files::ReplaceFileContents(*location, bytes));
    return noErr;
}

OSType CompressorForFormat(int32_t format) {
    switch (format) {
    case 2:
        return kPNGCodecType;
    case 3:
        return kGIFCodecType;
    case 4:
        return kWindowsRawCodecType;
    default:
        return kJPEGCodecType;
    }
}

} // namespace filmix
