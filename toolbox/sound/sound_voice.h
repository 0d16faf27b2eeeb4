// Sound Manager: one channel as the mixer sees it, a voice. It keeps the buffers
// scheduled on the channel, decodes them a little ahead of the device into its frame
// fifo, posts each buffer's completion once its last byte is decoded, and adds its
// frames into the mix at its volume.
//
// Everything here runs under the mixer's lock (sound_mixer.h); nothing blocks.
// Completions carry the voice's epoch: flush and quiet start a new epoch, so a
// completion posted before them is dropped when it comes to run.
#pragma once

#include "sound/sound_decoder.h"

#include <toolbox/interrupt_executor.h>

#include <array>
#include <vector>

namespace toolbox::sound {

// One buffer scheduled on a channel.
struct ScheduledBuffer {
    const unsigned char* bytes = nullptr;
    std::size_t length = 0; // bytes to play
    std::size_t fed = 0;    // bytes handed to the decoder so far
    SoundFormat format;     // how they are decoded
    bool callBack = false;  // post the completion when done
    SInt16 param1 = 0;      // the completion's parameters
    std::intptr_t param2 = 0;
};

class Voice {
  public:
    // record: the caller's channel record; id: its channel id; capacity: buffers it holds;
    // completion: the routine posted for each finished buffer (see PostCompletion).
    Voice(SndChannelPtr record, std::intptr_t id, std::size_t capacity, InterruptRoutine completion);

    SndChannelPtr Record() const { return record_; }
    std::intptr_t ID() const { return id_; }

    // ---- Commands ----
    OSErr Install(const CmpSoundHeader& header);        // soundCmd
    OSErr Schedule(const ScheduledSoundHeader& header); // scheduledSoundCmd
    void Flush();                                       // flushCmd
    void Quiet();                                       // quietCmd
    void SetVolume(UInt32 volume) { volume_ = volume; }
    UInt32 Volume() const { return volume_; }
    void SetRate(UnsignedFixed rate) { rate_ = rate; }
    UnsignedFixed Rate() const { return rate_; }
    void SetDecompressionAtoms(std::vector<unsigned char> atoms) { atoms_ = std::move(atoms); }
    // Buffers, decoded frames or a completion remain.
    bool Busy() const;

    // ---- Mixing ----
    // Decodes until the fifo holds target frames or nothing is left to decode; a held
    // voice (rate 0) does nothing.
    void Fill(std::size_t target);
    // Has fewer than frames ready only because a completion routine has not answered yet.
    bool AwaitingCompletion(std::size_t frames) const;
    // Adds up to frames of its frames, at its volume, into mix (stereo) and consumes them.
    void MixInto(float* mix, std::size_t frames);

    // ---- Completions ----
    // The word that carries epoch and param1 to the completion routine, and back.
    static std::intptr_t PackCompletion(std::uint32_t epoch, SInt16 param1);
    static std::uint32_t EpochOf(std::intptr_t packed) { return static_cast<std::uint32_t>(packed >> 16); }
    static SInt16 Param1Of(std::intptr_t packed) { return static_cast<SInt16>(packed & 0xFFFF); }
    std::uint32_t Epoch() const { return epoch_; }
    // A posted completion starts running (true) or is stale (false: drop it).
    bool BeginCompletion(std::uint32_t epoch);
    void EndCompletion() { --completionsRunning_; }
    int CompletionsRunning() const { return completionsRunning_; }

    bool disposing = false;  // being disposed: takes no completion and plays nothing
    bool ownsRecord = false; // SndNewChannel made the record: disposing frees it

  private:
    ScheduledBuffer& Front() { return queue_[head_]; }
    void PopFront();
    // Posts the front buffer's completion; false when the executor's ring is full (the
    // buffer then stays and the post is tried again by the next Fill).
    bool PostCompletion(const ScheduledBuffer& buffer);
    // Bytes a buffer described by header holds; 0 with an error for one it cannot hold.
    static OSErr BufferBytes(const ScheduledSoundHeader& header, const SoundFormat& format,
                             std::size_t& bytes);
    // Decodes the next slice of the front buffer.
    void FeedFront();
    // Drops every buffer, and every completion posted and not yet run.
    void NewEpoch();

    SndChannelPtr record_;
    std::intptr_t id_;
    InterruptRoutine completion_;
    std::array<ScheduledBuffer, stdQLength> queue_; // ring of scheduled buffers
    std::size_t capacity_;                          // at most stdQLength
    std::size_t head_ = 0, count_ = 0;
    SoundFormat installed_;            // the format of the last soundCmd
    std::vector<unsigned char> atoms_; // from 'wave'
    SoundDecoder decoder_;
    FrameFifo fifo_;
    bool drained_ = true;          // nothing decoded waits in the decoder or resampler
    UInt32 volume_ = 0x01000100;   // left in the low half, right in the high, 8.8 each
    UnsignedFixed rate_ = 0x10000; // 16.16 multiplier; 0 holds
    std::uint32_t epoch_ = 0;      // raised by flush and quiet
    int completionsPosted_ = 0;    // posted in this epoch, not yet begun
    int completionsRunning_ = 0;   // completion routines running now
};

} // namespace toolbox::sound
