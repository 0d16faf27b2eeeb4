// Image Compression Manager: image descriptions, the still-image compressors and the
// decompressor that draws images into pixel maps with a matrix, a mask and a graphics mode.
//
// Image description: QuickTime's 86-byte record, kept big-endian in a Memory Manager handle
// (ImageDescriptionHandle), read and written through ReadImageDescription and
// WriteImageDescription. Field offsets are in namespace image_description below; the data
// size (the bytes of the image data the description goes with) is at byte 44.
//
// Raw images ('raw ', depth 32) are the pixels of our pixel maps: 32-bit ARGB words in the
// machine's order, rows from the top, each row dataSize / height bytes long (at least
// width × 4). DecompressImage reads such data row by row and never past dataSize bytes.
// Compressed images ('png ', 'jpeg', 'gif ', 'WRLE') are whole standard files: PNG, JFIF,
// GIF89a and a Windows BMP (24-bit, uncompressed), as FCompressImage writes them.
//
// Drawing (DecompressImage, FDecompressImage, and the graphics importers): each destination
// pixel takes the source pixel under its centre (nearest neighbour): the destination pixel
// (x, y) samples the source at the inverse mapping of (x + 0.5, y + 0.5), rounded down, and
// is left alone when that lies outside the source rectangle. Only pixels inside the mask
// (destination coordinates; none: everywhere), the destination's bounds and, when the
// destination is the current port's pixel map, that port's clip and visible region, are
// written. The current port's operation colour and background colour serve the modes that
// need a colour (the importers use their own operation colour instead).
//
// Graphics modes, per 8-bit channel, s the source, d the destination, α the source's alpha
// (0 to 255), w a 16-bit operation colour component, k an 8-bit colour (its high byte):
//   srcCopy 0, ditherCopy 64   c = s
//   blend 32                   c = (s·w + d·(65535 − w) + 32767) / 65535
//   transparent 36             pixels whose colour equals k (the operation colour for
//                              importers, else the port's background colour) are skipped;
//                              others are copied
//   straightAlpha 256          c = (s·α + d·(255 − α) + 127) / 255
//   premulWhiteAlpha 257       c = s + round((255 − α)·(d − 255) / 255), kept to 0..255
//   premulBlackAlpha 258       c = s + round((255 − α)·d / 255), kept to 0..255
//   composition 259            over with the destination's alpha β:
//                              A = α·255 + β·(255 − α), c = (s·α·255 + d·β·(255 − α) + A/2) / A
//                              (0 when A is 0), result alpha (A + 127) / 255
//   straightAlphaBlend 260     as 256 with α·w / 65535 in place of α (per channel):
//                              c = (s·α·w + d·(255·65535 − α·w) + half) / (255·65535)
//   premulColorAlpha 261       c = s + round((255 − α)·(d − k) / 255), kept to 0..255
// Alpha of the result: on a destination whose pixel format is k32ARGBPixelFormat, modes 0,
// 64, 32 and 36 write the source's alpha and the alpha modes write α + β·(255 − α) / 255
// (rounded); on a destination of the device's format (0) every pixel written is opaque.
// Other modes are refused with paramErr.
#pragma once

#include <toolbox/components.h>
#include <toolbox/gworld.h>
#include <toolbox/matrices.h>
#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>
#include <toolbox/types.h>

using CodecType = OSType;
using CodecQ = UInt32;
using CodecFlags = UInt16;
using CompressorComponent = Component;
using DecompressorComponent = Component;
using ImageDescriptionHandle = Handle;

// Codec types.
inline constexpr CodecType kRawCodecType = MakeFourCharCode("raw ");
inline constexpr CodecType kPNGCodecType = MakeFourCharCode("png ");
inline constexpr CodecType kJPEGCodecType = MakeFourCharCode("jpeg");
inline constexpr CodecType kGIFCodecType = MakeFourCharCode("gif ");
inline constexpr CodecType kWindowsRawCodecType = MakeFourCharCode("WRLE"); // writes BMP files

