// Photoshop documents: the header, the walk over the layer records with their names and
// sets, and the order of the kept records. Numbers in the file are big-endian.
//
// Layer sets in the file: a boundary record (flags 0x38 all set) opens a set below its
// members, and the next boundary closes it above them carrying the set's name; sets never
// nest here, a boundary inside a set closes it. The file lists layers bottom first, so the
// kept records are reversed at the end: top-most first, each set directly before its
// members.
#include "readers/psd_reader.h"

#include "layers/layer_geometry.h"
#include "layers/name_options.h"
#include "readers/layer_names.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace stratum {

SInt16 gImageLayer_AlwaysCreateRegion = 1;
UInt8 gImageLayer_AlphaValue = 1;

namespace {

using Bytes = std::span<const unsigned char>;

// Header fields (offsets from the start of the file).
constexpr std::size_t kVersionOffset = 4, kReservedOffset = 6, kHeightOffset = 14, kWidthOffset = 18,
                      kHeaderSize = 26;
// Layer record fields (offsets from the record's start, after the 6-byte channel entries
// where noted by "+ 6c").
constexpr std::size_t kRecordFixedSize = 34; // without channel entries and extra data
constexpr std::size_t kChannelEntrySize = 6;
constexpr unsigned char kHiddenBit = 0x02, kSetBoundaryBits = 0x38;

using Reader = BigEndianCursor;

// The "luni" name among the additional layer information blocks between at and end, if any.
void ReadUnicodeName(Bytes data, std::size_t at, std::size_t end, LayerRecord& record) {
    while (at + 12 <= end && std::memcmp(data.data() + at, "8BIM", 4) == 0) {
        const UInt32 length = ReadBigEndian32(data.data() + at + 8);
        const std::size_t body = at + 12;
        if (length > end - body) return;
        if (std::memcmp(data.data() + at + 4, "luni", 4) == 0 && length >= 4) {
            const UInt32 units = ReadBigEndian32(data.data() + body);
            if (units > (length - 4) / 2) return;
            Utf16BigEndianToName(data.data() + body + 4, units, record.name);
            return;
        }
        at = body + length;
    }
}

// Reads one layer record at reader.at() into record; false when it is malformed. The reader
// ends at the next record.
bool ReadRecord(Reader& reader, LayerRecord& record, SInt64& height64) {
    if (!reader.Has(18)) return false;
    const auto top = static_cast<SInt32>(reader.U32());
    const auto left = static_cast<SInt32>(reader.U32());
    const auto bottom = static_cast<SInt32>(reader.U32());
    const auto right = static_cast<SInt32>(reader.U32());
    const UInt16 channels = reader.U16();
    reader.Skip(std::size_t{channels} * kChannelEntrySize);
    if (!reader.Has(16) || std::memcmp(reader.data().data() + reader.at(), "8BIM", 4) != 0) return false;
    reader.Skip(4);
    record.y = top;
    record.x = left;
    height64 = SInt64{bottom} - top;
    record.height = ClampedToInt32(height64);
    record.width = ClampedToInt32(SInt64{right} - left);
    record.blendKey = reader.U32();
    const unsigned char* fields = reader.data().data() + reader.at();
    record.opacity = fields[0];
    if ((fields[2] & kHiddenBit) == 0) record.flags |= kLayerVisible;
    record.isSet = (fields[2] & kSetBoundaryBits) == kSetBoundaryBits ? 1 : 0;
    reader.Skip(4);
    const UInt32 extraLength = reader.U32();
    const std::size_t extraStart = reader.at();
    if (!reader.Has(extraLength)) return false;
    const std::size_t next = extraStart + extraLength;
    // Inside the extra data: mask data, blending ranges, the padded name, then blocks.
    reader.Skip(reader.U32());
    reader.Skip(reader.U32());
    if (!reader.Has(1)) return false;
    const std::size_t nameLength = reader.data()[reader.at()];
    if (!reader.Has(1 + nameLength)) return false;
    SystemTextToName(reader.data().data() + reader.at() + 1, nameLength, record.name);
    const std::size_t padded = (1 + nameLength + 3) / 4 * 4;
    if (reader.failed()) return false;
    if (reader.at() + padded <= next) ReadUnicodeName(reader.data(), reader.at() + padded, next, record);
    reader.MoveTo(next);
    return true;
}

// The walk over the records; false when the file is malformed.
bool ReadRecords(Reader& reader, SInt32 records, LayerCollection& collection, bool removeInvisible) {
    bool inSet = false;
    SInt32 members = 0;
    for (SInt32 index = 0; index < records; ++index) {
        // A record that is not kept is overwritten by the next one.
        LayerRecord& record = collection.records[collection.count];
        record = LayerRecord{};
        record.regionWanted = gImageLayer_AlwaysCreateRegion != 0 ? 1 : 0;
        SInt64 height = 0;
        if (!ReadRecord(reader, record, height)) return false;
        ImageLayer_ParseName(record.name, record);
        record.fileIndex = index + 1;
        const bool hidden = (record.flags & kLayerVisible) == 0;
        if (record.isSet) {
            if (!inSet) {
                inSet = true;
                members = 0;
                continue;
            }
            inSet = false;
            if (record.ignore || (removeInvisible && hidden)) {
                collection.count -= members;
            } else if (members > 0) {
                record.childCount = members;
                ++collection.count;
            }
            continue;
        }
        const bool ignored =
            height == 0 || record.ignore ||
            (record.flags & (kLayerNoImage | kLayerNoRegion)) == (kLayerNoImage | kLayerNoRegion) ||
            (removeInvisible && hidden);
        if (ignored) continue;
        ++collection.count;
        if (inSet) ++members;
        ++collection.plainCount;
    }
    return true;
}

} // namespace

