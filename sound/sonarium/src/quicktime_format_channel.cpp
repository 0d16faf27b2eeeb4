// The audio format on a Sound Manager channel: installing it, and pointing the
// scheduled-sound header at the bytes of each buffer to play.
#include "audio_buffer.h"
#include "quicktime_format.h"

#include <platcore/os.h>
#include <toolbox/memory.h>
#include <toolbox/sound_manager.h>

#include <algorithm>
#include <cstring>

namespace {

// Encode and base frequency of the header the output schedules: a compressed header
// recorded at middle C (the base frequency is not used for scheduled sound).
constexpr UInt8 kBaseFrequency = 60;

// Reports a Sound Manager failure and answers it as the engine's code.
long Reported(OSErr error) {
    if (error != noErr) OS_Debug_ReportError(error);
    return error;
}

} // namespace

long CQuickTimeFormat::InitSoundChannel(CSoundOutputHandler* output, SndChannel* channel,
                                        ExtendedScheduledSoundHeader* header, CSoundInputHandler*) {
    CmpSoundHeader& sound = header->u;
    sound = CmpSoundHeader{};
    sound.samplePtr = nullptr;
    sound.numChannels = static_cast<UInt32>(std::max<short>(fChannelCount, 0));
    sound.sampleRate = fRate;
    sound.loopStart = sound.loopEnd = 0;
    sound.encode = cmpSH;
    sound.baseFrequency = kBaseFrequency;
    sound.numFrames = 0;
    sound.format = fDataFormat;
    sound.compressionID = fCompressionInfo.compressionID;
    sound.packetSize = static_cast<SInt16>(fCompressionInfo.bytesPerPacket * 8);
    sound.sampleSize = fSampleSize;

    SndCommand install{soundCmd, 0, reinterpret_cast<std::intptr_t>(&sound)};
    if (const OSErr installed = SndDoImmediate(channel, &install); installed != noErr)
        return Reported(installed);

    // Without the packet layout the channel goes by the header alone.
    if (SndSetInfo(channel, siCompressionInfo, &fCompressionInfo) == noErr &&
        fDecompressionAtoms != nullptr) {
        HLock(fDecompressionAtoms);
        const OSErr atoms = SndSetInfo(channel, siDecompressionParams, fDecompressionAtoms);
        HUnlock(fDecompressionAtoms);
        if (atoms != noErr) return Reported(atoms);
    }

    header->flags = kScheduledSoundDoCallBack;
    header->reserved = 0;
    header->callBackParam1 = 0;
    header->callBackParam2 = reinterpret_cast<std::intptr_t>(output);
    header->recordSize = sizeof(ExtendedScheduledSoundHeader);
    header->extendedFlags = 0;
    header->bufferSize = 0;
    if (IsVariableCompressed()) {
        header->flags = kScheduledSoundDoCallBack | kScheduledSoundExtendedHdr;
        header->extendedFlags = kExtendedSoundBufferSizeValid;
    }
    return 0;
}

long CQuickTimeFormat::SetupPlayBuffer(CAudioBuffer* buffer, SndChannel*,
                                       ExtendedScheduledSoundHeader* header, CSoundInputHandler*,
                                       unsigned long start, unsigned long limit) {
    // Bytes relative to the buffer's data: the play part, narrowed to start and limit.
    // The span never reaches past the play part, and the last packet it holds is the
    // limit's own (the limit is the last byte of its packet; a resume starts after it).
    const unsigned long source = buffer->fSourceOffset;
    const unsigned long playEnd = buffer->fPlayOffset + buffer->fPlayLength;
    unsigned long first = buffer->fPlayOffset;
    if (start > source) first = std::max(first, start - source);
    unsigned long end = playEnd;
    if (limit >= source && limit != 0) end = std::min(end, limit - source + 1);
    first = std::min(first, end);
    const unsigned long bytes = end - first;

    header->u.samplePtr = reinterpret_cast<Ptr>(buffer->fData + first);
    header->u.numFrames = static_cast<UInt32>(BytesToFrame(static_cast<long>(bytes)));
    if (IsVariableCompressed()) {
        header->extendedFlags = kExtendedSoundBufferSizeValid;
        header->flags |= kScheduledSoundExtendedHdr;
        header->bufferSize = static_cast<SInt32>(bytes);
    }
    return 0;
}

unsigned long CQuickTimeFormat::RepeatPlayBytes(ExtendedScheduledSoundHeader* header, unsigned char* block,
                                                unsigned long blockBytes) {
    // Whole frames of packets only: a variable format's bytes need not cut where they end.
    if (IsVariableCompressed() || block == nullptr || header->u.samplePtr == nullptr) return 1;
    const unsigned long frameBytes = static_cast<unsigned long>(fCompressionInfo.bytesPerPacket) *
                                     static_cast<unsigned long>(std::max<short>(fChannelCount, 0));
    const std::uint64_t bytes = std::uint64_t{header->u.numFrames} * frameBytes;
    if (bytes == 0 || bytes > blockBytes / 2) return 1;
    const unsigned long copies = blockBytes / static_cast<unsigned long>(bytes);
    for (unsigned long copy = 0; copy < copies; ++copy)
        std::memcpy(block + copy * bytes, header->u.samplePtr, static_cast<std::size_t>(bytes));
    header->u.samplePtr = reinterpret_cast<Ptr>(block);
    header->u.numFrames = static_cast<UInt32>(header->u.numFrames * copies);
    return copies;
}
