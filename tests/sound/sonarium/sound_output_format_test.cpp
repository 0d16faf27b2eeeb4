// The audio format on a Sound Manager channel: the compressed header and callback
// fields InitSoundChannel installs for linear, fixed and variable formats, and the
// bytes SetupPlayBuffer points the header at, from the sample pointer through the
// limit's packet and never past the buffer's play part.
#include "output_fixture.h"
#include "sound_signals.h"

#include <cstring>

namespace {

using output_fixture::OutputRig;
using namespace sound_signals;

class FormatOnChannel : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockSource(&clock_); // nothing plays: the clock stands
        SetSoundOutputKind(SoundOutputKind::headless);
    }
    void TearDown() override {
        SetSoundOutputKind(SoundOutputKind::sdl);
        SetClockSource(nullptr);
    }

    ManualClock clock_;
};

struct InitCase {
    const char* name;
    std::string (*path)();
    OSType format;
    UInt32 channels;
    SInt16 compressionID;
    SInt32 flags, extendedFlags;
};

const InitCase kInitCases[] = {
    {"16-bit WAV", [] { return SineWav(2, 1.0); }, k16BitLittleEndianFormat, 2, notCompressed,
     kScheduledSoundDoCallBack, 0},
    {"IMA 4:1 AIFF-C",
     [] {
         ImaSine(1, 1.0);
         return Scratch::Shared().Path("sine-1-" + std::to_string(1.0) + ".aifc");
     },
     kIMACompression, 1, fixedCompression, kScheduledSoundDoCallBack, 0},
    {"MP3", [] { return Mp3Sine(1.0); }, kMPEGLayer3Format, 2, variableCompression,
     kScheduledSoundDoCallBack | kScheduledSoundExtendedHdr, kExtendedSoundBufferSizeValid},
};

TEST_F(FormatOnChannel, InitSoundChannelInstallsTheCompressedHeaderAndTheOutputAsCallbackParameter) {
    for (const InitCase& c : kInitCases) {
        SCOPED_TRACE(c.name);
        OutputRig rig(c.path());
        rig.Locked([&] { rig.output->Open(rig.input); });
        ASSERT_EQ(rig.output->GetError(), 0);
        ASSERT_EQ(rig.output->fSoundChannelOpen, 1);
        const ExtendedScheduledSoundHeader& header = rig.output->fSoundHeader;
        CQuickTimeFormat& format = *rig.input->Format();
        EXPECT_EQ(header.u.encode, cmpSH);
        EXPECT_EQ(header.u.baseFrequency, 60);
        EXPECT_EQ(header.u.loopStart + header.u.loopEnd, 0u);
        EXPECT_EQ(header.u.format, c.format);
        EXPECT_EQ(header.u.numChannels, c.channels);
        EXPECT_EQ(header.u.sampleRate, format.fRate);
        EXPECT_EQ(header.u.sampleSize, format.fSampleSize);
        EXPECT_EQ(header.u.compressionID, c.compressionID);
        EXPECT_EQ(header.u.packetSize, format.fCompressionInfo.bytesPerPacket * 8); // bits of a packet
        EXPECT_EQ(header.flags, c.flags);
        EXPECT_EQ(header.extendedFlags, c.extendedFlags);
        EXPECT_EQ(header.reserved, 0);
        EXPECT_EQ(header.callBackParam1, 0);
        EXPECT_EQ(header.callBackParam2, reinterpret_cast<std::intptr_t>(rig.output));
        // The first buffer went out: the header points into it and the channel took it.
        EXPECT_EQ(rig.output->State(), kOutputPlaying);
        CAudioBuffer& first = *rig.input->Buffers()[0];
        EXPECT_EQ(header.u.samplePtr, reinterpret_cast<Ptr>(first.fData + first.fPlayOffset));
    }
}

// A looping sound of 5 frames (20 bytes) that its input hands out whole goes to the
// channel as the 204 copies that fill the output's loop block, one completion for them
// all, and has looped; played once it is scheduled from its buffer as it is.
TEST_F(FormatOnChannel, AShortWholeLoopIsScheduledAsTheCopiesThatFillTheLoopBlock) {
    MakeWith("loop-5.wav", {"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", "@out", "synth", "5s",
                            "sine", "3000", "vol", "0.5"});
    const std::string loop = Scratch::Shared().Path("loop-5.wav");
    for (const bool looping : {true, false}) {
        SCOPED_TRACE(looping ? "looping" : "once");
        OutputRig rig(loop);
        rig.channel->fLooping = looping ? 1 : 0;
        rig.Open();
        ASSERT_EQ(rig.output->GetError(), 0);
        const ExtendedScheduledSoundHeader& header = rig.output->fSoundHeader;
        const CAudioBuffer& buffer = *rig.input->Buffers()[0];
        const unsigned char* sound = buffer.fData + buffer.fPlayOffset;
        ASSERT_EQ(buffer.fPlayLength, 20u);
        if (!looping) {
            EXPECT_EQ(header.u.samplePtr, reinterpret_cast<Ptr>(const_cast<unsigned char*>(sound)));
            EXPECT_EQ(header.u.numFrames, 5u);
            EXPECT_EQ(rig.channel->fLoopedFlag.load(), 0);
            continue;
        }
        constexpr unsigned long kCopies = kLoopBlockBytes / 20;
        EXPECT_EQ(header.u.samplePtr, reinterpret_cast<Ptr>(rig.output->fLoopBlock));
        EXPECT_EQ(header.u.numFrames, 5 * kCopies);
        for (unsigned long copy = 0; copy < kCopies; ++copy)
            ASSERT_EQ(std::memcmp(rig.output->fLoopBlock + 20 * copy, sound, 20), 0) << copy;
        EXPECT_EQ(rig.channel->fLoopedFlag.load(), 1);
    }
}

