// Plays random bytes through a Sound Manager channel on the headless output. The first
// byte picks the format (every kind a channel decodes), the next two where the bytes are
// cut into two scheduled buffers, the rest are the sound. The clock is moved by hand far
// enough for both buffers to be decoded and mixed, then a quiet and a flush leave the
// channel empty for the next input.
#include <toolbox/clock.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/sound_manager.h>
#include <toolbox/sound_output.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace {

struct FuzzFormat {
    OSType format;
    UInt32 channels;
    SInt16 sampleSize, packetSize, compressionID;
    std::size_t frameBytes; // 0: a variable format, cut anywhere
};

const FuzzFormat kFormats[] = {
    {k16BitBigEndianFormat, 1, 16, 16, notCompressed, 2},
    {k16BitBigEndianFormat, 2, 16, 16, notCompressed, 4},
    {k16BitBigEndianFormat, 1, 8, 8, notCompressed, 1},
    {k8BitOffsetBinaryFormat, 2, 8, 8, notCompressed, 2},
    {k16BitLittleEndianFormat, 2, 16, 16, notCompressed, 4},
    {k24BitFormat, 1, 24, 24, notCompressed, 3},
    {kFloat32Format, 2, 32, 32, notCompressed, 8},
    {kFloat64Format, 1, 64, 64, notCompressed, 8},
    {kULawCompression, 1, 16, 8, fixedCompression, 1},
    {kALawCompression, 2, 16, 8, fixedCompression, 2},
    {kIMACompression, 1, 16, 272, fixedCompression, 34},
    {kIMACompression, 2, 16, 272, fixedCompression, 68},
    {kMPEGLayer3Format, 2, 16, 0, variableCompression, 0},
};

std::atomic<int> gCompletions{0};

void Completed(SndChannelPtr, SndCommand*) {
    gCompletions.fetch_add(1);
}

// One channel on the headless output for the whole run, on a clock moved by hand.
SndChannelPtr Channel(ManualClock& clock) {
    static SndChannelPtr channel = [&clock] {
        SetClockSource(&clock);
        SetSoundOutputKind(SoundOutputKind::headless);
        SndChannelPtr made = nullptr;
        return SndNewChannel(&made, sampledSynth, 0, NewSndCallBackUPP(&Completed)) == noErr ? made : nullptr;
    }();
    return channel;
}

OSErr Do(SndChannelPtr channel, UInt16 cmd, std::intptr_t param2) {
    SndCommand command{cmd, 0, param2};
    return SndDoImmediate(channel, &command);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ManualClock clock;
    SndChannelPtr channel = Channel(clock);
    if (channel == nullptr || size < 3) return 0;
    const FuzzFormat& format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    const std::size_t soundBytes = size - 3;
    const unsigned char* sound = data + 3;
    std::size_t cut = ((std::size_t(data[1]) << 8) | data[2]) % (soundBytes + 1);
    if (format.frameBytes != 0) cut -= cut % format.frameBytes;

    CmpSoundHeader installed;
    installed.numChannels = format.channels;
    installed.sampleRate = 22050u << 16;
    installed.format = format.format;
    installed.compressionID = format.compressionID;
    installed.packetSize = format.packetSize;
    installed.sampleSize = format.sampleSize;
    if (Do(channel, soundCmd, reinterpret_cast<std::intptr_t>(&installed)) != noErr) return 0;

    ExtendedScheduledSoundHeader headers[2];
    const std::size_t begins[2] = {0, cut}, ends[2] = {cut, soundBytes};
    for (int index = 0; index < 2; ++index) {
        ExtendedScheduledSoundHeader& header = headers[index];
        header.u = installed;
        header.u.samplePtr = reinterpret_cast<Ptr>(const_cast<unsigned char*>(sound + begins[index]));
        header.flags = kScheduledSoundDoCallBack;
        const std::size_t bytes = ends[index] - begins[index];
        if (format.frameBytes == 0) {
            header.flags |= kScheduledSoundExtendedHdr;
            header.extendedFlags = kExtendedSoundBufferSizeValid;
            header.bufferSize = static_cast<SInt32>(bytes);
        } else {
            header.u.numFrames = static_cast<UInt32>(bytes / format.frameBytes);
        }
        Do(channel, scheduledSoundCmd, reinterpret_cast<std::intptr_t>(&header));
    }
    // A fourth of a second of the clock decodes and mixes most of a few kilobytes.
    clock.AdvanceMicroseconds(250000);
    SyncHeadlessSoundOutput();
    Do(channel, quietCmd, 0);
    Do(channel, flushCmd, 0);
    WaitForInterruptExecutorIdle();
    return 0;
}
