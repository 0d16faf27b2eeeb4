// Sound Manager: a channel's scheduled buffers, decoding ahead and mixing.
#include "sound/sound_voice.h"

#include <algorithm>
#include <climits>

namespace toolbox::sound {

namespace {

// Bytes decoded at a time: a few milliseconds of sound, so that the lookahead stays short.
constexpr std::size_t kSliceBytes = 4096;
// Most bytes one scheduled buffer may claim.
constexpr std::uint64_t kMostBufferBytes = std::uint64_t{1} << 30;

SoundFormat FormatOf(const CmpSoundHeader& header) {
    return SoundFormat{header.format,        header.numChannels, header.sampleRate,
                       header.compressionID, header.packetSize,  header.sampleSize};
}

// The gain of one 16-bit volume half (8.8, 0x0100 unity).
float Gain(UInt32 half) {
    // The mask lets a caller pass a whole packed volume for its low half. The half is unsigned:
    // 0x0080 gives 0.5, and 0xFFFF gives nearly 256, not a negative gain.
    return static_cast<float>(half & 0xFFFF) / 256.0f;
}

} // namespace

Voice::Voice(SndChannelPtr record, std::intptr_t id, std::size_t capacity, InterruptRoutine completion)
    : record_(record), id_(id), completion_(completion),
      capacity_(std::clamp<std::size_t>(capacity, 1, stdQLength)) {}

// ---- Commands ----

OSErr Voice::Install(const CmpSoundHeader& header) {
    if (header.encode != cmpSH) return badFormat;
    const SoundFormat format = FormatOf(header);
    if (const OSErr checked = SoundDecoder::Check(format); checked != noErr) return checked;
    installed_ = format;
    return noErr;
}

OSErr Voice::BufferBytes(const ScheduledSoundHeader& header, const SoundFormat& format, std::size_t& bytes) {
    std::uint64_t count = 0;
    if (format.compressionID == variableCompression) {
        const auto& extended = static_cast<const ExtendedScheduledSoundHeader&>(header);
        // The flags are tested first because the extended fields exist only when the caller passed
        // the larger record. A negative size would turn into a huge count in the cast below.
        if ((header.flags & kScheduledSoundExtendedHdr) == 0 ||
            (extended.extendedFlags & kExtendedSoundBufferSizeValid) == 0 || extended.bufferSize < 0)
            return paramErr;
        count = static_cast<std::uint64_t>(extended.bufferSize);
    } else {
        // Frames of packets of every channel.
        count = std::uint64_t{header.u.numFrames} * SoundDecoder::FrameBytes(format);
    }
    // The count is kept in 64 bits so that the product cannot wrap before this test. At 4 bytes a
    // frame, 268435456 frames still pass and one more is refused.
    if (count > kMostBufferBytes) return paramErr;
    // An empty buffer may have a null pointer; it is queued all the same, and its completion comes
    // in turn.
    if (count > 0 && header.u.samplePtr == nullptr) return paramErr;
    bytes = static_cast<std::size_t>(count);
    return noErr;
}

OSErr Voice::Schedule(const ScheduledSoundHeader& header) {
    if (header.u.encode != cmpSH) return badFormat;
    const SoundFormat format = FormatOf(header.u);
    if (const OSErr checked = SoundDecoder::Check(format); checked != noErr) return checked;
    std::size_t bytes = 0;
    if (const OSErr counted = BufferBytes(header, format, bytes); counted != noErr) return counted;
    if (count_ >= capacity_) return queueFull;
    // The ring wraps: with N slots, head_ at N - 1 and two buffers waiting, the new one goes to
    // slot 1.
    ScheduledBuffer& buffer = queue_[(head_ + count_) % queue_.size()];
    // Only the pointer is kept, so the caller's samples must stay in place until they have been
    // decoded.
    buffer = ScheduledBuffer{reinterpret_cast<const unsigned char*>(header.u.samplePtr),
                             bytes,
                             0,
                             format,
                             (header.flags & kScheduledSoundDoCallBack) != 0,
                             static_cast<SInt16>(header.callBackParam1),
                             header.callBackParam2};
    ++count_;
    return noErr;
}

void Voice::NewEpoch() {
    // Completions already posted will fail the epoch test in BeginCompletion and never lower the
    // count, so it is zeroed here. completionsRunning_ stays, since each running routine still
    // calls EndCompletion.
    ++epoch_;
    completionsPosted_ = 0;
}

void Voice::Flush() {
    // Keep only a buffer that has begun playing.
    const bool begun = count_ > 0 && Front().fed > 0;
    count_ = begun ? 1 : 0;
    NewEpoch();
}

// Drops the sound being played, without posting its completion, but leaves buffers that have not
// begun; the next Fill starts on them.
void Voice::Quiet() {
    if (count_ > 0 && Front().fed > 0) PopFront();
    fifo_.Clear();
    decoder_.Reset();
    drained_ = true;
    NewEpoch();
}

bool Voice::Busy() const {
    return count_ > 0 || fifo_.Frames() > 0 || !drained_ || completionsPosted_ > 0 || completionsRunning_ > 0;
}

// ---- Mixing ----

void Voice::PopFront() {
    queue_[head_] = ScheduledBuffer{};
    head_ = (head_ + 1) % queue_.size();
    --count_;
}

bool Voice::PostCompletion(const ScheduledBuffer& buffer) {
    // The count rises only for a post that was accepted. The routine cannot begin before that, as
    // BeginCompletion needs the mixer's lock, which is held here.
    if (!PostInterruptRoutine(completion_, id_, buffer.param2, PackCompletion(epoch_, buffer.param1)))
        return false;
    ++completionsPosted_;
    return true;
}

void Voice::FeedFront() {
    ScheduledBuffer& front = Front();
    // Buffers of the same format run on through one decoder and resampler, so their joins keep the
    // state of both.
    if (!decoder_.Configured() || !(decoder_.Format() == front.format)) {
        decoder_.Drain(fifo_); // what the old format still holds plays first
        if (decoder_.Configure(front.format, atoms_) != noErr) {
            front.fed = front.length; // cannot be decoded: skipped, its completion still comes
            return;
        }
    }
    const std::size_t unit = std::max<std::size_t>(SoundDecoder::FrameBytes(front.format), 1);
    const std::size_t left = front.length - front.fed;
    // Slices are whole units, at least one: for 6-byte frames, 4096 / 6 = 682 units, or 4092
    // bytes. A variable format has a unit of 1 byte.
    std::size_t slice = std::min(left, std::max(kSliceBytes / unit, std::size_t{1}) * unit);
    decoder_.Decode({front.bytes + front.fed, slice}, rate_, fifo_);
    front.fed += slice;
    drained_ = false;
}

// The fifo's level is tested before the front buffer's end, so a buffer whose last slice reaches
// the target posts its completion only in a later Fill.
void Voice::Fill(std::size_t target) {
    if (rate_ == 0 || disposing) return;
    while (fifo_.Frames() < target) {
        if (count_ == 0) {
            // The sound has ended when no completion may still bring another buffer.
            if (!drained_ && completionsPosted_ == 0 && completionsRunning_ == 0) {
                // Draining ends the resampler's run, so it waits until no completion can add a
                // buffer that should join on. The loop then looks again, as the drain may have
                // added frames.
                decoder_.Drain(fifo_);
                drained_ = true;
                continue;
            }
            return;
        }
        ScheduledBuffer& front = Front();
        if (front.fed < front.length) {
            FeedFront();
            continue;
        }
        if (front.callBack && !PostCompletion(front)) return;
        PopFront();
    }
}

bool Voice::AwaitingCompletion(std::size_t frames) const {
    // A voice with buffers still queued is not waited for: Fill can go on with those without an
    // answer from any routine.
    return rate_ != 0 && !disposing && count_ == 0 && fifo_.Frames() < frames &&
           (completionsPosted_ > 0 || completionsRunning_ > 0);
}

void Voice::MixInto(float* mix, std::size_t frames) {
    if (rate_ == 0 || disposing) return; // held: its frames wait
    const std::size_t count = std::min(frames, fifo_.Frames());
    // Left is the low half here, the reverse of the mixer's master volume: 0x00800100 plays left
    // at full level and right at half.
    const float left = Gain(volume_), right = Gain(volume_ >> 16);
    const float* from = fifo_.Oldest();
    for (std::size_t index = 0; index < count; ++index) {
        mix[2 * index] += from[2 * index] * left;
        mix[2 * index + 1] += from[2 * index + 1] * right;
    }
    fifo_.Consume(count);
}

// ---- Completions ----

std::intptr_t Voice::PackCompletion(std::uint32_t epoch, SInt16 param1) {
    // The UInt16 cast keeps a negative param1 from spreading its sign over the epoch: epoch 2 with
    // -1 packs to 0x2FFFF, which unpacks to 2 and -1.
    return static_cast<std::intptr_t>((std::uint64_t{epoch} << 16) | static_cast<UInt16>(param1));
}

// Moves a completion from posted to running in one step under the lock, so Busy and
// AwaitingCompletion never miss it in between. Each true result needs one EndCompletion.
bool Voice::BeginCompletion(std::uint32_t epoch) {
    if (disposing || epoch != epoch_) return false;
    --completionsPosted_;
    ++completionsRunning_;
    return true;
}

} // namespace toolbox::sound
