// Graphics importers: the calls on an open 'grip' instance (graphics_importers.h). The
// instance's state lives in the Component Manager's instance record.
#include "quicktime/component_registry.h"
#include "quicktime/drawing_engine.h"

#include "images/image_formats.h"

#include <toolbox/movies.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace toolbox::quicktime;

namespace toolbox::quicktime {

ImageReader::~ImageReader() = default;

// The default for formats with one image per file: a header that reads means a count of 1. On
// failure count is left as it was.
OSErr ImageReader::CountImages(std::span<const unsigned char> bytes, UInt32& count) const {
    ImageInfo info;
    if (OSErr status = ReadInfo(bytes, info); status != noErr) return status;
    count = 1;
    return noErr;
}

// Image indexes start at 1. A reader that does not override this has only image 1, and any other
// index is paramErr.
OSErr ImageReader::ReadImageInfo(std::span<const unsigned char> bytes, UInt32 index, ImageInfo& info) const {
    return index == 1 ? ReadInfo(bytes, info) : OSErr{paramErr};
}

OSErr ImageReader::DecodeImage(std::span<const unsigned char> bytes, UInt32 index,
                               DecodedImage& image) const {
    return index == 1 ? Decode(bytes, image) : OSErr{paramErr};
}

} // namespace toolbox::quicktime

namespace {

// The state of an importer that has data; an error otherwise.
OSErr WithData(GraphicsImportComponent importer, GraphicsImporterState*& state) {
    OSErr result = noErr;
    state = GraphicsImporterOf(importer, result);
    if (state == nullptr) return result;
    // The state is filled in even when the answer is paramErr, so callers must go by the result
    // and not by the pointer.
    return state->hasData ? OSErr{noErr} : OSErr{paramErr};
}

// The current image's header facts, read from the importer's copy of the data.
OSErr InfoOf(const GraphicsImporterState& state, ImageInfo& info) {
    // GraphicsImportSetImageIndex sets no upper limit, so an index beyond the file's images is
    // first met here or in DecodeCurrent, and refusing it is the reader's task.
    return state.reader->ReadImageInfo(state.data, state.imageIndex, info);
}

// The current image's pixels.
OSErr DecodeCurrent(const GraphicsImporterState& state, DecodedImage& image) {
    return state.reader->DecodeImage(state.data, state.imageIndex, image);
}

} // namespace

ComponentResult GraphicsImportSetDataReference(GraphicsImportComponent importer, Handle dataRef,
                                               OSType dataRefType) {
    OSErr result = noErr;
    GraphicsImporterState* state = GraphicsImporterOf(importer, result);
    if (state == nullptr) return result;
    if (dataRefType != PointerDataHandlerSubType) return badDataRefType;
    // Checked before the copy, so a handle shorter than the record is never read past its end.
    if (GetHandleSize(dataRef) < Size(sizeof(PointerDataRefRecord))) return paramErr;
    PointerDataRefRecord reference;
    std::memcpy(&reference, *dataRef, sizeof reference);
    // Null data is accepted only with length 0, which leaves the importer holding empty data that
    // still counts as data.
    if (reference.dataLength < 0 || (reference.data == nullptr && reference.dataLength > 0)) return paramErr;
    try {
        const auto* first = static_cast<const unsigned char*>(reference.data);
        // The importer keeps its own copy, so the caller may free or change its bytes, and the
        // handle, after this returns.
        state->data.assign(first, first + reference.dataLength);
    } catch (const std::bad_alloc&) {
        // A throwing assign does not promise to keep the old contents, so the importer is marked
        // as having no data rather than left with bytes of uncertain state.
        state->hasData = false;
        return memFullErr;
    }
    state->hasData = true;
    // New data goes back to the first image, so an index chosen earlier is lost: set the data
    // reference first and the index after it.
    state->imageIndex = 1;
    return noErr;
}

ComponentResult GraphicsImportGetImageCount(GraphicsImportComponent importer, UInt32* imageCount) {
    GraphicsImporterState* state = nullptr;
    if (OSErr status = WithData(importer, state); status != noErr) return status;
    if (imageCount == nullptr) return paramErr;
    return state->reader->CountImages(state->data, *imageCount);
}

