// The flattened region form, both ways: inversion rows written from pixman's bands,
// and a checking reader that rebuilds the bands from the rows.
//
// Layout (big-endian 16-bit words): size, top, left, bottom, right, then rows of
// y, x..., 0x7FFF and a final 0x7FFF. A row lists the x positions where coverage
// differs from the row above it, so a row's coverage is the running parity of
// every row so far. 0x7FFF marks ends, so no coordinate of a row can be 32767.
#include "quickdraw/region_record.h"

#include <toolbox/memory.h>
#include <toolbox/quickdraw.h>

#include <algorithm>
#include <cstring>

using namespace toolbox::quickdraw;

namespace {

constexpr UInt16 kEndMarker = 0x7FFF;
constexpr std::size_t kHeaderBytes = 10;
constexpr std::size_t kLargestFlattened = 32767;         // the size word is read as signed
constexpr std::size_t kMostBoxes = std::size_t{1} << 20; // refuse data that explodes into boxes

// Symmetric difference of two ascending lists of distinct positions.
std::vector<int32_t> FlipPositions(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> result;
    result.reserve(a.size() + b.size());
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

// One inversion row of the flattened form.
struct InversionRow {
    int32_t y;
    std::vector<int32_t> positions;
};

// The inversion rows of a region with more than one box.
std::vector<InversionRow> InversionRows(pixman_region32_t* region) {
    std::vector<InversionRow> rows;
    int count = 0;
    pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    std::vector<int32_t> previous;
    int32_t previousBottom = 0;
    for (int index = 0; index < count;) {
        int32_t top = boxes[index].y1, bottom = boxes[index].y2;
        std::vector<int32_t> current;
        for (; index < count && boxes[index].y1 == top; ++index) {
            current.push_back(boxes[index].x1);
            current.push_back(boxes[index].x2);
        }
        // Boxes that touch inside a band are merged by pixman, so positions are distinct.
        if (!previous.empty() && previousBottom != top) {
            rows.push_back({previousBottom, previous});
            previous.clear();
        }
        std::vector<int32_t> flipped = FlipPositions(previous, current);
        if (!flipped.empty()) rows.push_back({top, std::move(flipped)});
        previous = std::move(current);
        previousBottom = bottom;
    }
    if (!previous.empty()) rows.push_back({previousBottom, previous});
    return rows;
}

// Appends a big-endian word.
void PutWord(std::vector<unsigned char>& data, int32_t value) {
    unsigned char bytes[2];
    WriteBigEndian16(bytes, static_cast<UInt16>(value));
    data.insert(data.end(), bytes, bytes + 2);
}

// Reads the flattened rows after the header into banded boxes; noErr or the reason.
OSErr ReadRows(std::span<const unsigned char> record, const Rect& bounds,
               std::vector<pixman_box32_t>& boxes) {
    std::size_t offset = kHeaderBytes;
    std::vector<int32_t> coverage;
    int32_t previousY = INT32_MIN;
    UInt16 word = 0;
    while (true) {
        if (!ReadBigEndian16At(record, offset, word)) return rgnDataErr;
        offset += 2;
        if (word == kEndMarker) break;
        int32_t y = static_cast<SInt16>(word);
        if (y <= previousY || y < bounds.top || y > bounds.bottom) return rgnDataErr;
        if (!coverage.empty()) {
            if (boxes.size() + coverage.size() / 2 > kMostBoxes) return rgnOverflowErr;
            for (std::size_t index = 0; index < coverage.size(); index += 2)
                boxes.push_back({coverage[index], previousY, coverage[index + 1], y});
        }
        std::vector<int32_t> positions;
        while (true) {
            if (!ReadBigEndian16At(record, offset, word)) return rgnDataErr;
            offset += 2;
            if (word == kEndMarker) break;
            int32_t x = static_cast<SInt16>(word);
            if (x < bounds.left || x > bounds.right) return rgnDataErr;
            if (!positions.empty() && x <= positions.back()) return rgnDataErr;
            positions.push_back(x);
        }
        if (positions.size() % 2 != 0) return rgnDataErr;
        coverage = FlipPositions(coverage, positions);
        previousY = y;
    }
    // Every flip must be closed again, and the record must end exactly after the last marker.
    if (!coverage.empty() || offset != record.size()) return rgnDataErr;
    return noErr;
}

} // namespace

// Bytes of the region's flattened form.
Size GetRegionFlattenedSize(RgnHandle region) {
    if (region == nullptr || pixman_region32_n_rects(&region->region) <= 1) return kHeaderBytes;
    Size size = kHeaderBytes + 2;
    for (const InversionRow& row : InversionRows(&region->region))
        size += 4 + 2 * static_cast<Size>(row.positions.size());
    return size;
}

// Writes the flattened form of the region.
OSErr FlattenRegion(RgnHandle region, std::vector<unsigned char>& data) {
    data.clear();
    if (region == nullptr) return nilHandleErr;
    Rect bounds;
    GetRegionBounds(region, &bounds);
    bool rectangular = pixman_region32_n_rects(&region->region) <= 1;
    if (!rectangular && (bounds.right == kEndMarker || bounds.bottom == kEndMarker)) return rgnOverflowErr;
    Size size = GetRegionFlattenedSize(region);
    if (static_cast<std::size_t>(size) > kLargestFlattened) return rgnOverflowErr;
    data.reserve(static_cast<std::size_t>(size));
    PutWord(data, static_cast<int32_t>(size));
    PutWord(data, bounds.top);
    PutWord(data, bounds.left);
    PutWord(data, bounds.bottom);
    PutWord(data, bounds.right);
    if (rectangular) return noErr;
    for (const InversionRow& row : InversionRows(&region->region)) {
        PutWord(data, row.y);
        for (int32_t position : row.positions)
            PutWord(data, position);
        PutWord(data, kEndMarker);
    }
    PutWord(data, kEndMarker);
    return noErr;
}

// Replaces the region with the flattened one; leaves it alone when the data is bad.
OSErr UnflattenRegion(std::span<const unsigned char> data, RgnHandle region) {
    if (region == nullptr) return nilHandleErr;
    UInt16 sizeWord = 0;
    if (!ReadBigEndian16At(data, 0, sizeWord) || data.size() < kHeaderBytes) return rgnDataErr;
    std::size_t size = sizeWord;
    if (size < kHeaderBytes || size % 2 != 0 || size > data.size()) return rgnDataErr;
    std::span<const unsigned char> record = data.first(size);
    Rect bounds{ReadBigEndianSigned16(&record[2]), ReadBigEndianSigned16(&record[4]),
                ReadBigEndianSigned16(&record[6]), ReadBigEndianSigned16(&record[8])};
    if (bounds.bottom < bounds.top || bounds.right < bounds.left) return rgnDataErr;
    if (size == kHeaderBytes) {
        RectRgn(region, &bounds);
        return noErr;
    }
    std::vector<pixman_box32_t> boxes;
    if (OSErr result = ReadRows(record, bounds, boxes); result != noErr) return result;
    SetRegionFromBoxes(&region->region, boxes);
    return noErr;
}

// Flattens into a Memory Manager handle, resizing it to the flattened size.
OSErr RgnToHandle(RgnHandle region, Handle flattened) {
    std::vector<unsigned char> data;
    if (OSErr result = FlattenRegion(region, data); result != noErr) return result;
    SetHandleSize(flattened, static_cast<Size>(data.size()));
    if (OSErr result = MemError(); result != noErr) return result;
    std::memcpy(*flattened, data.data(), data.size());
    return noErr;
}

// Reads a region from a Memory Manager handle holding the flattened form.
OSErr HandleToRgn(Handle flattened, RgnHandle region) {
    Size size = GetHandleSize(flattened);
    if (OSErr result = MemError(); result != noErr) return result;
    return UnflattenRegion(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(*flattened),
                                                          static_cast<std::size_t>(size)),
                           region);
}
