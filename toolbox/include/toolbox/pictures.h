// Pictures: PNG-backed picture records, as the Resource Manager hands out for 'PICT'
// resources and as picture files hold them.
//
// A picture handle holds, in big-endian order:
//   offset 0   picSize   unsigned 16-bit: the record's total size, low 16 bits
//   offset 2   picFrame  four signed 16-bit numbers: top, left, bottom, right
//   offset 10  a complete PNG stream (it starts with the PNG signature)
// The frame is (0, 0, height, width) of the image. Because the bytes are big-endian,
// read the frame with QDGetPictureBounds rather than through a struct overlay; the
// drawing code gets the decoded image with GetPicturePixels.
#pragma once

#include <toolbox/types.h>

#include <span>
#include <vector>

// The picture record; only ever reached through a PicHandle and read with the calls below.
struct Picture;
using PicHandle = Picture**;

// Offset of the PNG stream inside a picture record (after picSize and picFrame).
inline constexpr Size kPictureHeaderSize = 10;
// Largest image a picture may hold, in pixels; guards decoding against absurd sizes.
inline constexpr long kPictureMaximumPixels = 16L * 1024 * 1024;

// A decoded picture: premultiplied ARGB, one 32-bit value 0xAARRGGBB per pixel in the
// machine's byte order, rows top first, width pixels per row.
struct PicturePixels {
    int width = 0;
    int height = 0;
    std::vector<UInt32> argb;
};

// Picture resource id from the current resource chain (GetResource of 'PICT'); null when missing.
TOOLBOX_API PicHandle GetPicture(SInt16 pictureID);
// Frame rectangle of a picture record; paramErr when the handle is too small to hold one.
TOOLBOX_API OSErr QDGetPictureBounds(PicHandle picture, Rect* bounds);
// Decodes the picture's image; paramErr for a record that holds no PNG stream, mapReadErr
// (from resources.h) for a PNG that cannot be decoded or is larger than kPictureMaximumPixels.
TOOLBOX_API OSErr GetPicturePixels(PicHandle picture, PicturePixels& pixels);
// Makes a new picture record (owned by the caller) from the bytes of a PNG file into
// *picture; mapReadErr when the PNG cannot be decoded or its size does not fit a 16-bit
// frame, memFullErr when no memory is left. *picture is null on failure.
TOOLBOX_API OSErr NewPictureFromPNG(std::span<const unsigned char> png, PicHandle* picture);
// Disposes a picture record the caller owns (a detached or self-made one).
TOOLBOX_API void KillPicture(PicHandle picture);
// Draws the picture into the current port, its frame scaled onto destination (nearest pixel),
// composited over what is there by its alpha, within the port's clip and visible regions.
// A picture that cannot be decoded draws nothing (QDError answers why).
TOOLBOX_API void DrawPicture(PicHandle picture, const Rect* destination);