ComponentResult GraphicsImportSetImageIndex(GraphicsImportComponent importer, UInt32 imageIndex) {
    OSErr result = noErr;
    GraphicsImporterState* state = GraphicsImporterOf(importer, result);
    if (state == nullptr) return result;
    // Only 0 is refused. The call works before any data is set, when there is no count to compare
    // with.
    if (imageIndex == 0) return paramErr;
    state->imageIndex = imageIndex;
    return noErr;
}

ComponentResult GraphicsImportValidate(GraphicsImportComponent importer, Boolean* valid) {
    GraphicsImporterState* state = nullptr;
    if (OSErr status = WithData(importer, state); status != noErr) return status;
    if (valid == nullptr) return paramErr;
    // A file the reader rejects is an answer, not an error: *valid becomes false and the result
    // stays noErr. ReadInfo runs only if Recognises agrees, and the current image index plays no
    // part.
    ImageInfo info;
    *valid = state->reader->Recognises(state->data) && state->reader->ReadInfo(state->data, info) == noErr;
    return noErr;
}

ComponentResult GraphicsImportGetImageDescription(GraphicsImportComponent importer,
                                                  ImageDescriptionHandle* description) {
    GraphicsImporterState* state = nullptr;
    if (OSErr status = WithData(importer, state); status != noErr) return status;
    if (description == nullptr) return paramErr;
    ImageInfo info;
    if (OSErr status = InfoOf(*state, info); status != noErr) return status;
    ImageDescriptionFields fields;
    // Fields not set here keep the defaults of ImageDescriptionFields.
    fields.codecType = state->reader->codecType();
    fields.width = static_cast<SInt16>(info.width);
    fields.height = static_cast<SInt16>(info.height);
    fields.depth = info.depth;
    // The field is a signed 32-bit number, so data longer than INT32_MAX bytes is recorded as
    // INT32_MAX instead of wrapping negative.
    fields.dataSize = static_cast<SInt32>(std::min<std::size_t>(state->data.size(), INT32_MAX));
    Handle made = NewHandleClear(image_description::kSize);
    if (made == nullptr) return memFullErr;
    // Until *description is set the handle belongs to this function, so a failed write disposes
    // it. On success the caller owns it.
    if (OSErr status = WriteImageDescription(made, fields); status != noErr) {
        DisposeHandle(made);
        return status;
    }
    *description = made;
    return noErr;
}

ComponentResult GraphicsImportGetNaturalBounds(GraphicsImportComponent importer, Rect* bounds) {
    GraphicsImporterState* state = nullptr;
    if (OSErr status = WithData(importer, state); status != noErr) return status;
    if (bounds == nullptr) return paramErr;
    ImageInfo info;
    if (OSErr status = InfoOf(*state, info); status != noErr) return status;
    *bounds = Rect{0, 0, static_cast<SInt16>(info.height), static_cast<SInt16>(info.width)};
    return noErr;
}

ComponentResult GraphicsImportSetGWorld(GraphicsImportComponent importer, CGrafPtr port, GDHandle) {
    OSErr result = noErr;
    GraphicsImporterState* state = GraphicsImporterOf(importer, result);
    // Only the pointer is kept, so the port must outlive its use by GraphicsImportDraw. Null
    // selects whichever port is current at the time of drawing. No data is needed yet.
    if (state != nullptr) state->port = port;
    return result;
}

ComponentResult GraphicsImportSetMatrix(GraphicsImportComponent importer, const MatrixRecord* matrix) {
    OSErr result = noErr;
    GraphicsImporterState* state = GraphicsImporterOf(importer, result);
    if (state == nullptr) return result;
    // Null puts the identity matrix back, undoing an earlier one.
    if (matrix != nullptr)
        state->matrix = *matrix;
    else
        SetIdentityMatrix(&state->matrix);
    return noErr;
}