// Qualities: the JPEG compressor's quality is quality × 100 / codecLosslessQuality
// (at least 5); the others are lossless.
enum : CodecQ {
    codecMinQuality = 0x000,
    codecLowQuality = 0x100,
    codecNormalQuality = 0x200,
    codecHighQuality = 0x300,
    codecLosslessQuality = 0x400
};

// Graphics modes (see the file comment for each formula).
enum : SInt16 {
    graphicsModeStraightAlpha = 256,
    graphicsModePreWhiteAlpha = 257,
    graphicsModePreBlackAlpha = 258,
    graphicsModeComposition = 259,
    graphicsModeStraightAlphaBlend = 260,
    graphicsModePreMulColorAlpha = 261
};

// The alpha modes that weigh the source by its own alpha: 256, 257, 258, 260 and 261
// (composition, 259, is not counted among them).
TOOLBOX_API bool IsAlphaGraphicsMode(SInt16 mode);
// The modes that draw with a colour of the current port: blend (32) and the alpha blends
// (260, 261) with its operation colour, transparent (36) with its background colour.
TOOLBOX_API bool GraphicsModeTakesColour(SInt16 mode);

// Gives the current port the colour a mode draws with for a scope and restores the port's
// own colour after, however the scope ends: colour becomes the operation colour for blend
// and the alpha blends, the background colour for transparent; other modes touch no colour
// (GraphicsModeTakesColour). Without a current port nothing is set or restored.
class TOOLBOX_API GraphicsModeColourScope {
  public:
    GraphicsModeColourScope(SInt16 mode, const RGBColor& colour);
    ~GraphicsModeColourScope();
    GraphicsModeColourScope(const GraphicsModeColourScope&) = delete;
    GraphicsModeColourScope& operator=(const GraphicsModeColourScope&) = delete;

  private:
    enum class Which { None, Operation, Background };
    Which which_ = Which::None; // the port colour set, and so restored
    RGBColor saved_{};          // the port's colour before the scope
};

// Image Compression Manager results.
enum : OSErr {
    codecErr = -8960,        // the compressor failed
    codecUnimpErr = -8961,   // no codec of that type
    codecSizeErr = -8962,    // the image is larger than the codecs take (graphics_importers.h)
    codecSpatialErr = -8965, // the compressed image does not fit the buffer
    codecBadDataErr = -8969  // the compressed data is damaged or cut short
};

namespace image_description {
// Byte offsets of the fields (all big-endian).
inline constexpr std::size_t kSize = 86;
inline constexpr std::size_t kDescriptionSize = 0, kCodecType = 4, kVersion = 16, kRevisionLevel = 18,
                             kVendor = 20, kTemporalQuality = 24, kSpatialQuality = 28, kWidth = 32,
                             kHeight = 34, kHorizontalResolution = 36, kVerticalResolution = 40,
                             kDataSize = 44, kFrameCount = 48, kName = 50, kDepth = 82, kColorTableID = 84;
} // namespace image_description

// The fields of an image description, in the machine's order.
struct ImageDescriptionFields {
    SInt32 descriptionSize = 86;
    CodecType codecType = 0;
    SInt16 version = 0;
    SInt16 revisionLevel = 0;
    OSType vendor = 0;
    CodecQ temporalQuality = 0;
    CodecQ spatialQuality = 0;
    SInt16 width = 0;
    SInt16 height = 0;
    Fixed horizontalResolution = 72 << 16; // 72 dots per inch
    Fixed verticalResolution = 72 << 16;
    SInt32 dataSize = 0;
    SInt16 frameCount = 1;
    char name[32] = {}; // length byte, then the name's bytes
    SInt16 depth = 0;
    SInt16 colorTableID = -1;
};

// Reads a description's fields; paramErr when the handle holds fewer than 86 bytes,
// nilHandleErr for a handle that is not one.
TOOLBOX_API OSErr ReadImageDescription(ImageDescriptionHandle description, ImageDescriptionFields& fields);
// Writes the fields into the handle, making it 86 bytes long.
TOOLBOX_API OSErr WriteImageDescription(ImageDescriptionHandle description,
                                        const ImageDescriptionFields& fields);

