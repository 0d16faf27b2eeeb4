// The integer form of a region, both ways (see region_form.h).
#include "regions/region_form.h"

#include <toolbox/types.h>

#include <algorithm>
#include <cstddef>

namespace vessa::regions {

namespace {

constexpr uint16_t kOrderMarker = 0xFFFF;
constexpr std::size_t kMarkerBytes = 2;

// The element with its two 16-bit halves exchanged.
uint32_t swapHalves(uint32_t element) {
    return (element << 16) | (element >> 16);
}

} // namespace

OSErr EncodeRegionForm(RgnHandle region, std::vector<int32_t>& form) {
    form.clear();
    std::vector<unsigned char> record;
    if (OSErr result = FlattenRegion(region, record); result != noErr) return result;
    // The marker, the record and zeros up to a whole number of elements.
    std::size_t count = (record.size() + 5) / 4;
    std::vector<unsigned char> bytes(count * 4, 0);
    WriteBigEndian16(bytes.data(), kOrderMarker);
    std::copy(record.begin(), record.end(), bytes.begin() + kMarkerBytes);
    form.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        form.push_back(ReadBigEndianSigned32(&bytes[index * 4]));
    return noErr;
}

OSErr DecodeRegionForm(std::span<const int32_t> form, RgnHandle region, FormOrder& order) {
    if (form.empty()) return rgnDataErr;
    auto first = static_cast<uint32_t>(form[0]);
    FormOrder found;
    if ((first >> 16) == kOrderMarker)
        found = FormOrder::Plain;
    else if ((first & 0xFFFF) == kOrderMarker)
        found = FormOrder::Swapped;
    else
        return rgnDataErr;
    auto element = [&](std::size_t index) {
        auto value = static_cast<uint32_t>(form[index]);
        return found == FormOrder::Plain ? value : swapHalves(value);
    };

    // S is signed 16-bit: a size word of 0x8000 or more is no size.
    auto size = static_cast<int16_t>(element(0) & 0xFFFF);
    if (size < kSmallestRecord || std::size_t(size) + kMarkerBytes > form.size() * 4) return rgnDataErr;
    std::size_t used = kMarkerBytes + std::size_t(size);
    std::vector<unsigned char> bytes((used + 3) / 4 * 4);
    for (std::size_t index = 0; index * 4 < used; ++index)
        WriteBigEndian32(&bytes[index * 4], element(index));
    std::span<const unsigned char> record(bytes.data() + kMarkerBytes, std::size_t(size));
    if (UnflattenRegion(record, region) != noErr) return rgnDataErr;
    order = found;
    return noErr;
}

void SwapFormHalves(std::span<int32_t> form) {
    for (int32_t& element : form)
        element = static_cast<int32_t>(swapHalves(static_cast<uint32_t>(element)));
}

} // namespace vessa::regions
