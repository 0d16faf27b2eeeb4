// Sound Manager: the table of packet layouts behind GetCompressionInfo.
#include <toolbox/sound.h>

#include <array>

namespace {

// One known format: its compression id and packet layout per channel. A bytesPerPacket
// of 0 with a non-variable id means "the sample size in whole bytes" (linear formats).
struct FormatLayout {
    OSType format;
    SInt16 compressionID;
    UInt16 samplesPerPacket;
    UInt16 bytesPerPacket; // per channel; 0 for linear (from the sample size) and variable
    UInt16 bytesPerSample; // decoded sample; 0 for linear (from the sample size)
};

constexpr std::array kFormatLayouts{
    FormatLayout{k8BitOffsetBinaryFormat, notCompressed, 1, 0, 0},
    FormatLayout{k16BitBigEndianFormat, notCompressed, 1, 0, 0},
    FormatLayout{k16BitLittleEndianFormat, notCompressed, 1, 0, 0},
    FormatLayout{k24BitFormat, notCompressed, 1, 3, 3},
    FormatLayout{k32BitFormat, notCompressed, 1, 4, 4},
    FormatLayout{kFloat32Format, notCompressed, 1, 4, 4},
    FormatLayout{kFloat64Format, notCompressed, 1, 8, 8},
    FormatLayout{kULawCompression, fixedCompression, 1, 1, 2},
    FormatLayout{kALawCompression, fixedCompression, 1, 1, 2},
    FormatLayout{kIMACompression, fixedCompression, 64, 34, 2},
    FormatLayout{kMPEGLayer3Format, variableCompression, 1152, 0, 2},
};

// The layout of format, or null.
const FormatLayout* FindLayout(OSType format) {
    for (const FormatLayout& layout : kFormatLayouts)
        if (layout.format == format) return &layout;
    return nullptr;
}

} // namespace

OSErr GetCompressionInfo(SInt16 compressionID, OSType format, SInt16 numChannels, SInt16 sampleSize,
                         CompressionInfoPtr info) {
    if (info == nullptr) return paramErr;
    *info = CompressionInfo{};
    if (numChannels <= 0 || sampleSize <= 0) return paramErr;
    if (format == kSoundNotCompressed)
        format = sampleSize <= 8 ? k8BitOffsetBinaryFormat : k16BitBigEndianFormat;
    const FormatLayout* layout = FindLayout(format);
    if (layout == nullptr) return siInvalidCompression;

    const auto sampleBytes = static_cast<UInt16>((sampleSize + 7) / 8);
    info->recordSize = sizeof(CompressionInfo);
    info->format = format;
    info->compressionID = layout->compressionID;
    info->samplesPerPacket = layout->samplesPerPacket;
    if (layout->compressionID != variableCompression) {
        info->bytesPerPacket = layout->bytesPerPacket != 0 ? layout->bytesPerPacket : sampleBytes;
        info->bytesPerFrame = static_cast<UInt16>(info->bytesPerPacket * numChannels);
    }
    info->bytesPerSample = layout->bytesPerSample != 0 ? layout->bytesPerSample : sampleBytes;
    return noErr;
}
