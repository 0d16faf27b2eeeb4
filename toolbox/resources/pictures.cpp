// Picture calls: picture resources, their frame, their pixels.
#include "resources/picture_record.h"

#include <toolbox/memory.h>
#include <toolbox/resources.h>

#include <cstring>

using namespace toolbox::resources;

// Picture resource pictureID from the current resource chain.
PicHandle GetPicture(SInt16 pictureID) {
    return reinterpret_cast<PicHandle>(GetResource(kPictureResourceType, pictureID));
}

// Frame rectangle of a picture record.
OSErr QDGetPictureBounds(PicHandle picture, Rect* bounds) {
    Handle handle = reinterpret_cast<Handle>(picture);
    Size size = handle ? GetHandleSize(handle) : 0;
    if (!bounds || size < kPictureHeaderSize) return paramErr;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(*handle);
    bounds->top = ReadBigEndianSigned16(bytes + 2);
    bounds->left = ReadBigEndianSigned16(bytes + 4);
    bounds->bottom = ReadBigEndianSigned16(bytes + 6);
    bounds->right = ReadBigEndianSigned16(bytes + 8);
    return noErr;
}

// Decodes the picture's image.
OSErr GetPicturePixels(PicHandle picture, PicturePixels& pixels) {
    Handle handle = reinterpret_cast<Handle>(picture);
    Size size = handle ? GetHandleSize(handle) : 0;
    if (size <= kPictureHeaderSize) return paramErr;
    // Keep the block still while libpng reads it, and leave its lock state as it was.
    bool wasLocked = HIsLocked(handle);
    if (!wasLocked) HLock(handle);
    std::span<const unsigned char> png(reinterpret_cast<const unsigned char*>(*handle) + kPictureHeaderSize,
                                       static_cast<std::size_t>(size - kPictureHeaderSize));
    std::string error;
    PicturePixels decoded;
    bool decodedWell = DecodePNG(png, decoded, error);
    if (!wasLocked) HUnlock(handle);
    if (!decodedWell) return HasPNGSignature(png) ? OSErr{mapReadErr} : OSErr{paramErr};
    pixels = std::move(decoded);
    return noErr;
}

// Makes a caller-owned picture record from PNG bytes.
OSErr NewPictureFromPNG(std::span<const unsigned char> png, PicHandle* picture) {
    if (!picture) return paramErr;
    *picture = nullptr;
    std::vector<unsigned char> record;
    std::string error;
    if (!BuildPictureRecord(png, record, error)) return mapReadErr;
    Handle handle = NewHandle(static_cast<Size>(record.size()));
    if (!handle) return memFullErr;
    std::memcpy(*handle, record.data(), record.size());
    *picture = reinterpret_cast<PicHandle>(handle);
    return noErr;
}

// Disposes a caller-owned picture record.
void KillPicture(PicHandle picture) {
    DisposeHandle(reinterpret_cast<Handle>(picture));
}