ComponentResult GraphicsImportSetClip(GraphicsImportComponent importer, RgnHandle clip) {
    OSErr result = noErr;
    GraphicsImporterState* state = GraphicsImporterOf(importer, result);
    if (state == nullptr) return result;
    // Null removes the clip.
    if (clip == nullptr) {
        state->clip.reset();
        return noErr;
    }
    // The region is copied so that the caller may alter or dispose its own. The copy is made
    // before the old clip is dropped, so when NewRgn fails the earlier clip still applies.
    RgnHandle copy = NewRgn();
    if (copy == nullptr) return memFullErr;
    CopyRgn(clip, copy);
    state->clip.reset(copy);
    return noErr;
}

ComponentResult GraphicsImportSetGraphicsMode(GraphicsImportComponent importer, SInt32 mode,
                                              const RGBColor* operationColor) {
    OSErr result = noErr;
    GraphicsImporterState* state = GraphicsImporterOf(importer, result);
    if (state == nullptr) return result;
    // The range is tested before narrowing: 65536 cast to SInt16 would become 0 and be judged as
    // mode 0.
    if (mode < INT16_MIN || mode > INT16_MAX || !DrawableMode(static_cast<SInt16>(mode))) return paramErr;
    state->mode = static_cast<SInt16>(mode);
    // A null colour keeps the one set before.
    if (operationColor != nullptr) state->operationColour = *operationColor;
    return noErr;
}

ComponentResult GraphicsImportDraw(GraphicsImportComponent importer) {
    GraphicsImporterState* state = nullptr;
    if (OSErr status = WithData(importer, state); status != noErr) return status;
    // Resolved on each draw, so an importer without a port of its own follows changes of the
    // current port.
    GrafPtr port = state->port != nullptr ? state->port : CurrentPort();
    if (port == nullptr) return qdNoPortErr;
    DecodedImage image;
    if (OSErr status = DecodeCurrent(*state, image); status != noErr) return status;
    DrawRequest request;
    request.sourceRect =
        Rect{0, 0, static_cast<SInt16>(image.info.height), static_cast<SInt16>(image.info.width)};
    // The importer holds a single colour, so it fills both colour roles of the request. The
    // decompression calls instead take the two from the current port's opColor and backColor.
    request.matrix = state->matrix;
    request.mode = state->mode;
    request.operationColour = state->operationColour;
    request.transparentColour = state->operationColour;
    request.clip = state->clip.get();
    request.clipPort = port;
    // Decoded rows are packed, so the width serves as both the words per row and the width. The
    // source only points into image, which must live until DrawPixels returns.
    const SourcePixels source{image.pixels.data(), image.info.width, image.info.width, image.info.height};
    return DrawPixels(source, port->pixMap, request);
}

ComponentResult GraphicsImportExportImageFile(GraphicsImportComponent importer, OSType fileType, OSType,
                                              const FSSpec* file, SInt16) {
    GraphicsImporterState* state = nullptr;
    if (OSErr status = WithData(importer, state); status != noErr) return status;
    // Looked up before decoding, so an unsupported file type costs no decode.
    const toolbox::images::ImageFormat* format = toolbox::images::FormatForFileType(fileType);
    if (format == nullptr) return codecUnimpErr;
    if (file == nullptr) return paramErr;
    DecodedImage image;
    // The image is exported as decoded: the importer's matrix, clip, mode and port are not
    // applied.
    if (OSErr status = DecodeCurrent(*state, image); status != noErr) return status;
    const toolbox::images::PixelsToEncode pixels{image.pixels.data(), image.info.width, image.info.width,
                                                 image.info.height, image.info.hasAlpha};
    std::vector<unsigned char> bytes;
    // Encoding goes to memory first, so a failure here returns before the file on disk is touched.
    if (OSErr status = format->encode(pixels, codecNormalQuality, bytes); status != noErr) return status;
    return toolbox::files::ReplaceFileContents(*file, bytes);
}

ComponentResult GraphicsImportGetMIMETypeList(GraphicsImportComponent importer, QTAtomContainer* mimeInfo) {
    return MIMETypeListOf(importer, GraphicsImporterComponentType, mimeInfo);
}
