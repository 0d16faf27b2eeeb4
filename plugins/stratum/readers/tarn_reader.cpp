// TARN chunk files: the walk over the chunks into a collection, and the pictures.
#include "readers/tarn_reader.h"

#include "layers/clip_regions.h"
#include "layers/layer_geometry.h"
#include "layers/layer_pictures.h"
#include "readers/importer_choice.h"
#include "readers/tarn_format.h"

#include <cstring>
#include <new>
#include <span>

namespace stratum {

namespace {

// The importer components that last accepted a PNG and a JPEG picture.
Component gPNGImporter = nullptr;
// Like the PNG one it starts null and outlives a single read, so what one picture settles on is at
// hand for later records and later files.
Component gJPEGImporter = nullptr;

// The state of the walk.
class ChunkWalk {
  public:
    // The bytes are viewed, not copied, and records are given pointers into them, so they must
    // stay in place until the pictures have been prepared.
    explicit ChunkWalk(std::span<const unsigned char> data) : data_(data) {}

    // Reads every chunk; false as soon as one is malformed.
    bool Walk() {
        // Chunk moves this forward past at least the 8 header bytes for each accepted chunk, so
        // the loop ends. A container at 0 leads to 8; an unknown chunk at 0 with length 12 leads
        // to 20.
        std::size_t at = 0;
        while (at < data_.size()) {
            if (data_.size() - at < tarn::kChunkHeaderSize) return false;
            const auto tag = static_cast<SInt32>(ReadBigEndian32(data_.data() + at));
            const std::size_t length = ReadBigEndian32(data_.data() + at + 4);
            const std::size_t payload = at + tarn::kChunkHeaderSize;
            if (!Chunk(tag, length, payload, at)) return false;
        }
        // A header must have been seen and its count met exactly: if it announces 3 layers, a file
        // with two layer chunks is refused here, and a fourth layer chunk already fails in
        // NewRecord.
        return at == data_.size() && collection_ != nullptr && layerChunks_ == collection_->capacity;
    }

    // Call this after Walk: it empties the walk's own pointer, and the caller then owns the
    // collection.
    CollectionPointer TakeCollection() { return std::move(collection_); }

  private:
    // Whether length bytes from at lie within the data.
    bool Within(std::size_t at, std::size_t length) const {
        // The first test keeps the subtraction from wrapping, and comparing with the bytes left
        // avoids adding a huge length to at. With 100 bytes and at 92, a length of 8 fits and 9
        // does not.
        return at <= data_.size() && data_.size() - at >= length;
    }

    // Reads one chunk whose payload starts at payload; at becomes the next chunk's start.
    bool Chunk(SInt32 tag, std::size_t length, std::size_t payload, std::size_t& at) {
        switch (tag) {
        case tarn::kFileContainer:
        case tarn::kContainer:
        case tarn::kContainerB:
        case tarn::kContainerC:
            at = payload;
            return true;
        case tarn::kPictureHeader:
            // Setting the next position before the checks does no harm, because Walk stops without
            // using it when this returns false.
            at = payload + tarn::kHeaderSize;
            return length == tarn::kHeaderSize && Within(payload, length) && Header(payload);
        case tarn::kLayer:
            at = payload;
            return NewRecord();
        case tarn::kLayerProperties:
            return Properties(payload, at);
        case tarn::kLayerSelect:
            at = payload + tarn::kSelectSize;
            return length == tarn::kSelectSize && Within(payload, length) && Select(payload);
        case tarn::kRegion:
        case tarn::kButtonRegion:
        case tarn::kToggleRegion:
            at = payload + length;
            return Within(payload, length) && Region(tag, payload, length);
        case tarn::kPicture:
            at = payload + length;
            if (!Within(payload, length) || current_ == nullptr) return false;
            // Only the place of the compressed bytes is noted; PreparePicture opens them after the
            // walk. A second picture for the same record replaces the first. The cast keeps the
            // value, since the data's own length came in as an SInt32.
            current_->compressedPointer = data_.data() + payload;
            current_->compressedSize = static_cast<SInt32>(length);
            return true;
        default: // the unused chunks and every other tag
            at = payload + length;
            return Within(payload, length);
        }
    }

