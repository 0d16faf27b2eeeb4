// Reading and checking the custom splash file (splash_picture_file.h).
#include "splash/splash_picture_file.h"

#include <toolbox/memory.h>
#include <toolbox/types.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "splash/splash.h"

namespace vessa::splash {

namespace {

// The record's size field, frame and image agree, and the image decodes.
bool recordChecksOut(std::span<const unsigned char> record, PicHandle picture) {
    // This test comes first so that the size field and frame read below lie inside the record,
    // with at least one byte of image after them.
    if (record.size() <= kPictureHeaderSize) return false;
    // The field holds only 16 bits, so a 70000-byte record must carry 4464 (70000 - 65536).
    if (ReadBigEndian16(record.data()) != static_cast<UInt16>(record.size() & 0xFFFF))
        return false;
    Rect frame;
    // With top and left at zero, right and bottom are the width and height that the decoded image
    // is compared with.
    if (QDGetPictureBounds(picture, &frame) != noErr || frame.top != 0 || frame.left != 0) return false;
    PicturePixels pixels;
    if (GetPicturePixels(picture, pixels) != noErr) return false;
    return pixels.width == frame.right && pixels.height == frame.bottom && pixels.width > 0 &&
           pixels.height > 0;
}

} // namespace

PicHandle SplashPictureFromBytes(std::span<const unsigned char> bytes) {
    // A file of exactly 512 bytes is refused too, as it has no record; subspan needs this lower
    // bound.
    if (bytes.size() <= kPictureFileHeader || bytes.size() > kPictureFileLimit) return nullptr;
    const std::span<const unsigned char> record = bytes.subspan(kPictureFileHeader);
    Handle handle = NewHandle(static_cast<Size>(record.size()));
    if (handle == nullptr) return nullptr;
    std::copy(record.begin(), record.end(), reinterpret_cast<unsigned char*>(*handle));
    auto picture = reinterpret_cast<PicHandle>(handle);
    // The handle is already allocated here, so a refused record must be disposed of before null is
    // returned.
    if (!recordChecksOut(record, picture)) {
        KillPicture(picture);
        return nullptr;
    }
    return picture;
}

PicHandle ReadSplashPictureFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buffer[8192];
    bool tooLong = false;
    // A count of zero means either end of file or a read error; ferror tells them apart after the
    // loop.
    while (std::size_t count = std::fread(buffer, 1, sizeof buffer, file)) {
        bytes.insert(bytes.end(), buffer, buffer + count);
        // Tested after each chunk, so an oversized file is dropped at most 8192 bytes past the
        // limit.
        if (bytes.size() > kPictureFileLimit) {
            tooLong = true;
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || tooLong) return nullptr;
    return SplashPictureFromBytes(bytes);
}

} // namespace vessa::splash
