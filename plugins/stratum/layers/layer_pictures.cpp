// Layer offscreens drawn from graphics importers.
#include "layers/layer_pictures.h"

#include <toolbox/gworld.h>
#include <toolbox/quickdraw.h>

namespace stratum {

// Makes locked, white offscreens and draws importers' pictures into them. RenderImporterPicture
// saves the current port, has NewErasedLayerOffscreen check the size and make the world, then
// draws and unlocks. The out parameter stays null until everything has succeeded, so a failure
// leaves the caller nothing to dispose of.
bool LayerSizeAllowed(SInt64 width, SInt64 height) {
    return width > 0 && height > 0 && width <= kMaximumImageSide && height <= kMaximumImageSide &&
           width * height <= kMaximumImagePixels;
}

OSErr NewErasedLayerOffscreen(SInt32 width, SInt32 height, OSType format, GWorldPtr& offscreen) {
    offscreen = nullptr;
    if (!LayerSizeAllowed(width, height)) return memFullErr;
    const Rect bounds{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    GWorldPtr world = nullptr;
    if (OSErr status = QTNewGWorld(&world, format, &bounds, nullptr, nullptr, 0); status != noErr)
        return status;
    if (!LockPixels(GetGWorldPixMap(world))) {
        DisposeGWorld(world);
        return memFullErr;
    }
    // EraseRect draws into the current port, so the new world has to be made current first.
    SetGWorld(world, nullptr);
    EraseRect(&bounds);
    offscreen = world;
    return noErr;
}

OSErr RenderImporterPicture(GraphicsImportComponent importer, SInt32 width, SInt32 height, bool argb,
                            GWorldPtr& offscreen) {
    offscreen = nullptr;
    // Must come before NewErasedLayerOffscreen, which leaves the new world as the current port.
    SavedGWorld keeper;
    GWorldPtr world = nullptr;
    if (OSErr status = NewErasedLayerOffscreen(width, height, argb ? k32ARGBPixelFormat : 0, world);
        status != noErr)
        return status;
    PixMapHandle pixels = GetGWorldPixMap(world);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    OSErr status = GraphicsImportSetGWorld(importer, world, nullptr);
    // An importer keeps its settings between draws, so earlier ones are reset here. Each step runs
    // only while status is noErr, which keeps the first error.
    if (status == noErr) status = GraphicsImportSetMatrix(importer, nullptr);
    if (status == noErr) status = GraphicsImportSetClip(importer, nullptr);
    if (status == noErr) status = GraphicsImportSetGraphicsMode(importer, srcCopy, &white);
    if (status == noErr) status = GraphicsImportDraw(importer);
    // The importer must not keep a port that may be disposed of below or later.
    GraphicsImportSetGWorld(importer, nullptr, nullptr);
    // Balances the lock taken in NewErasedLayerOffscreen; the caller receives the pixels unlocked.
    UnlockPixels(pixels);
    if (status != noErr) {
        DisposeGWorld(world);
        return status;
    }
    offscreen = world;
    return noErr;
}

} // namespace stratum