    // The collection, once: a second header would leave the first collection behind.
    bool Header(std::size_t payload) {
        if (collection_ != nullptr) return false;
        const unsigned char* header = data_.data() + payload;
        const auto count = static_cast<SInt32>(ReadBigEndian32(header + tarn::kHeaderCount));
        // Every layer needs a chunk of at least 8 bytes: larger counts are refused before
        // anything is allocated for them.
        if (count < 0 || std::size_t(count) > data_.size() / tarn::kChunkHeaderSize) return false;
        // The count now lies between 0 and one per 8 bytes of data: a file of 36 bytes, just the
        // header chunk, could ask for 4 records at most.
        collection_.reset(ImageLayer_NewCollection(count));
        if (collection_ == nullptr) return false;
        collection_->plainCount = static_cast<SInt32>(ReadBigEndian32(header + tarn::kHeaderPlainCount));
        collection_->extentH = static_cast<SInt32>(ReadBigEndian32(header + tarn::kHeaderExtentH));
        collection_->extentV = static_cast<SInt32>(ReadBigEndian32(header + tarn::kHeaderExtentV));
        collection_->documentWidth =
            static_cast<SInt32>(ReadBigEndian32(header + tarn::kHeaderDocumentWidth));
        collection_->documentHeight =
            static_cast<SInt32>(ReadBigEndian32(header + tarn::kHeaderDocumentHeight));
        collection_->tarnWord = ReadBigEndian16(header + tarn::kHeaderWord);
        return true;
    }

    bool NewRecord() {
        // A layer before the header is malformed, and the capacity bound stops surplus layer
        // chunks before they take a record.
        if (collection_ == nullptr || layerChunks_ >= collection_->capacity) return false;
        current_ = &collection_->records[collection_->count];
        ++collection_->count;
        ++layerChunks_;
        return true;
    }

    bool Select(std::size_t payload) {
        if (collection_ == nullptr) return false;
        const auto number = static_cast<SInt32>(ReadBigEndian32(data_.data() + payload));
        if (number < 1 || number > collection_->capacity) return false;
        // Numbers start at 1, so 1 means records[0]. The collection's count is untouched: after
        // three layers and a select of 1, the next layer chunk still takes the fourth record.
        current_ = &collection_->records[number - 1];
        return true;
    }

    // The properties run to the name's last byte, whatever their length field says.
    bool Properties(std::size_t payload, std::size_t& at) {
        // The fixed part is checked first because the name's length is read from its last byte;
        // the second check then covers the name. The record is not touched until both have passed.
        if (current_ == nullptr || !Within(payload, tarn::kPropertiesFixedSize)) return false;
        const unsigned char* fields = data_.data() + payload;
        const std::size_t nameLength = fields[tarn::kPropertyNameLength];
        if (!Within(payload, tarn::kPropertiesFixedSize + nameLength)) return false;
        LayerRecord& record = *current_;
        record.x = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyX));
        record.y = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyY));
        record.width = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyWidth));
        record.height = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyHeight));
        record.flags = ReadBigEndian32(fields + tarn::kPropertyFlags);
        record.reserved = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyReserved));
        // In a big-endian field the lowest byte comes last, at offset 3: the bytes 0, 0, 0, 200
        // give an opacity of 200.
        record.opacity = fields[tarn::kPropertyOpacity + 3];
        record.jpegQuality = fields[tarn::kPropertyJpegQuality + 3];
        record.blendKey = ReadBigEndian32(fields + tarn::kPropertyBlendKey);
        record.format = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyFormat));
        record.childCount = static_cast<SInt32>(ReadBigEndian32(fields + tarn::kPropertyChildCount));
        record.isSet = record.childCount > 0 ? 1 : 0;
        // The name is stored with its length in front and no terminator. The length came from a
        // single byte, so it is at most 255 and the cast loses nothing.
        record.name[0] = static_cast<unsigned char>(nameLength);
        std::memcpy(record.name + 1, fields + tarn::kPropertiesFixedSize, nameLength);
        // A name of 5 bytes puts the next chunk 50 bytes after the payload's start; an empty name
        // puts it at 45.
        at = payload + tarn::kPropertiesFixedSize + nameLength;
        return true;
    }

    // A region payload checked by the region reader; a later one of the same kind replaces
    // (and releases) the earlier.
    bool Region(SInt32 tag, std::size_t payload, std::size_t length) {
        if (current_ == nullptr || length > tarn::kLargestRegionPayload) return false;
        // The payload is unpacked into a fresh region, so a malformed one leaves the record's
        // earlier region as it was.
        RgnHandle region = NewRgn();
        if (region == nullptr) return false;
        if (UnflattenRegion(data_.subspan(payload, length), region) != noErr) {
            DisposeRgn(region);
            return false;
        }
        // Chunk passes only the three region tags here, so what remains after the first two is the
        // toggle region.
        RgnHandle& slot = tag == tarn::kRegion         ? current_->region
                          : tag == tarn::kButtonRegion ? current_->buttonRegion
                                                       : current_->toggleRegion;
        OS_ClipRegion_Free(slot);
        // From here the record holds the region, so this method must not dispose of it.
        slot = region;
        return true;
    }

    std::span<const unsigned char> data_;
    CollectionPointer collection_;
    // Null until the first layer or select chunk; properties, regions and pictures are refused
    // until then. It points into the collection's records and does not own them.
    LayerRecord* current_ = nullptr;
    SInt32 layerChunks_ = 0;
};