// A new 'raw ' description of a pixel map: its bounds' width and height, its pixel size
// as depth, 72 dpi, one frame, colour table -1, data size rowBytes × height.
TOOLBOX_API OSErr MakeImageDescriptionForPixMap(PixMapHandle pixmap, ImageDescriptionHandle* description);
// A new 'raw ' description of the rectangle of the world's pixels, described in place: the
// rectangle's width and height, the pixel size as depth, data size height × row bytes (the
// world's rows, taken whole), otherwise as MakeImageDescriptionForPixMap; and, in pixels,
// the address of the rectangle's top-left pixel, so that the data is the world's own
// pixels. The caller disposes of the description. paramErr for a missing world, rectangle
// or out pointer, an empty rectangle or one not wholly inside the world's bounds (its data
// would reach past the pixels), or pixels MakeImageDescriptionForPixMap refuses; the out
// pointers are then left as they were.
TOOLBOX_API OSErr MakeImageDescriptionInPlace(GWorldPtr world, const Rect* rect,
                                              ImageDescriptionHandle* description, Ptr* pixels);

// The largest number of bytes FCompressImage may write for the rectangle of the pixel map
// with that codec; codecUnimpErr for a codec we do not have, paramErr for an empty or
// missing rectangle or pixel map.
TOOLBOX_API OSErr GetMaxCompressionSize(PixMapHandle source, const Rect* sourceRect, SInt16 colorDepth,
                                        CodecQ quality, CodecType codecType, CompressorComponent codec,
                                        long* size);
// Compresses the rectangle of the pixel map (clipped to its bounds; nothing left:
// paramErr) into data, at most bufferSize bytes (codecSpatialErr when the image needs
// more), and fills the description (codec type, the rectangle's size, colour depth 32 when
// the image carries alpha, else 24 or the reduced depth below, and the data size). The PNG
// compressor also takes the reduced depths 40, 36, 34 (grey of 8, 4, 2 bits), 1, and 8, 4,
// 2 (fixed palettes), written without alpha (images/png_reduced.h documents the palettes
// and rounding); other depths write 24-bit colour or, with 0 or 32, colour with alpha.
// An alpha channel is written only
// for a pixel map of k32ARGBPixelFormat holding a pixel that is not opaque, and only where
// the format has one (PNG, GIF's transparent colour for alpha below 128). The colour table,
// flags, flush and progress procedures are accepted and not used.
TOOLBOX_API OSErr FCompressImage(PixMapHandle source, const Rect* sourceRect, SInt16 colorDepth,
                                 CodecQ quality, CodecType codecType, CompressorComponent codec,
                                 CTabHandle colorTable, CodecFlags flags, long bufferSize, void* flushProc,
                                 void* progressProc, ImageDescriptionHandle description, Ptr data);

// Draws the sourceRect part of the image (null: all of it) into destinationRect of the pixel
// map, scaled to fit, with the mode, through mask.
TOOLBOX_API OSErr DecompressImage(Ptr data, ImageDescriptionHandle description, PixMapHandle destination,
                                  const Rect* sourceRect, const Rect* destinationRect, SInt16 mode,
                                  RgnHandle mask);
// Draws the sourceRect part of the image (null: all of it) into the pixel map, each image
// point mapped by matrix (null: identity) into destination coordinates, with the mode,
// through mask. Mattes are not supported (a matte gives paramErr); accuracy, codec and
// progress are accepted and not used. bufferSize, when not 0, must cover the description's
// data size (else paramErr): it is how many bytes data holds.
TOOLBOX_API OSErr FDecompressImage(Ptr data, ImageDescriptionHandle description, PixMapHandle destination,
                                   const Rect* sourceRect, const MatrixRecord* matrix, SInt16 mode,
                                   RgnHandle mask, PixMapHandle matte, const Rect* matteRect, CodecQ accuracy,
                                   DecompressorComponent codec, long bufferSize, void* dataProc,
                                   void* progressProc);
