// Graphics importers: components of type 'grip' that read one image format and draw the
// image into a graphics port, with a matrix, a clip and a graphics mode, or export it to a
// file in another format.
//
// The toolbox registers five (components.h gives the order): PNG ('PNGf', libpng), JPEG
// ('JPEG', libjpeg-turbo), GIF ('GIFf', giflib; the first image), BMP ('BMPf', our own
// reader of uncompressed, bit-field and RLE bitmaps) and Photoshop ('8BPS', our own reader:
// image 1 the merged picture, image k + 1 the k-th layer's pixels; images/photoshop_reader.h),
// each with the flag hasMovieImportMIMEList and a MIME type list. An importer validates only
// its own format. Every image call works on the current image, 1 until
// GraphicsImportSetImageIndex chooses another.
// Images wider or higher than kMaximumImageSide or of more than kMaximumImagePixels pixels
// are refused with codecSizeErr; damaged or cut-short data gives codecBadDataErr when the
// image is drawn or exported.
//
// An importer instance keeps its own copy of the bytes its data reference names, taken
// when the reference is set: the caller may free its bytes afterwards. It decodes the image
// at every draw. Its image description has the format's codec type, the image's size,
// depth 32 exactly when the image carries alpha (an alpha channel, a transparent colour, or
// a GIF frame that leaves part of its screen uncovered), else 24 for colour, 40 for grey and
// the palette's bits for indexed images, and the data's size as data size.
//
// Drawing: the natural bounds (0, 0, width, height) are mapped by the importer's matrix
// (identity at first) into the port set by GraphicsImportSetGWorld (none: the current port
// when drawing), through the importer's clip (none: no clip) and the port's clip and visible
// region, with the importer's graphics mode and operation colour (ditherCopy and none at
// first), as image_compression.h describes for every mode.
#pragma once

#include <toolbox/atom_containers.h>
#include <toolbox/components.h>
#include <toolbox/file_locations.h>
#include <toolbox/gworld.h>
#include <toolbox/image_compression.h>
#include <toolbox/matrices.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

using GraphicsImportComponent = ComponentInstance;

inline constexpr OSType GraphicsImporterComponentType = MakeFourCharCode("grip");
// Manufacturer of the toolbox's own graphics importers.
inline constexpr OSType kToolboxManufacturer = MakeFourCharCode("ostl");

// File types of the image formats (the importers' subtypes, and what exports write).
inline constexpr OSType kQTFileTypePNG = MakeFourCharCode("PNGf");
inline constexpr OSType kQTFileTypeJPEG = MakeFourCharCode("JPEG");
inline constexpr OSType kQTFileTypeGIF = MakeFourCharCode("GIFf");
inline constexpr OSType kQTFileTypeBMP = MakeFourCharCode("BMPf");
inline constexpr OSType kQTFileTypePhotoshop = MakeFourCharCode("8BPS");

// Atoms of a MIME type list: one 'mime' atom per MIME type and one 'ext ' atom per list of
// extensions (comma-separated, no dots), numbered from 1; the text without a NUL.
inline constexpr QTAtomType kMimeInfoMimeTypeTag = MakeFourCharCode("mime");
inline constexpr QTAtomType kMimeInfoFileExtensionTag = MakeFourCharCode("ext ");

inline constexpr SInt32 kMaximumImageSide = 16384;
inline constexpr SInt64 kMaximumImagePixels = SInt64{1} << 26;

// An open graphics importer for a file, its data set to the file's bytes: file types are
// not kept on these file systems, so the importer is the one whose extensions name the
// file's (when it recognises the contents), else the first that recognises the contents.
// cantFindHandler (-2003) when none reads the file; the file's own error when it cannot be
// read. The caller closes the instance.
TOOLBOX_API OSErr GetGraphicsImporterForFile(const FSSpec* theFile, ComponentInstance* gi);

// Points the importer at image data: a 'ptr ' reference (movies.h) whose bytes it copies.
// badDataRefType for another reference type, paramErr for a malformed reference.
TOOLBOX_API ComponentResult GraphicsImportSetDataReference(GraphicsImportComponent importer, Handle dataRef,
                                                           OSType dataRefType);
