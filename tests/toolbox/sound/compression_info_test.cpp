// Sound Manager: packet layouts answered by GetCompressionInfo.
#include <toolbox/sound.h>

#include <gtest/gtest.h>

namespace {

// Checks GetCompressionInfo with a table in which one row holds both a request and its full
// answer. The fields up to sampleSize are passed to the call; the rest are compared with the
// record it fills. A second test covers refused requests and what they leave in the record.
struct LayoutCase {
    const char* name;
    SInt16 compressionID;
    OSType format;
    SInt16 channels;
    SInt16 sampleSize;
    OSType resolvedFormat;
    SInt16 resolvedID;
    UInt16 samplesPerPacket, bytesPerPacket, bytesPerFrame, bytesPerSample;
};

TEST(GetCompressionInfo, AnswersEachFormatsPacketLayout) {
    // Where packets have a fixed size, bytesPerFrame is bytesPerPacket times channels: in24 stereo
    // gives 3 * 2 = 6, ima4 stereo 34 * 2 = 68. The variable format answers 0 for both.
    // bytesPerSample describes the decoded sample, so alaw asked for with 8 bits still answers 2.
    const LayoutCase cases[] = {
        {"8-bit raw mono", -1, k8BitOffsetBinaryFormat, 1, 8, k8BitOffsetBinaryFormat, notCompressed, 1, 1, 1,
         1},
        {"16-bit twos stereo", -1, k16BitBigEndianFormat, 2, 16, k16BitBigEndianFormat, notCompressed, 1, 2,
         4, 2},
        {"8-bit twos mono", 0, k16BitBigEndianFormat, 1, 8, k16BitBigEndianFormat, notCompressed, 1, 1, 1, 1},
        {"16-bit sowt stereo", -1, k16BitLittleEndianFormat, 2, 16, k16BitLittleEndianFormat, notCompressed,
         1, 2, 4, 2},
        {"NONE 8-bit is raw", 0, kSoundNotCompressed, 1, 8, k8BitOffsetBinaryFormat, notCompressed, 1, 1, 1,
         1},
        {"NONE 16-bit is twos", 0, kSoundNotCompressed, 2, 16, k16BitBigEndianFormat, notCompressed, 1, 2, 4,
         2},
        {"in24 stereo", -1, k24BitFormat, 2, 24, k24BitFormat, notCompressed, 1, 3, 6, 3},
        {"fl32 mono", -1, kFloat32Format, 1, 32, kFloat32Format, notCompressed, 1, 4, 4, 4},
        {"ulaw stereo", -1, kULawCompression, 2, 16, kULawCompression, fixedCompression, 1, 1, 2, 2},
        {"alaw mono", -1, kALawCompression, 1, 8, kALawCompression, fixedCompression, 1, 1, 1, 2},
        {"ima4 stereo", -1, kIMACompression, 2, 16, kIMACompression, fixedCompression, 64, 34, 68, 2},
        {"ima4 mono", -1, kIMACompression, 1, 16, kIMACompression, fixedCompression, 64, 34, 34, 2},
        {"mp3 is variable", -2, kMPEGLayer3Format, 2, 16, kMPEGLayer3Format, variableCompression, 1152, 0, 0,
         2},
    };
    for (const LayoutCase& c : cases) {
        CompressionInfo info;
        // A failed call ends the test here, since the comparisons below need a filled record.
        ASSERT_EQ(GetCompressionInfo(c.compressionID, c.format, c.channels, c.sampleSize, &info), noErr)
            << c.name;
        EXPECT_EQ(info.recordSize, 20) << c.name;
        EXPECT_EQ(info.format, c.resolvedFormat) << c.name;
        EXPECT_EQ(info.compressionID, c.resolvedID) << c.name;
        EXPECT_EQ(info.samplesPerPacket, c.samplesPerPacket) << c.name;
        EXPECT_EQ(info.bytesPerPacket, c.bytesPerPacket) << c.name;
        EXPECT_EQ(info.bytesPerFrame, c.bytesPerFrame) << c.name;
        EXPECT_EQ(info.bytesPerSample, c.bytesPerSample) << c.name;
    }
}

TEST(GetCompressionInfo, RefusesUnknownFormatsAndBadArgumentsWithAZeroRecord) {
    CompressionInfo info;
    // A nonzero value goes in first, so the 0 read after the failure proves that the call cleared
    // the field.
    info.samplesPerPacket = 7;
    EXPECT_EQ(GetCompressionInfo(-1, MakeFourCharCode("MAC9"), 2, 16, &info), siInvalidCompression);
    EXPECT_EQ(info.samplesPerPacket, 0);
    EXPECT_EQ(GetCompressionInfo(-1, k16BitBigEndianFormat, 0, 16, &info), paramErr);
    EXPECT_EQ(GetCompressionInfo(-1, k16BitBigEndianFormat, 2, 0, &info), paramErr);
    // A refused call leaves 0 here where a successful one leaves 20.
    EXPECT_EQ(info.recordSize, 0);
    EXPECT_EQ(GetCompressionInfo(-1, k16BitBigEndianFormat, 2, 16, nullptr), paramErr);
}

} // namespace
