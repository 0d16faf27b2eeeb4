// Sound Manager: sound channels that play scheduled buffers of sampled sound through the
// audio device (SDL2 audio, or the headless output of sound_output.h), whatever the
// display backend.
//
// A channel plays one buffer after another. The caller installs a format (soundCmd with
// a compressed sound header), then schedules buffers (scheduledSoundCmd with a scheduled
// sound header pointing at the bytes). With kScheduledSoundDoCallBack the channel's
// completion routine is called for each buffer once its last byte has entered the mix,
// ahead of the device: a buffer scheduled from that completion plays on without a gap.
// The bytes must stay valid until the completion (or a flush or quiet) and are never
// read past the length the header gives.
//
// Completion routines run on the interrupt executor (interrupt_executor.h), one at a
// time and never on the audio device's thread; they may schedule, flush, quiet and set
// volume or rate, but not make or dispose channels. flushCmd and quietCmd stop at once
// and call no completion, not even one already due.
//
// How many bytes a buffer holds: numFrames sample frames for linear formats (frames of
// numChannels samples of sampleSize bits), numFrames packets of every channel for fixed
// compressions (packetSize bits per channel), and, for variable compressions (MPEG
// layer 3), the bufferSize of an extended header with kExtendedSoundBufferSizeValid. Decoders keep their
// state from one buffer to the next, so a buffer may end in the middle of a compressed frame.
//
// Formats: 'raw ' (unsigned 8-bit), 'twos' (signed big-endian, 8 to 32 bits), 'sowt'
// (signed little-endian), 'NONE' (raw at 8 bits, twos above), 'in24', 'in32', 'fl32',
// 'fl64', 'ulaw', 'alaw', 'ima4' and '.mp3', decoded by FFmpeg and resampled to the
// device's rate. The rate multiplier (16.16) changes speed and pitch together; 0 holds
// the sound where it is. Volumes are 8.8 per side, left in the low 16 bits and right in
// the high 16 bits of a 32-bit word, 0x0100 is unity and gains above it saturate. Every
// channel is mixed into the one device and scaled by the default output volume.
//
// All functions may be called from any thread; channels are made and disposed only
// outside completion routines.
#pragma once

#include <toolbox/sound.h>

#include <cstdint>

// ---- Commands ----

enum : UInt16 {
    nullCmd = 0,
    quietCmd = 3,           // stop the buffer playing, at once, without its completion
    flushCmd = 4,           // drop the buffers not yet begun and every pending completion
    callBackCmd = 13,       // what a completion routine receives
    volumeCmd = 46,         // param2: the volume word (see the file comment)
    getVolumeCmd = 47,      // param2: address of a long that receives the volume word
    scheduledSoundCmd = 52, // param2: address of a ScheduledSoundHeader
    soundCmd = 80,          // param2: address of a CmpSoundHeader: installs its format
    rateMultiplierCmd = 86  // param2: 16.16 rate multiplier; 0 holds the sound
};

// A command. param2 is pointer-wide: it carries addresses as well as numbers.
struct SndCommand {
    UInt16 cmd = nullCmd;
    SInt16 param1 = 0;
    std::intptr_t param2 = 0;
};

struct SndChannel;
using SndChannelPtr = SndChannel*;
// A completion routine: the channel and a callBackCmd whose parameters are the finished
// buffer's callBackParam1 (low 16 bits) and callBackParam2.
using SndCallBackProcPtr = void (*)(SndChannelPtr chan, SndCommand* cmd);
using SndCallBackUPP = SndCallBackProcPtr;

// The caller's record of a channel (made by the caller or by SndNewChannel).
struct SndChannel {
    SndChannel* nextChan = nullptr;    // free for the owner's use
    std::intptr_t channelID = 0;       // the Sound Manager's id of the channel; 0 until made
    SndCallBackUPP callBack = nullptr; // the completion routine given to SndNewChannel
    std::intptr_t userInfo = 0;        // free for the owner's use
    SInt16 qLength = 0;                // scheduled buffers the channel holds at once (0: stdQLength)
};

inline constexpr SInt16 stdQLength = 128;
inline constexpr SInt16 sampledSynth = 5; // the only synthesizer: sampled sound

// ---- Sound headers ----

enum : UInt8 {
    cmpSH = 0xFE // compressed sound header: the format is named by format and compressionID
};

// A compressed sound header: the format of the bytes at samplePtr and how many to play.
struct CmpSoundHeader {
    Ptr samplePtr = nullptr; // first byte to play
    UInt32 numChannels = 0;
    UnsignedFixed sampleRate = 0;      // 16.16 samples per second
    UInt32 loopStart = 0, loopEnd = 0; // not used: scheduled buffers never loop
    UInt8 encode = cmpSH;
    UInt8 baseFrequency = 60; // MIDI note of the recording; not used
    UInt32 numFrames = 0;     // see the file comment
    OSType format = 0;
    SInt16 compressionID = 0; // notCompressed, fixedCompression or variableCompression
    SInt16 packetSize = 0;    // bits of one packet of one channel
    SInt16 sampleSize = 0;    // bits of a decoded sample
};