// How many images the data holds; an error for data the importer cannot read.
TOOLBOX_API ComponentResult GraphicsImportGetImageCount(GraphicsImportComponent importer, UInt32* imageCount);
// Chooses the image the other calls work on, from 1; paramErr for 0. Setting a data
// reference chooses image 1 again.
TOOLBOX_API ComponentResult GraphicsImportSetImageIndex(GraphicsImportComponent importer, UInt32 imageIndex);
// Whether the data is an image of the importer's format that it can read (its signature and
// its header, within the size limits); an error only when there is no data or no importer.
TOOLBOX_API ComponentResult GraphicsImportValidate(GraphicsImportComponent importer, Boolean* valid);
// A new image description of the image (image_compression.h); the caller disposes of it.
TOOLBOX_API ComponentResult GraphicsImportGetImageDescription(GraphicsImportComponent importer,
                                                              ImageDescriptionHandle* description);
// (0, 0, width, height) of the image.
TOOLBOX_API ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent importer, Rect* bounds);
// The port drawn into (null: whatever port is current when drawing); the device is not used.
TOOLBOX_API ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent importer, CGrafPtr port,
                                                    GDHandle device);
// The matrix from image to port coordinates (null: identity).
TOOLBOX_API ComponentResult GraphicsImportSetMatrix(GraphicsImportComponent importer,
                                                    const MatrixRecord* matrix);
// A copy of the region becomes the clip, in port coordinates (null: no clip).
TOOLBOX_API ComponentResult GraphicsImportSetClip(GraphicsImportComponent importer, RgnHandle clip);
// The graphics mode and, when given, the operation colour; paramErr for a mode the drawing
// engine does not carry out.
TOOLBOX_API ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent importer, SInt32 mode,
                                                          const RGBColor* operationColor);
// Decodes the image and draws it. qdNoPortErr when there is no port to draw into.
TOOLBOX_API ComponentResult GraphicsImportDraw(GraphicsImportComponent importer);
// Writes the image to the file in the format of fileType ('PNGf', 'JPEG' at normal quality,
// 'GIFf', 'BMPf'; any other: codecUnimpErr), replacing any file there only once the whole
// new file is written (file_locations.h). The creator and script are accepted and not used.
TOOLBOX_API ComponentResult GraphicsImportExportImageFile(GraphicsImportComponent importer, OSType fileType,
                                                          OSType fileCreator, const FSSpec* file,
                                                          SInt16 scriptTag);
// A new atom container holding the importer's MIME type list; the caller disposes of it.
// badComponentSelector for a component that has none.
TOOLBOX_API ComponentResult GraphicsImportGetMIMETypeList(GraphicsImportComponent importer,
                                                          QTAtomContainer* mimeInfo);

namespace toolbox::quicktime {

// What a reader finds in an image's header.
struct ImageInfo {
    SInt32 width = 0;
    SInt32 height = 0;
    SInt16 depth = 24; // 32 exactly when hasAlpha
    bool hasAlpha = false;
};

// A decoded image: ARGB words in the machine's order, straight alpha, rows from the top.
struct DecodedImage {
    ImageInfo info;
    std::vector<std::uint32_t> pixels; // width × height
};

// The reading side of a graphics importer; tests register their own (components.h).
class TOOLBOX_API ImageReader {
  public:
    virtual ~ImageReader();
    // The codec type of its image descriptions.
    virtual CodecType codecType() const = 0;
    // Whether the bytes start like its format.
    virtual bool Recognises(std::span<const unsigned char> bytes) const = 0;
    // The header's facts; an error for data it cannot read.
    virtual OSErr ReadInfo(std::span<const unsigned char> bytes, ImageInfo& info) const = 0;
    // The whole image.
    virtual OSErr Decode(std::span<const unsigned char> bytes, DecodedImage& image) const = 0;
    // Files of several images: how many, and the header facts and pixels of one (from 1;
    // paramErr past the last). A one-image format keeps these defaults.
    virtual OSErr CountImages(std::span<const unsigned char> bytes, UInt32& count) const;
    virtual OSErr ReadImageInfo(std::span<const unsigned char> bytes, UInt32 index, ImageInfo& info) const;
    virtual OSErr DecodeImage(std::span<const unsigned char> bytes, UInt32 index, DecodedImage& image) const;
};

} // namespace toolbox::quicktime
