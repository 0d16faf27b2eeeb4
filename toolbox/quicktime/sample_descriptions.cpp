// Sample descriptions: the byte order of their fixed fields, stored and in the model.
#include "quicktime/sample_descriptions.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace toolbox::quicktime {

namespace {

// Widths of the fixed fields of a sound description, in order: the common header (size,
// format, six reserved bytes, data reference index), then version 0's fields.
constexpr int kSoundFieldsV0[] = {4, 4, 4, 2, 2, 2, 2, 4, 2, 2, 2, 2, 4};
// Version 1 adds four 32-bit fields.
constexpr int kSoundFieldsV1[] = {4, 4, 4, 4};

// Swaps each field of widths from offset, while the description holds it.
template <std::size_t N>
std::size_t SwapFields(std::vector<unsigned char>& bytes, std::size_t offset, const int (&widths)[N]) {
    for (int width : widths) {
        if (offset > bytes.size() || bytes.size() - offset < static_cast<std::size_t>(width)) return offset;
        if constexpr (std::endian::native == std::endian::little)
            std::reverse(bytes.begin() + offset, bytes.begin() + offset + width);
        offset += width;
    }
    return offset;
}

// The sound description's version in either form: the 16-bit field at offset 16.
SInt16 SoundVersion(const std::vector<unsigned char>& bytes, bool stored) {
    if (bytes.size() < 18) return 0;
    SInt16 version = 0;
    std::memcpy(&version, bytes.data() + 16, 2);
    if (stored) version = ReadBigEndianSigned16(bytes.data() + 16);
    return version;
}

// Converts between the two forms (the same swap both ways).
void Convert(OSType mediaType, std::vector<unsigned char>& bytes, SInt16 version) {
    if (mediaType != SoundMediaType) return;
    const std::size_t end = SwapFields(bytes, 0, kSoundFieldsV0);
    if (version == 1 && end == sizeof(SoundDescription)) SwapFields(bytes, end, kSoundFieldsV1);
}

} // namespace

void StoredToModelDescription(OSType mediaType, std::vector<unsigned char>& description) {
    Convert(mediaType, description, SoundVersion(description, true));
}

void ModelToStoredDescription(OSType mediaType, std::vector<unsigned char>& description) {
    Convert(mediaType, description, SoundVersion(description, false));
}

SInt16 DataReferenceIndexOf(OSType mediaType, const std::vector<unsigned char>& description) {
    if (description.size() < 16) return 0;
    if (mediaType == SoundMediaType) {
        SInt16 index = 0;
        std::memcpy(&index, description.data() + 14, 2);
        return index;
    }
    return ReadBigEndianSigned16(description.data() + 14);
}

} // namespace toolbox::quicktime