LayerCollection* ImageLayer_ReadPSDFile(const void* data, SInt32 length, int compress, int removeInvisible) {
    if (data == nullptr || length < SInt32(kHeaderSize)) return nullptr;
    Reader reader(Bytes(static_cast<const unsigned char*>(data), std::size_t(length)));
    const unsigned char* bytes = reader.data().data();
    static constexpr unsigned char kZeros[6] = {};
    if (std::memcmp(bytes, "8BPS", 4) != 0 || ReadBigEndian16(bytes + kVersionOffset) != 1 ||
        std::memcmp(bytes + kReservedOffset, kZeros, 6) != 0)
        return nullptr;
    const auto height = static_cast<SInt32>(ReadBigEndian32(bytes + kHeightOffset));
    const auto width = static_cast<SInt32>(ReadBigEndian32(bytes + kWidthOffset));
    reader.MoveTo(kHeaderSize);
    reader.Skip(reader.U32()); // colour mode data
    reader.Skip(reader.U32()); // image resources
    reader.Skip(8);            // layer and mask information length, layer information length
    const auto signedCount = static_cast<SInt16>(reader.U16());
    if (reader.failed()) return nullptr;
    const SInt32 records = signedCount < 0 ? -SInt32{signedCount} : signedCount;
    // Every record takes at least 34 bytes: a count the data cannot hold is refused before
    // anything is allocated for it.
    if (std::size_t(records) * kRecordFixedSize > reader.data().size() - reader.at()) return nullptr;
    CollectionPointer collection(ImageLayer_NewCollection(records));
    if (collection == nullptr) return nullptr;
    collection->documentWidth = width;
    collection->documentHeight = height;
    if (!ReadRecords(reader, records, *collection, removeInvisible != 0) || collection->count == 0)
        return nullptr;
    std::reverse(collection->records.get(), collection->records.get() + collection->count);
    if (ImageLayer_AnalyzeLayers(collection.get()) != 0) return nullptr;
    if (ImageLayer_DrawPSDFile(collection.get(), data, length, compress) != noErr) return nullptr;
    if (ImageLayer_OptimizeLayers(collection.get()) != noErr) return nullptr;
    return collection.release();
}

void ImageLayer_ProcessUserEvents() {}

} // namespace stratum