TEST_F(FormatOnChannel, AnOpenThatFailsToInstallTheFormatGivesTheChannelBack) {
    OutputRig rig(SineWav(2, 1.0));
    const unsigned char malformed[] = {0, 0, 0, 40, 'f', 'r', 'm', 'a', 1, 2, 3, 4}; // claims 40 bytes
    Handle atoms = nullptr;
    ASSERT_EQ(PtrToHand(malformed, &atoms, sizeof malformed), noErr);
    rig.input->Format()->fDecompressionAtoms = atoms; // the format disposes it
    rig.Open();
    EXPECT_EQ(rig.output->GetError(), paramErr);
    EXPECT_EQ(rig.output->fSoundChannelOpen, 0);
    EXPECT_EQ(rig.output->fOpened, 0);
    EXPECT_FALSE(SoundOutputIsOpen()) << "the channel was kept";
}

// A buffer of 16-bit stereo (4 bytes a frame) at stream position 1000 whose first 44
// bytes are not sound: 4000 bytes play from byte 44.
struct SetupCase {
    const char* name;
    unsigned long start, limit; // stream positions; 0 for none
    unsigned long firstByte;    // expected, relative to the buffer's data
    UInt32 frames;
};

const SetupCase kSetupCases[] = {
    {"the play part", 0, 0, 44, 1000},
    {"from a start", 2044, 0, 1044, 750},
    {"through a limit's packet", 0, 1443, 44, 100},
    {"from a start through a limit", 2044, 2443, 1044, 100},
    {"a limit past the play part", 0, 9999, 44, 1000},
    {"a start before the play part", 1010, 0, 44, 1000},
    {"a limit before the start", 3044, 2043, 1044, 0},
};

TEST_F(FormatOnChannel, SetupPlayBufferPlaysFromTheSamplePointerThroughTheLimitsPacket) {
    OutputRig rig(SineWav(2, 1.0));
    CQuickTimeFormat& format = *rig.input->Format();
    ASSERT_EQ(format.fBytesPerFrame, 4u);
    CAudioBuffer* buffer = CBufferPool::GetBuffer(kPlayAudioBuffer, 4044, 0);
    buffer->fSourceOffset = 1000;
    buffer->fDataLength = 4044;
    buffer->fPlayOffset = 44;
    buffer->fPlayLength = 4000;
    for (const SetupCase& c : kSetupCases) {
        SCOPED_TRACE(c.name);
        ExtendedScheduledSoundHeader header;
        ASSERT_EQ(format.SetupPlayBuffer(buffer, nullptr, &header, rig.input, c.start, c.limit), 0);
        EXPECT_EQ(header.u.samplePtr, reinterpret_cast<Ptr>(buffer->fData + c.firstByte));
        EXPECT_EQ(header.u.numFrames, c.frames);
        EXPECT_EQ(header.flags & kScheduledSoundExtendedHdr, 0);
    }

    // A variable format counts bytes in the extended header instead.
    OutputRig mp3(Mp3Sine(1.0));
    ExtendedScheduledSoundHeader header;
    header.flags = kScheduledSoundDoCallBack;
    ASSERT_EQ(mp3.input->Format()->SetupPlayBuffer(buffer, nullptr, &header, mp3.input, 2044, 0), 0);
    EXPECT_EQ(header.u.samplePtr, reinterpret_cast<Ptr>(buffer->fData + 1044));
    EXPECT_EQ(header.u.numFrames, mp3.input->Format()->BytesToFrame(3000)); // the byte size rules
    EXPECT_EQ(header.flags, kScheduledSoundDoCallBack | kScheduledSoundExtendedHdr);
    EXPECT_EQ(header.extendedFlags, kExtendedSoundBufferSizeValid);
    EXPECT_EQ(header.bufferSize, 3000);
    CBufferPool::ReleaseBuffer(buffer, 0, 0);
}

const auto* const kEngine = ::testing::AddGlobalTestEnvironment(new output_fixture::EngineEnvironment);

} // namespace