// Prepares one record's picture; false when drawing it fails.
bool PreparePicture(LayerCollection& collection, LayerRecord& record, bool drawNow) {
    Handle reference = NewPointerDataReference(record.compressedPointer, record.compressedSize);
    if (reference == nullptr) return false;
    // Any format other than JPEG shares the PNG choice, including the 32-bit PNG that is told
    // apart further down.
    Component& remembered = record.format == kFormatJPEG ? gJPEGImporter : gPNGImporter;
    GraphicsImportComponent importer = OpenAcceptingImporter(reference, remembered);
    // The reference is needed only to find and open the importer, so it is released on both
    // outcomes before the result is looked at.
    DisposeHandle(reference);
    if (importer == nullptr) return true; // no importer takes it: no picture
    if (!drawNow) {
        // The importer stays open and now belongs to the record, so this path must not close it.
        record.importer = importer;
        ++collection.deferredCount;
        return true;
    }
    OSErr status = noErr;
    // A record without a picture size gets no image, and that counts as success.
    if (HasPictureSize(record)) {
        GWorldPtr image = nullptr;
        status = RenderImporterPicture(importer, record.width, record.height, record.format == kFormatPNG32,
                                       image);
        record.image = image;
    }
    // When drawing at once, the importer is closed whether or not the drawing worked; only the
    // status decides the result.
    CloseComponent(importer);
    return status == noErr;
}

} // namespace

LayerCollection* ImageLayer_ReadTARNFile(const void* data, SInt32 length, bool drawNow) {
    if (data == nullptr || length <= 0) return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::unique_ptr<unsigned char[]> copy;
    if (!drawNow) {
        // Deferred pictures are decoded later from our own copy.
        copy.reset(new (std::nothrow) unsigned char[std::size_t(length)]);
        if (copy == nullptr) return nullptr;
        std::memcpy(copy.get(), bytes, std::size_t(length));
        bytes = copy.get();
    }
    // The walk reads the private copy when pictures are deferred, so the pointers it stores refer
    // to the copy and not to the caller's data.
    ChunkWalk walk(std::span(bytes, std::size_t(length)));
    const bool read = walk.Walk();
    CollectionPointer collection = walk.TakeCollection();
    if (!read || collection == nullptr) return nullptr;
    // Moving the pointer does not move the bytes, so the records' pointers into the copy stay
    // valid. This is null when drawing at once.
    collection->ownedData = std::move(copy);
    // On failure the collection's owning pointer releases it together with the pictures prepared
    // so far.
    if (!ImageLayer_TARNCreateImages(collection.get(), drawNow)) return nullptr;
    // The caller's data may go once the read returns: nothing may keep pointing into it.
    if (drawNow)
        for (SInt32 index = 0; index < collection->count; ++index)
            collection->records[index].compressedPointer = nullptr;
    return collection.release();
}

// Stops at the first failure; records handled before it keep their images or importers, and
// releasing them is left to the collection's owner.
int ImageLayer_TARNCreateImages(LayerCollection* collection, bool drawNow) {
    for (SInt32 index = 0; index < collection->count; ++index) {
        LayerRecord& record = collection->records[index];
        // Records without a picture chunk are normal and are passed over.
        if (record.compressedPointer == nullptr) continue;
        if (!PreparePicture(*collection, record, drawNow)) return 0;
    }
    return 1;
}

} // namespace stratum