// Flags of a scheduled sound header.
enum : SInt32 {
    kScheduledSoundDoCallBack = 1 << 1, // call the completion routine when the buffer is done
    kScheduledSoundExtendedHdr = 1 << 2 // the header is an ExtendedScheduledSoundHeader
};

// Flags of an extended header.
enum : SInt32 {
    kExtendedSoundBufferSizeValid = 1 << 1 // bufferSize gives the buffer's bytes
};

// One buffer to schedule; the callback parameters come back in its completion.
struct ScheduledSoundHeader {
    CmpSoundHeader u;
    SInt32 flags = 0;
    SInt16 reserved = 0;
    std::intptr_t callBackParam1 = 0;
    std::intptr_t callBackParam2 = 0;
};

// A scheduled sound header with the byte size of the buffer (variable compressions).
struct ExtendedScheduledSoundHeader : ScheduledSoundHeader {
    SInt32 recordSize = sizeof(ExtendedScheduledSoundHeader);
    SInt32 extendedFlags = 0;
    SInt32 bufferSize = 0; // bytes at samplePtr, with kExtendedSoundBufferSizeValid
};

// ---- Status ----

struct SCStatus {
    UnsignedFixed scStartTime = 0;   // not kept: 0
    UnsignedFixed scEndTime = 0;     // not kept: 0
    UnsignedFixed scCurrentTime = 0; // not kept: 0
    Boolean scChannelBusy = false;   // buffers, decoded samples or a completion remain
    Boolean scChannelDisposed = false;
    Boolean scChannelPaused = false; // the rate multiplier is 0
    Boolean scUnused = false;
    UInt32 scChannelAttributes = 0;
    SInt32 scCPULoad = 0;
};
static_assert(sizeof(SCStatus) == 24);

// ---- Info selectors ----

inline constexpr OSType siCompressionInfo = MakeFourCharCode("cmfa"); // a CompressionInfo
// 'wave' (siDecompressionParams, movies.h): a Handle of the decompression atoms.

// ---- Results ----

enum : OSErr {
    notEnoughHardwareErr = -201, // no audio device could be opened
    queueFull = -203,            // the channel already holds qLength scheduled buffers
    badChannel = -205,           // not a live channel of ours
    badFormat = -206,            // a header or format the channel cannot play
    channelBusy = -209,          // channels are not made or disposed by completion routines
    siUnknownInfoType = -231     // SndSetInfo selector not known
};

// ---- Calls ----

// The completion routine itself (the routine is a plain function here).
TOOLBOX_API SndCallBackUPP NewSndCallBackUPP(SndCallBackProcPtr routine);
TOOLBOX_API void DisposeSndCallBackUPP(SndCallBackUPP routine);

// Makes a channel of synth sampledSynth into *chan (a caller's record, or a new one when
// *chan is null); init is not used. notEnoughHardwareErr when no audio device opens.
TOOLBOX_API OSErr SndNewChannel(SndChannelPtr* chan, SInt16 synth, SInt32 init, SndCallBackUPP userRoutine);
// Disposes a channel: at once with quietNow, else once its samples have played. A
// record made by SndNewChannel is freed; a caller's record is left with channelID 0.
TOOLBOX_API OSErr SndDisposeChannel(SndChannelPtr chan, Boolean quietNow);
// Carries out a command now.
TOOLBOX_API OSErr SndDoImmediate(SndChannelPtr chan, const SndCommand* cmd);
// The channel's status; theLength is sizeof(SCStatus).
TOOLBOX_API OSErr SndChannelStatus(SndChannelPtr chan, SInt16 theLength, SCStatus* theStatus);
// siCompressionInfo (a CompressionInfo*): siInvalidCompression unless it is the packet
// layout the channel decodes that format with; siDecompressionParams (a Handle of atoms,
// copied): paramErr unless the bytes are whole atoms; they go to the next decoder made.
TOOLBOX_API OSErr SndSetInfo(SndChannelPtr chan, OSType selector, const void* infoPtr);

// The default output volume: left in the high 16 bits, right in the low 16 bits, 0x0100
// unity on each (0x01000100 at start). It scales every channel; the system mixer is
// never touched, and the volume read back is the volume set.
TOOLBOX_API OSErr GetDefaultOutputVolume(SInt32* level);
TOOLBOX_API OSErr SetDefaultOutputVolume(SInt32 level);
