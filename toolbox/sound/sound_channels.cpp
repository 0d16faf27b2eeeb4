// Sound Manager: the channel calls, the default output volume and the output's settings.
#include "sound/headless_audio_output.h"

#include <toolbox/memory.h>
#include <toolbox/movies.h>

#include <algorithm>
#include <memory>

using toolbox::sound::HeadlessOutput;
using toolbox::sound::Mixer;
using toolbox::sound::Voice;

namespace {

// Whether bytes are a list of atoms: each a big-endian 32-bit size (8 or more, header
// included) and a type, the sizes adding up to the bytes exactly.
bool AreAtoms(std::span<const unsigned char> bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        UInt32 size = 0;
        if (!ReadBigEndian32At(bytes, offset, size) || size < 8 || size > bytes.size() - offset) return false;
        offset += size;
    }
    return true;
}

// Whether a 'cmfa' layout is the one the channel decodes its format with: the same
// samples and bytes per packet (variable formats have no fixed packet bytes), and frames
// of whole packets. A block ADPCM format's packet is a block of any size, holding the
// samples its size gives.
bool LayoutIsKnown(const CompressionInfo& info) {
    if (const UInt32 samples = AdpcmBlockSamples(info.format, info.bytesPerPacket); samples != 0)
        return info.samplesPerPacket == samples && info.bytesPerFrame % info.bytesPerPacket == 0;
    CompressionInfo known;
    const SInt16 sampleBits = static_cast<SInt16>(std::max<UInt16>(info.bytesPerSample, 1) * 8);
    if (GetCompressionInfo(fixedCompression, info.format, 1, sampleBits, &known) != noErr) return false;
    if (info.samplesPerPacket != known.samplesPerPacket) return false;
    if (known.compressionID == variableCompression) return true;
    return info.bytesPerPacket == known.bytesPerPacket && info.bytesPerFrame % info.bytesPerPacket == 0;
}

// Carries out one command on a voice (the mixer's lock is held).
OSErr DoCommand(Voice& voice, const SndCommand& command) {
    switch (command.cmd) {
    case nullCmd:
        return noErr;
    case quietCmd:
        voice.Quiet();
        return noErr;
    case flushCmd:
        voice.Flush();
        return noErr;
    case volumeCmd:
        voice.SetVolume(static_cast<UInt32>(command.param2));
        return noErr;
    case getVolumeCmd:
        if (command.param2 == 0) return paramErr;
        *reinterpret_cast<long*>(command.param2) = static_cast<long>(voice.Volume());
        return noErr;
    case rateMultiplierCmd:
        voice.SetRate(static_cast<UnsignedFixed>(command.param2));
        return noErr;
    case soundCmd:
        if (command.param2 == 0) return paramErr;
        return voice.Install(*reinterpret_cast<const CmpSoundHeader*>(command.param2));
    case scheduledSoundCmd:
        if (command.param2 == 0) return paramErr;
        return voice.Schedule(*reinterpret_cast<const ScheduledSoundHeader*>(command.param2));
    default:
        return paramErr;
    }
}

} // namespace

SndCallBackUPP NewSndCallBackUPP(SndCallBackProcPtr routine) {
    return routine;
}

void DisposeSndCallBackUPP(SndCallBackUPP) {}

OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32, SndCallBackUPP userRoutine) {
    if (chan == nullptr || synth != sampledSynth) return paramErr;
    std::unique_ptr<SndChannel> made;
    SndChannelPtr record = *chan;
    if (record == nullptr) {
        made = std::make_unique<SndChannel>();
        record = made.get();
    }
    if (const OSErr result = Mixer::Shared().NewChannel(record, userRoutine, made != nullptr);
        result != noErr)
        return result;
    made.release(); // the voice owns it now
    *chan = record;
    return noErr;
}

OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow) {
    return Mixer::Shared().DisposeChannel(chan, quietNow);
}

OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd) {
    if (cmd == nullptr) return paramErr;
    return Mixer::Shared().WithVoice(chan, [cmd](Voice& voice) { return DoCommand(voice, *cmd); });
}

OSErr SndChannelStatus(SndChannelPtr chan, SInt16 theLength, SCStatus* theStatus) {
    if (theStatus == nullptr || theLength < static_cast<SInt16>(sizeof(SCStatus))) return paramErr;
    return Mixer::Shared().WithVoice(chan, [theStatus](Voice& voice) {
        *theStatus = SCStatus{};
        theStatus->scChannelBusy = voice.Busy();
        theStatus->scChannelPaused = voice.Rate() == 0;
        return noErr;
    });
}

OSErr SndSetInfo(SndChannelPtr chan, OSType selector, const void* infoPtr) {
    if (infoPtr == nullptr) return paramErr;
    if (selector == siCompressionInfo) {
        // The header names the format and the channel knows its packets: the info is
        // checked against them, and a layout the channel would decode wrongly refused.
        if (!LayoutIsKnown(*static_cast<const CompressionInfo*>(infoPtr))) return siInvalidCompression;
        return Mixer::Shared().WithVoice(chan, [](Voice&) { return noErr; });
    }
    if (selector == siDecompressionParams) {
        Handle atoms = static_cast<Handle>(const_cast<void*>(infoPtr));
        const Size size = GetHandleSize(atoms);
        if (MemError() != noErr) return paramErr;
        std::vector<unsigned char> bytes(*atoms, *atoms + size);
        if (!AreAtoms(bytes)) return paramErr;
        return Mixer::Shared().WithVoice(chan, [&bytes](Voice& voice) {
            voice.SetDecompressionAtoms(std::move(bytes));
            return noErr;
        });
    }
    return siUnknownInfoType;
}

OSErr GetDefaultOutputVolume(SInt32* level) {
    if (level == nullptr) return paramErr;
    *level = Mixer::Shared().defaultOutputVolume.load();
    return noErr;
}

OSErr SetDefaultOutputVolume(SInt32 level) {
    Mixer::Shared().defaultOutputVolume.store(level);
    return noErr;
}

// ---- The output's settings (sound_output.h) ----

void SetSoundOutputKind(SoundOutputKind kind) {
    Mixer::Shared().SetKind(kind);
}

SoundOutputKind GetSoundOutputKind() {
    return Mixer::Shared().Kind();
}

bool SoundOutputIsOpen() {
    return Mixer::Shared().DeviceOpen();
}

void StartHeadlessSoundCapture() {
    toolbox::sound::HeadlessCapture::Start();
}

std::vector<SInt16> TakeHeadlessSoundCapture() {
    return toolbox::sound::HeadlessCapture::Take();
}

void SyncHeadlessSoundOutput() {
    if (Mixer::Shared().WithHeadless([](HeadlessOutput& output) { output.Sync(); }))
        WaitForInterruptExecutorIdle();
}
