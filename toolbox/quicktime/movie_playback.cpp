// Movie playback: each movie's time base, port, clip and cover procedures, the video
// decoders that show its due frames (libavcodec, converted and scaled by libswscale), the
// sound feed that plays its sound through a Sound Manager channel (resampled by
// libswresample), and the loader of movies from URLs.
#include <toolbox/data_handlers.h>
#include <toolbox/interrupt_executor.h>
#include <toolbox/memory.h>
#include <toolbox/movie_playback.h>
#include <toolbox/quickdraw.h>
#include <toolbox/sound.h>
#include <toolbox/sound_manager.h>
#include <toolbox/sound_output.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "quicktime/codec_mapping.h"
#include "quicktime/drawing_engine.h"
#include "quicktime/ffmpeg_reader.h"
#include "quicktime/movie_reader.h"
#include "quicktime/playback.h"

namespace toolbox::quicktime {

namespace {

// Sound queued ahead of the movie's time, in seconds.
constexpr double kSoundLookahead = 0.5;
// Frames of one scheduled sound buffer.
constexpr std::size_t kSoundBufferFrames = 4096;
// Bytes asked of a data handler at once, and the largest movie loaded from a URL.
constexpr SInt64 kURLChunk = 1 << 20;
// Two gibibytes: URLLoader::Step refuses a larger size before it allocates, while exactly
// 2147483648 bytes still passes.
constexpr SInt64 kMostURLMovieBytes = SInt64{1} << 31;

// ---- Regions ----

// An owned region.
struct Region {
    // A default Region is already a usable destination for DiffRgn and the like. The explicit
    // constructor relies on this too, as the member is made before RectRgn fills it.
    RgnHandle handle = NewRgn();
    Region() = default;
    explicit Region(const Rect& rect) { RectRgn(handle, &rect); }
    ~Region() {
        if (handle != nullptr) DisposeRgn(handle);
    }
    // A copy would share the handle, and both destructors would dispose of it.
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
};

// Whether region holds the whole of rect.
bool Holds(RgnHandle region, const Rect& rect) {
    // A null region stands for no clip, so it limits nothing and holds any rect.
    if (region == nullptr) return true;
    Region outside(rect);
    // What remains of rect once region is cut away decides the answer. With rect spanning 0 to 10
    // across and region 0 to 8, the strip 8 to 10 remains and the answer is false.
    DiffRgn(outside.handle, region, outside.handle);
    return EmptyRgn(outside.handle);
}

// ---- Video ----

// One visual track's decoder: it keeps the frame shown and the next one decoded, and
// feeds samples from the sync sample before a time.
class VideoDecoder {
  public:
    // The FFmpeg free calls accept null pointers, so a decoder that Open abandons halfway is
    // released here too. Freeing the codec context also frees the extradata Open gave it.
    ~VideoDecoder() {
        av_frame_free(&current_);
        av_frame_free(&pending_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
    }

    // Null means the track cannot be shown, and ShowFrames then stops trying it. The decoder is
    // chosen from the first sample description alone.
    static std::unique_ptr<VideoDecoder> Open(const MediaRecord& media) {
        if (media.sampleDescriptions.empty()) return nullptr;
        CodecChoice choice;
        if (CodecOfDescription(media.mediaType, media.sampleDescriptions.front(), choice) != noErr) return nullptr;
        const AVCodec* found = avcodec_find_decoder(static_cast<AVCodecID>(choice.codecId));
        if (found == nullptr) return nullptr;
        // The constructor is private, which rules out make_unique. From here on the pointer owns
        // what is made, so each early return releases it.
        auto decoder = std::unique_ptr<VideoDecoder>(new VideoDecoder);
        decoder->codec_ = avcodec_alloc_context3(found);
        decoder->packet_ = av_packet_alloc();
        decoder->current_ = av_frame_alloc();
        decoder->pending_ = av_frame_alloc();
        if (decoder->codec_ == nullptr || decoder->packet_ == nullptr || decoder->current_ == nullptr ||
            decoder->pending_ == nullptr)
            return nullptr;
        AVCodecContext* codec = decoder->codec_;
        // These come from the sample description and must be set before avcodec_open2, since some
        // formats, raw video for one, do not carry them in their data.
        codec->width = choice.width;
        codec->height = choice.height;
        codec->bits_per_coded_sample = choice.bitsPerCodedSample;
        // Frame threading would hold back a frame for each extra thread; one thread avoids that
        // delay.
        codec->thread_count = 1;
        if (!choice.extraData.empty()) {
            // The buffer must come from the av_malloc family because the codec context frees it.
            // The zeroed padding is needed because decoders may read a little past the end.
            codec->extradata =
                static_cast<uint8_t*>(av_mallocz(choice.extraData.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (codec->extradata == nullptr) return nullptr;
            std::memcpy(codec->extradata, choice.extraData.data(), choice.extraData.size());
            codec->extradata_size = static_cast<int>(choice.extraData.size());
        }
        if (avcodec_open2(codec, found, nullptr) < 0) return nullptr;
        return decoder;
    }

    // Moves to the frame shown at media time; true when another frame is shown now.
    bool Seek(MediaRecord& media, TimeValue time) {
        // Sample numbers run from 1 to count, which leaves 0 free to mean that no sample was
        // found.
        const SInt64 count = SampleCountOf(media);
        if (count == 0) return false;
        SInt32 target = 0;
        MediaTimeToSampleNum(&media, time, &target, nullptr, nullptr);
        if (target == 0) target = static_cast<SInt32>(count); // past the end: the last frames
        // Decoding can start only at a sync sample, so this walks back from the target. With sync
        // samples 1 and 31, target 40 gives 31 and target 20 gives 1. Sample 1 ends the walk even
        // if it is not marked as sync.
        SInt64 sync = target;
        while (sync > 1 && !IsSyncSample(media, sync))
            --sync;
        // A decoder runs only forward, so a time before the shown frame needs a restart from a
        // sync sample.
        const bool behind = hasCurrent_ && time < currentTime_;
        // Decoding also restarts on first use, and when a sync sample lies beyond the next one to
        // feed. With next_ at 12 and sync at 31, samples 12 to 30 are skipped; with sync at 1,
        // feeding goes on from 12 because the later frames may depend on those samples.
        if (next_ == 0 || behind || sync > next_) {
            // Flushing drops the frames held inside the decoder and lets it take packets again
            // after a drain.
            avcodec_flush_buffers(codec_);
            next_ = sync;
            hasCurrent_ = hasPending_ = ended_ = false;
        }
        bool changed = false;
        // Each round shows a pending frame that is due, takes a decoded frame, or feeds a sample.
        // With frames at 0, 100 and 200 and time 150, the frames at 0 and 100 become current in
        // turn and 200 stays pending, so 100 is shown.
        for (;;) {
            if (hasPending_) {
                // The pending frame is kept for a later Seek, and the current one is the last
                // frame not later than time.
                if (pendingTime_ > time) break;
                // Swapping avoids copying pixels. The frame shown until now lands in pending_ and
                // is released by the unref below on the next round.
                std::swap(current_, pending_);
                currentTime_ = pendingTime_;
                hasCurrent_ = true;
                hasPending_ = false;
                changed = true;
                continue;
            }
            av_frame_unref(pending_);
            const int received = avcodec_receive_frame(codec_, pending_);
            if (received == 0) {
                // Both stamps are in media time because Feed stamps packets that way. A frame with
                // neither counts as due at the time asked for, so it is shown at once.
                const SInt64 stamp =
                    pending_->pts != AV_NOPTS_VALUE ? pending_->pts : pending_->best_effort_timestamp;
                pendingTime_ = stamp == AV_NOPTS_VALUE ? time : stamp;
                hasPending_ = true;
                continue;
            }
            // EAGAIN means the decoder wants input. Other failures, the end of the stream among
            // them, stop the loop, and so does EAGAIN after the drain began, as there is nothing
            // left to feed.
            if (received != AVERROR(EAGAIN) || ended_) break;
            if (next_ > count) {
                // A null packet starts draining, so frames the decoder kept back for reordering
                // still come out after the last sample.
                avcodec_send_packet(codec_, nullptr);
                ended_ = true;
                continue;
            }
            // The number moves on whether or not Feed could send the sample, so a bad sample
            // cannot hold the loop in place.
            Feed(media, next_++);
        }
        return changed;
    }

    // The frame remains the decoder's, and a later Seek may replace its contents.
    const AVFrame* Current() const { return hasCurrent_ ? current_ : nullptr; }

  private:
    VideoDecoder() = default;

    // Sends one sample; an unreadable one is skipped.
    void Feed(MediaRecord& media, SInt64 number) {
        if (ReadSample(media, number, bytes_) != noErr || bytes_.empty()) return;
        TimeValue start = 0;
        SampleNumToMediaTime(&media, static_cast<SInt32>(number), &start, nullptr);
        if (av_new_packet(packet_, static_cast<int>(bytes_.size())) < 0) return;
        std::memcpy(packet_->data, bytes_.data(), bytes_.size());
        // Times are left in media units so that Seek can compare frame stamps with media time
        // directly. A sample decoded at 200 with a composition offset of 100 shows from 300.
        packet_->dts = start;
        packet_->pts = start + GetMediaSampleCompositionOffset(&media, static_cast<SInt32>(number));
        if (IsSyncSample(media, number)) packet_->flags |= AV_PKT_FLAG_KEY;
        // Seek feeds only after the decoder answered EAGAIN, so there is room for this packet.
        avcodec_send_packet(codec_, packet_);
        // This gives up the packet's own reference to the bytes, so the next av_new_packet can
        // reuse the structure without leaking.
        av_packet_unref(packet_);
    }

    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* current_ = nullptr; // shown
    AVFrame* pending_ = nullptr; // decoded, due later
    // ended_ records that the null packet was sent. Only the flush in Seek clears it, because a
    // draining decoder takes no further packets.
    bool hasCurrent_ = false, hasPending_ = false, ended_ = false;
    SInt64 currentTime_ = 0, pendingTime_ = 0; // media times the frames show from
    SInt64 next_ = 0;                          // next sample to feed; 0: start again
    // Kept between samples so that its storage is reused.
    std::vector<unsigned char> bytes_;
};

// Converts decoded frames into 32-bit pixels (libswscale) and keeps the buffer.
class FrameConverter {
  public:
    ~FrameConverter() { sws_freeContext(context_); }

    // Scales frame to width × height into pixels (rowBytes apart); false when it cannot.
    bool Convert(const AVFrame& frame, int width, int height, unsigned char* pixels, int rowBytes) {
        // The cached context is reused while sizes and format stay the same and is rebuilt when
        // one of them changes. BGRA byte order reads as 0xAARRGGBB in a little-endian 32-bit word.
        context_ = sws_getCachedContext(context_, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                        width, height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (context_ == nullptr) return false;
        // BGRA is packed, so a single plane is filled and the other entries stay null.
        uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
        int strides[4] = {rowBytes, 0, 0, 0};
        // The whole frame goes in as one slice, and the result is the number of rows written, so
        // zero or a negative error counts as failure.
        return sws_scale(context_, frame.data, frame.linesize, 0, frame.height, planes, strides) > 0;
    }

    // A buffer of width × height words.
    std::uint32_t* Scratch(int width, int height) {
        // The pointer holds until the next call, which may move the storage. Callers pass positive
        // sizes.
        scratch_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        return scratch_.data();
    }

  private:
    SwsContext* context_ = nullptr;
    std::vector<std::uint32_t> scratch_;
};

// ---- Sound ----

// Plays one sound track from a movie time on: decodes its samples, resamples them to the
// output's 44100 Hz stereo and schedules them on a channel of its own.
class SoundFeed {
  public:
    ~SoundFeed() {
        // The channel goes first because its callback uses this feed and its scheduled headers
        // point into buffers_. Those buffers are destroyed only after this body ends.
        if (channel_ != nullptr) {
            SndDisposeChannel(channel_, true);
            delete channel_;
        }
        swr_free(&resampler_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
    }

    // A feed of track from movie time start (the movie's scale); null when the track
    // cannot be decoded or no channel can be made.
    static std::unique_ptr<SoundFeed> Open(TrackRecord& track, TimeValue start, Fixed rate, SInt16 volume) {
        MediaRecord& media = track.media;
        // The time scale divides in the drop calculation below, so zero must be turned away here.
        if (media.sampleDescriptions.empty() || media.timeScale <= 0) return nullptr;
        const TimeValue mediaStart = TrackTimeToMediaTime(start, &track);
        // A negative media time means the track has nothing at this movie time, as ShowFrames also
        // takes it.
        if (mediaStart < 0) return nullptr;
        SInt32 number = 0;
        TimeValue sampleStart = 0;
        MediaTimeToSampleNum(&media, mediaStart, &number, &sampleStart, nullptr);
        // Past the last sample there is nothing to play. Video differs here: VideoDecoder::Seek
        // falls back to the last sample.
        if (number == 0) return nullptr;
        CodecChoice choice;
        if (CodecOfDescription(media.mediaType, media.sampleDescriptions.front(), choice) != noErr) return nullptr;
        const AVCodec* found = avcodec_find_decoder(static_cast<AVCodecID>(choice.codecId));
        if (found == nullptr || choice.channels <= 0) return nullptr;
        auto feed = std::unique_ptr<SoundFeed>(new SoundFeed);
        // The feed keeps a plain pointer to the media, so the track must outlive it.
        feed->media_ = &media;
        feed->next_ = number;
        feed->codec_ = avcodec_alloc_context3(found);
        feed->packet_ = av_packet_alloc();
        feed->frame_ = av_frame_alloc();
        if (feed->codec_ == nullptr || feed->packet_ == nullptr || feed->frame_ == nullptr) return nullptr;
        AVCodecContext* codec = feed->codec_;
        av_channel_layout_default(&codec->ch_layout, choice.channels);
        // Sound media commonly counts time in sample frames, which makes the media's time scale a
        // usable rate when the description gives none.
        codec->sample_rate = choice.sampleRate > 0 ? choice.sampleRate : media.timeScale;
        codec->bits_per_coded_sample = choice.bitsPerCodedSample;
        // The lower bound of 1 covers descriptions with fewer than 8 bits, where the division
        // gives 0. For 16-bit stereo the block is 2 * 2 = 4 bytes.
        const int bytesPerSample = std::max(1, choice.bitsPerCodedSample / 8);
        codec->block_align = bytesPerSample * choice.channels;
        // Same allocation and padding rules as in VideoDecoder::Open.
        if (!choice.extraData.empty()) {
            codec->extradata =
                static_cast<uint8_t*>(av_mallocz(choice.extraData.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (codec->extradata == nullptr) return nullptr;
            std::memcpy(codec->extradata, choice.extraData.data(), choice.extraData.size());
            codec->extradata_size = static_cast<int>(choice.extraData.size());
        }
        if (avcodec_open2(codec, found, nullptr) < 0) return nullptr;
        // Output frames before the start time are decoded and dropped.
        feed->drop_ = static_cast<SInt64>(static_cast<double>(mediaStart - sampleStart) * kSoundOutputRate /
                                          media.timeScale);
        // The feed lives on the heap, so the address stored in userInfo stays right when the
        // unique_ptr is handed to the caller.
        feed->channel_ = new SndChannel;
        SndChannelPtr channel = feed->channel_;
        channel->userInfo = reinterpret_cast<std::intptr_t>(feed.get());
        if (SndNewChannel(&channel, sampledSynth, 0, &SoundFeed::Completed) != noErr) {
            // Clearing the pointer after the delete keeps the destructor from disposing of a
            // channel that was not opened.
            delete feed->channel_;
            feed->channel_ = nullptr;
            return nullptr;
        }
        // A header without samples tells the channel the format before the rate, the volume and
        // the scheduled buffers reach it.
        CmpSoundHeader format = feed->Header(nullptr, 0);
        SndCommand install{soundCmd, 0, reinterpret_cast<std::intptr_t>(&format)};
        SndDoImmediate(channel, &install);
        feed->SetRate(rate);
        feed->SetVolume(volume);
        return feed;
    }

    void SetRate(Fixed rate) {
        // The multiplier is a Fixed number: 0x00010000 is normal speed and 0x00020000 twice that.
        SndCommand command{rateMultiplierCmd, 0, rate};
        SndDoImmediate(channel_, &command);
    }

    void SetVolume(SInt16 volume) {
        // Negative volumes play as silence. The level goes into both halves of the parameter, one
        // for each side, so 0x100 becomes 0x01000100.
        const std::intptr_t side = std::max<SInt16>(volume, 0);
        SndCommand command{volumeCmd, 0, side | (side << 16)};
        SndDoImmediate(channel_, &command);
    }

    // Queues sound up to played + the lookahead (seconds of the track since the start).
    void Pump(double played) {
        // The acquire pairs with the release in Completed, so a buffer is freed here only after
        // the channel reported it finished.
        const SInt64 completed = completed_.load(std::memory_order_acquire);
        // Sequence numbers start at 0, so a count of 3 frees buffers 0, 1 and 2. This relies on
        // buffers completing in the order they were scheduled.
        while (!buffers_.empty() && buffers_.front()->sequence < completed)
            buffers_.pop_front();
        // At the start, played is 0 and 0.5 * 44100 gives 22050 frames. Full buffers of 4096
        // frames are then scheduled until six of them, 24576 frames, cover it. Frames still in
        // staging_ do not count as queued.
        const SInt64 wanted = static_cast<SInt64>((played + kSoundLookahead) * kSoundOutputRate);
        while (queuedFrames_ < wanted && !finished_) {
            if (!DecodeMore()) {
                // Once set, later calls only free completed buffers. The last partial buffer is
                // flushed here because no more frames will come to fill it.
                finished_ = true;
                Flush(true);
                break;
            }
            // staging_ holds interleaved stereo, so two values make one frame.
            if (staging_.size() / 2 >= kSoundBufferFrames) Flush(false);
        }
    }

  private:
    SoundFeed() = default;

    // The channel reads the header and samples after scheduling, so both stay together in a heap
    // object whose address does not change while the deque moves its pointers.
    struct Buffer {
        std::vector<SInt16> samples;
        ScheduledSoundHeader header;
        SInt64 sequence = 0;
    };

    CmpSoundHeader Header(SInt16* samples, UInt32 frames) const {
        CmpSoundHeader header;
        header.samplePtr = reinterpret_cast<Ptr>(samples);
        header.numChannels = kSoundOutputChannels;
        // 44100 shifted by 16 is 2890137600, which fits an unsigned 32-bit value but not a signed
        // one, hence the cast before the shift.
        header.sampleRate = static_cast<UnsignedFixed>(kSoundOutputRate) << 16;
        header.numFrames = frames;
        // libswresample writes samples in the host's byte order, so this format fits a
        // little-endian host.
        header.format = k16BitLittleEndianFormat;
        header.compressionID = notCompressed;
        header.sampleSize = 16;
        return header;
    }

    // The callback may run outside the thread that calls Pump, so it touches nothing but the
    // atomic counter and leaves freeing to Pump.
    static void Completed(SndChannelPtr channel, SndCommand*) {
        auto* feed = reinterpret_cast<SoundFeed*>(channel->userInfo);
        feed->completed_.fetch_add(1, std::memory_order_release);
    }

    // Schedules what is staged (everything, or whole buffers only).
    void Flush(bool all) {
        // With 10000 frames staged, two buffers of 4096 are scheduled and 1808 frames wait for
        // more; when all is true those 1808 go out as a short buffer.
        while (staging_.size() / 2 >= kSoundBufferFrames || (all && !staging_.empty())) {
            const std::size_t frames = std::min(staging_.size() / 2, kSoundBufferFrames);
            auto buffer = std::make_unique<Buffer>();
            buffer->samples.assign(staging_.begin(), staging_.begin() + static_cast<std::ptrdiff_t>(frames * 2));
            staging_.erase(staging_.begin(), staging_.begin() + static_cast<std::ptrdiff_t>(frames * 2));
            buffer->sequence = sequence_++;
            // The header points into the buffer's own samples, so that vector must not be resized
            // from here on.
            buffer->header.u = Header(buffer->samples.data(), static_cast<UInt32>(frames));
            // This flag asks for the completion callback. Without it completed_ would not advance
            // and Pump would keep the buffers until the feed ends.
            buffer->header.flags = kScheduledSoundDoCallBack;
            SndCommand command{scheduledSoundCmd, 0, reinterpret_cast<std::intptr_t>(&buffer->header)};
            SndDoImmediate(channel_, &command);
            queuedFrames_ += static_cast<SInt64>(frames);
            // Moving the unique_ptr leaves the Buffer where it is, so the pointer already given to
            // the channel remains good.
            buffers_.push_back(std::move(buffer));
        }
    }

    // Decodes the next packet into staging; false at the end.
    bool DecodeMore() {
        for (;;) {
            const int received = avcodec_receive_frame(codec_, frame_);
            // Returning after one decoded frame lets Pump check how much is queued before it
            // decodes more.
            if (received == 0) {
                Resample(frame_);
                av_frame_unref(frame_);
                return true;
            }
            if (received != AVERROR(EAGAIN)) {
                // The rate filter keeps back a few frames, and draining it here saves the tail of
                // the sound.
                Resample(nullptr);
                return false;
            }
            const SInt64 count = SampleCountOf(*media_);
            if (next_ > count) {
                // The decoder then gives out what it still holds and finally reports the end,
                // which leads to the return of false above.
                avcodec_send_packet(codec_, nullptr);
                continue;
            }
            // Uncompressed samples are single frames: gather a run of them into a packet.
            bytes_.clear();
            TimeValue duration = 0;
            SampleNumToMediaTime(media_, static_cast<SInt32>(next_), nullptr, &duration);
            // A duration of 1 marks samples that are one sound frame long. Sending 1024 of them
            // together, 4096 bytes for 16-bit stereo, avoids a packet for each frame.
            const int gather = duration == 1 ? 1024 : 1;
            for (int taken = 0; taken < gather && next_ <= count; ++taken, ++next_) {
                // An unreadable sample ends the run, and what was gathered before it is still
                // decoded. The increment is needed here because break skips the one in the loop
                // header.
                if (ReadSample(*media_, next_, sample_) != noErr) {
                    ++next_;
                    break;
                }
                bytes_.insert(bytes_.end(), sample_.begin(), sample_.end());
            }
            // Nothing was gathered, but next_ has moved on, so trying again ends at the last
            // sample at the latest.
            if (bytes_.empty()) continue;
            if (av_new_packet(packet_, static_cast<int>(bytes_.size())) < 0) return false;
            std::memcpy(packet_->data, bytes_.data(), bytes_.size());
            // Packets carry no times: the place of the sound follows from the starting sample, the
            // dropped frames and the count of frames scheduled.
            avcodec_send_packet(codec_, packet_);
            av_packet_unref(packet_);
        }
    }

    // Resamples a frame (null: drains) into staging, dropping frames before the start.
    void Resample(const AVFrame* frame) {
        // The resampler is set up from the first decoded frame, whose format and rate are the ones
        // the decoder really delivers. Draining before that has nothing to give.
        if (resampler_ == nullptr) {
            if (frame == nullptr) return;
            AVChannelLayout output, input;
            av_channel_layout_default(&output, kSoundOutputChannels);
            // The input layout is the default one for the frame's channel count.
            av_channel_layout_default(&input, frame->ch_layout.nb_channels);
            const int made =
                swr_alloc_set_opts2(&resampler_, &output, AV_SAMPLE_FMT_S16, kSoundOutputRate, &input,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&output);
            av_channel_layout_uninit(&input);
            if (made < 0 || swr_init(resampler_) < 0) {
                // This also sets the pointer back to null, so the next frame tries the setup
                // again.
                swr_free(&resampler_);
                return;
            }
        }
        const int input = frame != nullptr ? frame->nb_samples : 0;
        // An upper bound that includes frames held in the filter. staging_ grows by it first and
        // is cut to the real count after the conversion.
        const int room = swr_get_out_samples(resampler_, input);
        if (room <= 0) return;
        const std::size_t at = staging_.size();
        staging_.resize(at + static_cast<std::size_t>(room) * kSoundOutputChannels);
        auto* out = reinterpret_cast<uint8_t*>(staging_.data() + at);
        const int made = swr_convert(resampler_, &out, room,
                                     frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                     input);
        // A negative result is an error and counts as zero, which puts staging_ back to its size
        // before the call.
        staging_.resize(at + static_cast<std::size_t>(std::max(made, 0)) * kSoundOutputChannels);
        // While frames remain to drop, staging_ is emptied on each call, so its front is the
        // newest sound. With 1000 to drop and 600 converted, all 600 go and 400 are left for the
        // next frame.
        if (drop_ > 0) {
            const std::size_t dropped = std::min<std::size_t>(static_cast<std::size_t>(drop_), staging_.size() / 2);
            staging_.erase(staging_.begin(), staging_.begin() + static_cast<std::ptrdiff_t>(dropped * 2));
            drop_ -= static_cast<SInt64>(dropped);
        }
    }

    MediaRecord* media_ = nullptr;
    SndChannelPtr channel_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwrContext* resampler_ = nullptr;
    SInt64 next_ = 1;          // next sample to decode
    SInt64 drop_ = 0;          // output frames still to drop
    SInt64 queuedFrames_ = 0;  // output frames scheduled
    bool finished_ = false;    // every sample was scheduled
    std::vector<SInt16> staging_; // decoded, not yet scheduled
    // sample_ takes one sample as read and bytes_ the packet gathered from such samples.
    std::vector<unsigned char> bytes_, sample_;
    std::deque<std::unique_ptr<Buffer>> buffers_; // scheduled, not yet completed
    SInt64 sequence_ = 0;
    std::atomic<SInt64> completed_{0}; // buffers whose completion ran
};

// ---- Loading from URLs ----

// Bytes loaded from a URL, owned by the movie that reads them.
class LoadedBytes final : public SampleSource {
  public:
    explicit LoadedBytes(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    OSErr Read(SInt64 offset, std::size_t count, unsigned char* into) const override {
        // The offset is compared first so that the unsigned subtraction cannot wrap. Of 100 bytes,
        // a read of 10 at offset 90 passes and one of 11 is refused; a read of 0 at offset 100
        // also passes.
        if (offset < 0 || static_cast<UInt64>(offset) > bytes_.size() || bytes_.size() - offset < count)
            return couldNotResolveDataRef;
        if (count != 0) std::memcpy(into, bytes_.data() + offset, count);
        return noErr;
    }
    SInt64 Length() const override { return static_cast<SInt64>(bytes_.size()); }

  private:
    std::vector<unsigned char> bytes_;
};

// Reads a URL's bytes through the 'url ' data handler, a chunk at a time, moved on by Step.
class URLLoader {
  public:
    ~URLLoader() {
        // Reads put their data straight into bytes_, so the handler is closed in this body, before
        // the members are destroyed.
        if (handler_ != nullptr) {
            DataHCloseForRead(handler_);
            CloseComponent(handler_);
        }
        if (dataRef_ != nullptr) DisposeHandle(dataRef_);
    }

    // noErr when the handler opened for the reference.
    OSErr Open(Handle dataRef) {
        const Size size = GetHandleSize(dataRef);
        // The transfer runs on after the call that started it, so the loader keeps its own copy
        // and the caller may dispose of its handle.
        dataRef_ = NewHandle(size);
        if (dataRef_ == nullptr) return memFullErr;
        std::memcpy(*dataRef_, *dataRef, static_cast<std::size_t>(size));
        Component component = GetDataHandler(dataRef_, URLDataHandlerSubType, kDataHCanRead);
        if (component == nullptr) return badDataRefType;
        // Once handler_ is set, a failure in the later steps needs no cleanup here: the destructor
        // closes it.
        if (OSErr result = OpenAComponent(component, &handler_); result != noErr) return result;
        if (auto result = DataHSetDataRef(handler_, dataRef_); result != noErr) return static_cast<OSErr>(result);
        return static_cast<OSErr>(DataHOpenForRead(handler_));
    }

    // Moves the transfer on; noErr while it runs or when it is done (Done), else its failure.
    OSErr Step() {
        // Both ends are final: a failed loader repeats its failure and a finished one keeps
        // answering noErr.
        if (failure_ != noErr || done_) return failure_;
        // One request is in flight at a time. For a file of 2621440 bytes the requests are the
        // size, two chunks of 1048576 and one of 524288.
        if (!asked_) Ask();
        if (failure_ != noErr) return failure_;
        DataHTask(handler_);
        // The acquire pairs with the release in Finished, which makes the result and the data
        // written before it visible here.
        if (!finished_.load(std::memory_order_acquire)) return noErr;
        // The flag must be cleared before the next Ask, or the next request would seem finished at
        // once.
        finished_.store(false, std::memory_order_relaxed);
        asked_ = false;
        if (const OSErr result = result_.load(); result != noErr) return failure_ = result;
        if (!sized_) {
            // The buffer is allocated whole before the first read, so a file whose length is
            // unknown or zero is refused.
            if (size_ <= 0 || size_ > kMostURLMovieBytes) return failure_ = badFileFormat;
            // The size comes from outside, so running out of memory is turned into an error code
            // instead of an exception that leaves the task call.
            try {
                bytes_.resize(static_cast<std::size_t>(size_));
            } catch (const std::bad_alloc&) {
                return failure_ = memFullErr;
            }
            sized_ = true;
        } else {
            // The offset moves only after the chunk has arrived, since the pending request was
            // given its address.
            offset_ += asking_;
            if (offset_ >= size_) done_ = true;
        }
        return noErr;
    }

    bool Done() const { return done_; }
    // Meant for after Done; the loader's own buffer is given away.
    std::vector<unsigned char> Take() { return std::move(bytes_); }

  private:
    void Ask() {
        ComponentResult asked = 0;
        if (!sized_) {
            // The handler receives the addresses of members and of the loader itself, so a loader
            // must not move while a request is pending. Load's owner keeps it behind a unique_ptr.
            asked = DataHGetFileSizeAsync(handler_, &size_, &URLLoader::Finished, reinterpret_cast<long>(this));
        } else {
            // The last chunk is cut to what remains, so no read goes past the buffer.
            asking_ = std::min(kURLChunk, size_ - offset_);
            asked = DataHReadAsync(handler_, reinterpret_cast<Ptr>(bytes_.data() + offset_),
                                   static_cast<UInt32>(asking_), &offset_, &URLLoader::Finished,
                                   reinterpret_cast<long>(this));
        }
        // A refused request is not waited for. A completion that already ran inside the call is
        // not lost, because Step looks at finished_ after Ask returns.
        if (asked != noErr) failure_ = static_cast<OSErr>(asked);
        else asked_ = true;
    }

    static void Finished(Ptr, long refCon, OSErr error) {
        auto* loader = reinterpret_cast<URLLoader*>(refCon);
        // The result is stored before the flag, so whoever sees the flag also sees the result.
        loader->result_.store(error);
        loader->finished_.store(true, std::memory_order_release);
    }

    Handle dataRef_ = nullptr;
    DataHandler handler_ = nullptr;
    SInt64 size_ = 0, offset_ = 0, asking_ = 0;
    bool sized_ = false, asked_ = false, done_ = false;
    OSErr failure_ = noErr;
    std::vector<unsigned char> bytes_;
    std::atomic<bool> finished_{false};
    std::atomic<OSErr> result_{noErr};
};

} // namespace

// ---- A movie's playback state ----

class Playback {
  public:
    explicit Playback(MovieRecord& movie) : key(&movie), volume(movie.preferredVolume) {
        timeBase = NewTimeBase();
        // A movie draws into the port that is current when its playback is first made, until
        // SetMovieGWorld changes it.
        GetGWorld(&port, &device);
    }
    ~Playback() {
        // The sound feed and the decoders go first, while the media they work on and the time base
        // still exist.
        sound.reset();
        video.clear();
        if (timeBase != nullptr) DisposeTimeBase(timeBase);
        if (clip != nullptr) DisposeRgn(clip);
        if (shown != nullptr) DisposeRgn(shown);
    }

    Movie key;
    TimeBase timeBase = nullptr;
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
    RgnHandle clip = nullptr;  // the movie's clip; null: none
    RgnHandle shown = nullptr; // what the picture covered when last drawn
    // A negative start means no active segment, and the whole movie plays.
    TimeValue segmentStart = -1, segmentDuration = 0;
    TimeValue selectionStart = 0, selectionDuration = 0;
    SInt16 volume = 0x100;
    UInt32 hints = 0;
    MovieRgnCoverUPP coverProc = nullptr, uncoverProc = nullptr;
    long coverRefCon = 0;
    std::map<TrackRecord*, std::unique_ptr<VideoDecoder>> video;
    // Only the presence of a track matters. It keeps ShowFrames from opening a decoder again on
    // each task for a track that has none.
    std::map<TrackRecord*, bool> undecodable;
    FrameConverter converter;
    std::unique_ptr<SoundFeed> sound;
    TimeValue soundStart = 0; // movie time the feed started at
    bool soundTried = false;  // a feed was tried since the last start or jump
    std::unique_ptr<URLLoader> loader;
    // Movies that do not come from a URL have no loader and can play at once.
    SInt32 loadState = kMovieLoadStateComplete;
    OSErr status = noErr;
    std::vector<std::pair<SInt64, PlaybackListener>> listeners;
    SInt64 nextListener = 1;
};

std::shared_ptr<Playback> NewPlayback(MovieRecord& movie) {
    // A shared_ptr carries its own deleter, so code that sees Playback only declared can still
    // release it.
    return std::make_shared<Playback>(movie);
}

namespace {

// The state is made on first use, so callers need not prepare a movie. For a movie that is not
// live the answer is null. Success resets the Movie Toolbox error, so callers must report their
// own errors after this call.
Playback* PlaybackOf(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    if (movie == nullptr) return nullptr;
    if (movie->playback == nullptr) movie->playback = NewPlayback(*movie);
    SetMoviesResult(noErr);
    return movie->playback.get();
}

// Listeners are called in the order they were added. One added or removed during the calls takes
// part, or stops taking part, from the next event on.
void Notify(Playback& playback, const PlaybackEvent& event) {
    // A copy: a listener may remove itself.
    const auto listeners = playback.listeners;
    for (const auto& [id, listener] : listeners)
        listener(event);
}

// The playing range: the active segment, or the whole movie.
void RangeOf(MovieRecord& movie, Playback& playback, SInt64& start, SInt64& end) {
    const SInt64 duration = GetMovieDuration(playback.key);
    (void)movie;
    start = 0;
    end = duration;
    if (playback.segmentStart >= 0) {
        start = std::clamp<SInt64>(playback.segmentStart, 0, duration);
        end = std::clamp<SInt64>(SInt64{playback.segmentStart} + playback.segmentDuration, start, duration);
    }
}

// The time base knows nothing of the movie's end and may have run past it; TaskMovie compares this
// value with the range to stop playback.
SInt64 RawTime(MovieRecord& movie, Playback& playback) {
    TimeRecord record;
    GetTimeBaseTime(playback.timeBase, movie.timeScale, &record);
    return record.value;
}

// Between two tasks the time base can pass the end, and this keeps such times from showing up in
// drawing, sound or GetMovieTime.
SInt64 ClampedTime(MovieRecord& movie, Playback& playback) {
    SInt64 start = 0, end = 0;
    RangeOf(movie, playback, start, end);
    return std::clamp(RawTime(movie, playback), start, end);
}

void StopSound(Playback& playback) {
    playback.sound.reset();
    // Clearing the flag makes the next FeedSound open a feed at the time and rate that hold then.
    playback.soundTried = false;
}

void ChangeRate(MovieRecord& movie, Playback& playback, Fixed rate) {
    const Fixed old = GetTimeBaseRate(playback.timeBase);
    // Setting the same rate again neither breaks the sound nor tells the listeners.
    if (old == rate) return;
    SetTimeBaseRate(playback.timeBase, rate);
    // The feed was opened for the old rate. It is dropped before the listeners run, and the next
    // task opens another if the rate is positive.
    StopSound(playback);
    Notify(playback, PlaybackEvent{PlaybackEvent::Kind::RateChanged, rate, {}});
    (void)movie;
}

// The matrix from a frame's pixels to the port: the frame onto the track's size, the
// track's matrix, the movie's.
MatrixRecord FrameMatrix(const MovieRecord& movie, const TrackRecord& track, const AVFrame& frame) {
    MatrixRecord matrix;
    SetIdentityMatrix(&matrix);
    // Track sizes are Fixed, so 640 is stored as 640 * 65536. A track without a size takes the
    // frame's. A frame 320 wide on a track 640 wide is scaled by 2.
    const double width = track.width > 0 ? track.width / 65536.0 : frame.width;
    const double height = track.height > 0 ? track.height / 65536.0 : frame.height;
    ScaleMatrix(&matrix, X2Fix(width / frame.width), X2Fix(height / frame.height), 0, 0);
    // The order matters: a point is scaled to the track's size first, then placed by the track's
    // matrix and last by the movie's.
    ConcatMatrix(&track.matrix, &matrix);
    ConcatMatrix(&movie.matrix, &matrix);
    return matrix;
}

// Draws a frame into the movie's port; answers the area drawn.
void DrawFrame(MovieRecord& movie, Playback& playback, const TrackRecord& track, const AVFrame& frame,
               RgnHandle drawn) {
    CGrafPtr port = playback.port;
    // Frames are converted to 32-bit pixels, so other depths are left undrawn and the drawn region
    // stays as it was.
    if (port == nullptr || port->pixMap.pixelSize != 32 || frame.width <= 0 || frame.height <= 0) return;
    const MatrixRecord matrix = FrameMatrix(movie, track, frame);
    const Fixed(&m)[3][3] = matrix.matrix;
    // Without rotation, skew or mirroring the frame lands on a plain rectangle, and libswscale can
    // scale it to the final size in one go.
    const bool upright = m[0][1] == 0 && m[1][0] == 0 && m[0][0] > 0 && m[1][1] > 0;
    DrawRequest request;
    request.mode = srcCopy;
    request.mask = playback.clip;
    request.clipPort = port;
    if (upright) {
        // A Point holds its vertical part first, so the lower right corner is written as height,
        // then width.
        Point corners[2] = {{0, 0}, {static_cast<SInt16>(frame.height), static_cast<SInt16>(frame.width)}};
        TransformPoints(&matrix, corners, 2);
        const Rect box{corners[0].v, corners[0].h, corners[1].v, corners[1].h};
        const int width = box.right - box.left, height = box.bottom - box.top;
        if (width <= 0 || height <= 0) return;
        Region area(box);
        if (playback.clip != nullptr) SectRgn(area.handle, playback.clip, area.handle);
        // The areas of several tracks add up in the same region, which ShowFrames passes to Cover.
        UnionRgn(drawn, area.handle, drawn);
        const Rect& bounds = port->pixMap.bounds;
        const bool inside = box.left >= bounds.left && box.top >= bounds.top && box.right <= bounds.right &&
                            box.bottom <= bounds.bottom;
        // libswscale writes a full rectangle and knows no clipping, so this path needs the box
        // wholly inside the pixel map and inside the three regions. The address is rows from the
        // top times rowBytes plus 4 bytes a pixel: row 10, column 20 with 2560 bytes a row gives
        // 25680.
        if (inside && Holds(playback.clip, box) && Holds(port->clipRgn, box) && Holds(port->visRgn, box)) {
            // Straight into the port's pixels.
            unsigned char* at = reinterpret_cast<unsigned char*>(port->pixMap.baseAddr) +
                                static_cast<std::ptrdiff_t>(box.top - bounds.top) * port->pixMap.rowBytes +
                                static_cast<std::ptrdiff_t>(box.left - bounds.left) * 4;
            playback.converter.Convert(frame, width, height, at, port->pixMap.rowBytes);
            return;
        }
        // Part of the box is hidden, so the frame is scaled aside first and DrawPixels applies the
        // clipping.
        std::uint32_t* pixels = playback.converter.Scratch(width, height);
        if (!playback.converter.Convert(frame, width, height, reinterpret_cast<unsigned char*>(pixels), width * 4))
            return;
        request.sourceRect = Rect{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        SetIdentityMatrix(&request.matrix);
        // The pixels already have their final size, which leaves only the move to the box's
        // corner.
        TranslateMatrix(&request.matrix, Long2Fix(box.left), Long2Fix(box.top));
        DrawPixels(SourcePixels{pixels, width, width, height}, port->pixMap, request);
        return;
    }
    // For a rotated, skewed or mirrored picture the frame is converted at its own size, and
    // DrawPixels applies the whole matrix.
    std::uint32_t* pixels = playback.converter.Scratch(frame.width, frame.height);
    if (!playback.converter.Convert(frame, frame.width, frame.height, reinterpret_cast<unsigned char*>(pixels),
                                    frame.width * 4))
        return;
    request.sourceRect = Rect{0, 0, static_cast<SInt16>(frame.height), static_cast<SInt16>(frame.width)};
    request.matrix = matrix;
    DrawPixels(SourcePixels{pixels, frame.width, frame.width, frame.height}, port->pixMap, request);
    // The movie's clipped box stands in for the exact outline here. The call returns a new region,
    // which must be disposed of.
    RgnHandle area = GetMovieDisplayBoundsRgn(playback.key);
    if (area != nullptr) {
        UnionRgn(drawn, area, drawn);
        DisposeRgn(area);
    }
}

// Calls the cover procedures for what the picture left and newly took.
void Cover(Playback& playback, RgnHandle now) {
    // Before the first drawing shown is empty, so the whole picture counts as newly taken.
    if (playback.shown == nullptr) playback.shown = NewRgn();
    if (playback.shown == nullptr) return;
    if (playback.coverProc != nullptr) {
        // If the picture moves from 0 to 100 across to 50 to 150, coverProc gets the strip 0 to 50
        // and uncoverProc the strip 100 to 150.
        Region left;
        DiffRgn(playback.shown, now, left.handle);
        if (!EmptyRgn(left.handle)) playback.coverProc(playback.key, left.handle, playback.coverRefCon);
    }
    if (playback.uncoverProc != nullptr) {
        Region taken;
        DiffRgn(now, playback.shown, taken.handle);
        if (!EmptyRgn(taken.handle)) playback.uncoverProc(playback.key, taken.handle, playback.coverRefCon);
    }
    // Replaced last, since both differences need the earlier area.
    CopyRgn(now, playback.shown);
}

// Shows the frames due at the movie's time (every one when force).
void ShowFrames(MovieRecord& movie, Playback& playback, bool force) {
    // One time is read for the whole pass, so the tracks stay in step with each other.
    const SInt64 now = ClampedTime(movie, playback);
    Region drawn;
    bool any = false;
    for (auto& owned : movie.tracks) {
        TrackRecord& track = *owned;
        if (!track.enabled || !track.hasMedia || !IsVisualMediaType(track.media.mediaType)) continue;
        if (playback.undecodable.contains(&track)) continue;
        // The lookup makes an empty slot for a new track, which is either filled with a decoder or
        // erased just below.
        auto& decoder = playback.video[&track];
        if (decoder == nullptr) {
            decoder = VideoDecoder::Open(track.media);
            if (decoder == nullptr) {
                // The erase ends the life of the reference decoder, so the loop must go on without
                // touching it.
                playback.video.erase(&track);
                playback.undecodable[&track] = true;
                continue;
            }
        }
        const TimeValue mediaTime = TrackTimeToMediaTime(static_cast<TimeValue>(now), &track);
        if (mediaTime < 0) continue;
        const bool changed = decoder->Seek(track.media, mediaTime);
        // When force is set, a frame that has not changed is drawn again, as UpdateMovie needs
        // after the port was damaged.
        if ((changed || force) && decoder->Current() != nullptr) {
            DrawFrame(movie, playback, track, *decoder->Current(), drawn.handle);
            any = true;
        }
    }
    if (any) Cover(playback, drawn.handle);
}

// Keeps the sound of a playing movie queued.
void FeedSound(MovieRecord& movie, Playback& playback) {
    const Fixed rate = GetTimeBaseRate(playback.timeBase);
    // Stopped movies and movies played backward have no sound.
    if (rate <= 0) {
        StopSound(playback);
        return;
    }
    const SInt64 now = ClampedTime(movie, playback);
    if (!playback.soundTried) {
        // Set before the attempt, so a movie without playable sound is not searched on each task.
        // StopSound clears it after a jump or a change of rate.
        playback.soundTried = true;
        for (auto& owned : movie.tracks) {
            TrackRecord& track = *owned;
            if (!track.enabled || !track.hasMedia || !IsAudibleMediaType(track.media.mediaType)) continue;
            // The first enabled track that opens is the one heard; the search goes on past tracks
            // that cannot be decoded.
            playback.sound = SoundFeed::Open(track, static_cast<TimeValue>(now), rate, playback.volume);
            if (playback.sound != nullptr) {
                playback.soundStart = static_cast<TimeValue>(now);
                break;
            }
        }
    }
    // The difference is turned into seconds: from 900 to 1500 at a scale of 600 gives 1.0, and
    // Pump then queues sound up to 1.5 seconds after the feed's start.
    if (playback.sound != nullptr)
        playback.sound->Pump(static_cast<double>(now - playback.soundStart) / movie.timeScale);
}

// Moves a URL movie's loading on; true when the movie can play.
bool Load(MovieRecord& movie, Playback& playback) {
    // Without a loader the stored state decides, so a movie whose loading failed keeps answering
    // false.
    if (playback.loader == nullptr) return playback.loadState >= kMovieLoadStatePlayable;
    if (const OSErr result = playback.loader->Step(); result != noErr) {
        // Dropping the loader closes its handler and ends the waiting loop in
        // NewMovieFromURLDataRef. The error is kept for GetMovieStatus.
        playback.loader.reset();
        playback.loadState = kMovieLoadStateError;
        playback.status = result;
        return false;
    }
    if (!playback.loader->Done()) return false;
    // The bytes move into a shared source, so they can outlive this call without being copied.
    auto source = std::make_shared<LoadedBytes>(playback.loader->Take());
    playback.loader.reset();
    // The movie is read aside, so a failure leaves the caller's record without half of its tracks.
    MovieRecord read;
    if (const OSErr result = ReadMovieFrom(source, 0, false, read); result != noErr) {
        playback.loadState = kMovieLoadStateError;
        playback.status = result;
        return false;
    }
    // Callers already hold this record as their Movie, so its fields are filled in place. The
    // active flag is left as they set it.
    movie.timeScale = read.timeScale;
    movie.declaredDuration = read.declaredDuration;
    movie.preferredRate = read.preferredRate;
    movie.preferredVolume = read.preferredVolume;
    movie.matrix = read.matrix;
    movie.userData = std::move(read.userData);
    playback.volume = read.preferredVolume;
    for (auto& track : read.tracks) {
        AdoptTrack(movie, std::move(track));
    }
    // Taking the larger number keeps new track IDs from repeating ones already given out.
    movie.nextTrackID = std::max(movie.nextTrackID, read.nextTrackID);
    playback.loadState = kMovieLoadStateComplete;
    return true;
}

void TaskMovie(MovieRecord& movie, Playback& playback) {
    if (!Load(movie, playback)) return;
    const Fixed rate = GetTimeBaseRate(playback.timeBase);
    if (rate != 0) {
        SInt64 start = 0, end = 0;
        RangeOf(movie, playback, start, end);
        const SInt64 now = RawTime(movie, playback);
        // If the end is 1800 and the time base has reached 1812, the time is put back to 1800, the
        // last frame is shown and only then the rate becomes 0. Listeners told of the stop thus
        // find the final time and picture in place.
        if ((rate > 0 && now >= end) || (rate < 0 && now <= start)) {
            SetTimeBaseValue(playback.timeBase, static_cast<TimeValue>(rate > 0 ? end : start), movie.timeScale);
            ShowFrames(movie, playback, false);
            ChangeRate(movie, playback, 0);
            return;
        }
    }
    // This runs for a stopped movie too, so a jump made while paused shows its frame on the next
    // task.
    ShowFrames(movie, playback, false);
    FeedSound(movie, playback);
}

} // namespace

// A movie passed by name is tasked even when it is inactive; null tasks the active ones.
void TaskMovies(Movie theMovie) {
    if (theMovie != nullptr) {
        if (Playback* playback = PlaybackOf(theMovie); playback != nullptr) TaskMovie(*theMovie, *playback);
        return;
    }
    for (Movie movie : LiveMovies()) {
        // Tasking runs listeners and cover procedures, which may dispose of other movies, so each
        // one is checked again before use.
        MovieRecord* record = LiveMovie(movie);
        if (record == nullptr || !record->active) continue;
        if (Playback* playback = PlaybackOf(movie); playback != nullptr) TaskMovie(*record, *playback);
    }
}

SInt64 AddPlaybackListener(Movie movie, PlaybackListener listener) {
    Playback* playback = PlaybackOf(movie);
    if (playback == nullptr) return 0;
    // Numbers start at 1, which leaves 0 to mean failure.
    const SInt64 id = playback->nextListener++;
    playback->listeners.emplace_back(id, std::move(listener));
    return id;
}

void RemovePlaybackListener(Movie movie, SInt64 id) {
    Playback* playback = PlaybackOf(movie);
    if (playback == nullptr) return;
    std::erase_if(playback->listeners, [id](const auto& entry) { return entry.first == id; });
}

OSErr NewMovieFromURLDataRef(Handle dataRef, SInt16 flags, Movie* theMovie) {
    if (dataRef == nullptr || GetHandleSize(dataRef) <= 0) return SetMoviesResult(paramErr);
    auto loader = std::make_unique<URLLoader>();
    // The handler is opened before a movie is registered, so a bad reference leaves nothing
    // behind.
    if (const OSErr result = loader->Open(dataRef); result != noErr) return SetMoviesResult(result);
    auto record = std::make_unique<MovieRecord>();
    record->active = (flags & newMovieActive) != 0;
    Movie movie = RegisterMovie(std::move(record));
    Playback& playback = *PlaybackOf(movie);
    playback.loader = std::move(loader);
    playback.loadState = kMovieLoadStateLoading;
    // With newMovieAsyncOK set, the movie is returned while it still loads, and TaskMovies moves
    // it on. noErr then means only that loading was set up; later failures show in
    // GetMovieLoadState and GetMovieStatus.
    if ((flags & newMovieAsyncOK) == 0) {
        // Load drops the loader on success and on failure, which ends this loop. Waiting for the
        // interrupt executor lets pending completions run, and the short sleep keeps the loop from
        // spinning.
        while (playback.loader != nullptr) {
            Load(*movie, playback);
            WaitForInterruptExecutorIdle();
            if (playback.loader != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (playback.status != noErr) {
            // The status is copied first because the playback state goes with the movie.
            const OSErr failure = playback.status;
            DisposeMovie(movie);
            return SetMoviesResult(failure);
        }
    }
    *theMovie = movie;
    return SetMoviesResult(noErr);
}

} // namespace toolbox::quicktime

using namespace toolbox::quicktime;

// ---- Time and rate ----

TimeBase GetMovieTimeBase(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    return playback == nullptr ? nullptr : playback->timeBase;
}

TimeValue GetMovieTime(Movie theMovie, TimeRecord* currentTime) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) {
        if (currentTime != nullptr) *currentTime = TimeRecord{};
        return 0;
    }
    const SInt64 now = ClampedTime(*theMovie, *playback);
    // The record carries the full 64-bit time, while the returned value is held to the 32-bit
    // range.
    if (currentTime != nullptr) *currentTime = TimeRecord{now, theMovie->timeScale, playback->timeBase};
    return static_cast<TimeValue>(std::clamp<SInt64>(now, INT32_MIN, INT32_MAX));
}

namespace {

// Jumps from the public calls meet here. The sound is dropped because it was queued for the old
// place, and nothing is drawn until the next task or UpdateMovie.
void MoveTo(Movie theMovie, Playback& playback, SInt64 value) {
    SInt64 start = 0, end = 0;
    RangeOf(*theMovie, playback, start, end);
    value = std::clamp(value, start, end);
    SetTimeBaseValue(playback.timeBase, static_cast<TimeValue>(value), theMovie->timeScale);
    StopSound(playback);
    Notify(playback, PlaybackEvent{PlaybackEvent::Kind::TimeMoved, 0,
                                   TimeRecord{value, theMovie->timeScale, playback.timeBase}});
}

} // namespace

void SetMovieTime(Movie theMovie, const TimeRecord* newTime) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    if (newTime == nullptr || newTime->scale <= 0) {
        SetMoviesResult(paramErr);
        return;
    }
    // The caller's record is left alone. A time of 1000 at scale 1000 becomes 600 for a movie at
    // scale 600.
    TimeRecord converted = *newTime;
    ConvertTimeScale(&converted, theMovie->timeScale);
    MoveTo(theMovie, *playback, converted.value);
}

void SetMovieTimeValue(Movie theMovie, TimeValue newTime) {
    if (Playback* playback = PlaybackOf(theMovie); playback != nullptr) MoveTo(theMovie, *playback, newTime);
}

Fixed GetMovieRate(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    return playback == nullptr ? 0 : GetTimeBaseRate(playback->timeBase);
}

void SetMovieRate(Movie theMovie, Fixed rate) {
    if (Playback* playback = PlaybackOf(theMovie); playback != nullptr) ChangeRate(*theMovie, *playback, rate);
}

void StartMovie(Movie theMovie) {
    if (MovieRecord* movie = LiveMovie(theMovie); movie != nullptr) {
        // Without the active flag TaskMovies(nullptr) would pass the movie over, and its frames
        // and sound would not advance.
        movie->active = true;
        SetMovieRate(theMovie, movie->preferredRate);
    }
}

void StopMovie(Movie theMovie) {
    // The movie stays active and keeps its time, so it is still tasked and can go on from there.
    SetMovieRate(theMovie, 0);
}

void GoToBeginningOfMovie(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    SInt64 start = 0, end = 0;
    // The beginning is the start of the active segment when one is set, not necessarily time 0.
    RangeOf(*theMovie, *playback, start, end);
    MoveTo(theMovie, *playback, start);
}

void SetMovieActiveSegment(Movie theMovie, TimeValue startTime, TimeValue duration) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    // Negative starts are stored as -1, which turns the segment off. The current time is not moved
    // here; later reads are clamped to the new range.
    playback->segmentStart = startTime < 0 ? -1 : startTime;
    playback->segmentDuration = std::max<TimeValue>(duration, 0);
}

void GetMovieActiveSegment(Movie theMovie, TimeValue* startTime, TimeValue* duration) {
    Playback* playback = PlaybackOf(theMovie);
    if (startTime != nullptr) *startTime = playback == nullptr ? -1 : playback->segmentStart;
    if (duration != nullptr) *duration = playback == nullptr ? 0 : playback->segmentDuration;
}

void SetMovieSelection(Movie theMovie, TimeValue selectionTime, TimeValue selectionDuration) {
    if (Playback* playback = PlaybackOf(theMovie); playback != nullptr) {
        playback->selectionStart = std::max<TimeValue>(selectionTime, 0);
        playback->selectionDuration = std::max<TimeValue>(selectionDuration, 0);
    }
}

void GetMovieSelection(Movie theMovie, TimeValue* selectionTime, TimeValue* selectionDuration) {
    Playback* playback = PlaybackOf(theMovie);
    if (selectionTime != nullptr) *selectionTime = playback == nullptr ? 0 : playback->selectionStart;
    if (selectionDuration != nullptr) *selectionDuration = playback == nullptr ? 0 : playback->selectionDuration;
}

void SetMovieActive(Movie theMovie, Boolean active) {
    if (MovieRecord* movie = LiveMovie(theMovie); movie != nullptr) {
        // Only the flag changes: the rate stays, so the time base of a playing movie runs on while
        // TaskMovies(nullptr) skips it.
        movie->active = active;
        SetMoviesResult(noErr);
    }
}

Boolean GetMovieActive(Movie theMovie) {
    MovieRecord* movie = LiveMovie(theMovie);
    return movie != nullptr && movie->active;
}

SInt16 GetMovieVolume(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    return playback == nullptr ? 0 : playback->volume;
}

void SetMovieVolume(Movie theMovie, SInt16 volume) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    // Stored as given, sign included, so a muted movie reports its negative volume while the feed
    // plays silence. A feed opened later starts with this value.
    playback->volume = volume;
    if (playback->sound != nullptr) playback->sound->SetVolume(volume);
}

namespace {

// C++ division cuts toward zero, so a negative result with a remainder is lowered by one: -7 / 2
// gives -3 and then -4. Times before zero thus round the same way as times after it.
__int128 FloorDivide(__int128 numerator, __int128 denominator) {
    __int128 quotient = numerator / denominator;
    if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) --quotient;
    return quotient;
}

SInt64 Clamp64(__int128 value) {
    return static_cast<SInt64>(std::clamp<__int128>(value, INT64_MIN, INT64_MAX));
}

} // namespace

void ConvertTimeScale(TimeRecord* theTime, TimeScale newScale) {
    if (theTime == nullptr || newScale <= 0 || theTime->scale <= 0) {
        SetMoviesResult(paramErr);
        return;
    }
    // The product of a 64-bit time and a 32-bit scale needs more than 64 bits. A value of 100 at
    // scale 600 becomes 166 at scale 1000, and converting back gives 99, so repeated conversions
    // can drift downward.
    theTime->value = Clamp64(FloorDivide(static_cast<__int128>(theTime->value) * newScale, theTime->scale));
    theTime->scale = newScale;
    SetMoviesResult(noErr);
}

void AddTime(TimeRecord* dst, const TimeRecord* src) {
    if (dst == nullptr || src == nullptr || dst->scale <= 0 || src->scale <= 0) {
        SetMoviesResult(paramErr);
        return;
    }
    // A copy is converted so that src stays unchanged, and dst keeps its scale. Adding 500 at
    // scale 1000 to 10 at scale 600 gives 300 + 10 = 310. Sums beyond 64 bits stop at the limit.
    TimeRecord converted = *src;
    ConvertTimeScale(&converted, dst->scale);
    dst->value = Clamp64(static_cast<__int128>(dst->value) + converted.value);
}

void SubtractTime(TimeRecord* dst, const TimeRecord* src) {
    if (dst == nullptr || src == nullptr || dst->scale <= 0 || src->scale <= 0) {
        SetMoviesResult(paramErr);
        return;
    }
    // As in AddTime, the result is in dst's scale; it may be negative.
    TimeRecord converted = *src;
    ConvertTimeScale(&converted, dst->scale);
    dst->value = Clamp64(static_cast<__int128>(dst->value) - converted.value);
}

// ---- Loading ----

SInt32 GetMovieLoadState(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    return playback == nullptr ? kMovieLoadStateError : playback->loadState;
}

ComponentResult GetMovieStatus(Movie theMovie, Track* firstProblemTrack) {
    // Errors are kept for the movie as a whole, so no track is singled out.
    if (firstProblemTrack != nullptr) *firstProblemTrack = nullptr;
    Playback* playback = PlaybackOf(theMovie);
    return playback == nullptr ? ComponentResult{invalidMovie} : ComponentResult{playback->status};
}

OSErr QTMovieNeedsTimeTable(Movie theMovie, Boolean* needsTimeTable) {
    // The answer is set to false first, so a caller that ignores the error still reads a defined
    // value.
    if (needsTimeTable != nullptr) *needsTimeTable = false;
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return GetMoviesError();
    if (needsTimeTable == nullptr) return SetMoviesResult(paramErr);
    *needsTimeTable = playback->loader != nullptr;
    return noErr;
}

// ---- Drawing ----

void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    if (port == nullptr) GetGWorld(&port, &gdh);
    // On another port nothing of the picture has been shown yet. Emptying the region makes the
    // next drawing count as newly taken in full, while setting the same port again keeps the
    // record.
    if (playback->port != port && playback->shown != nullptr) SetEmptyRgn(playback->shown);
    playback->port = port;
    playback->device = gdh;
}

void GetMovieGWorld(Movie theMovie, CGrafPtr* port, GDHandle* gdh) {
    Playback* playback = PlaybackOf(theMovie);
    if (port != nullptr) *port = playback == nullptr ? nullptr : playback->port;
    if (gdh != nullptr) *gdh = playback == nullptr ? nullptr : playback->device;
}

void SetMovieClipRgn(Movie theMovie, RgnHandle theClip) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    if (theClip == nullptr) {
        // A null clip removes the limit, which differs from an empty region, where nothing would
        // be drawn.
        if (playback->clip != nullptr) DisposeRgn(playback->clip);
        playback->clip = nullptr;
        return;
    }
    if (playback->clip == nullptr) playback->clip = NewRgn();
    if (playback->clip == nullptr) {
        SetMoviesResult(memFullErr);
        return;
    }
    // The movie keeps its own copy, so the caller still owns theClip.
    CopyRgn(theClip, playback->clip);
}

RgnHandle GetMovieClipRgn(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr || playback->clip == nullptr) return nullptr;
    // The caller gets a copy to dispose of. Null can mean no clip, no such movie or no memory.
    RgnHandle copy = NewRgn();
    if (copy != nullptr) CopyRgn(playback->clip, copy);
    return copy;
}

// The caller owns the region returned. DrawFrame also uses it as the area of a picture that is not
// upright.
RgnHandle GetMovieDisplayBoundsRgn(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return nullptr;
    Rect box;
    GetMovieBox(theMovie, &box);
    RgnHandle region = NewRgn();
    if (region == nullptr) {
        SetMoviesResult(memFullErr);
        return nullptr;
    }
    RectRgn(region, &box);
    if (playback->clip != nullptr) SectRgn(region, playback->clip, region);
    SetMoviesResult(noErr);
    return region;
}

OSErr UpdateMovie(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return GetMoviesError();
    // A movie still loading is moved on by one step and draws nothing, and the call still answers
    // noErr.
    if (Load(*theMovie, *playback)) ShowFrames(*theMovie, *playback, true);
    return SetMoviesResult(noErr);
}

void SetMoviePlayHints(Movie theMovie, UInt32 flags, UInt32 flagsMask) {
    // Only bits in the mask change: hints 0101 with flags 0010 and mask 0110 become 0011.
    if (Playback* playback = PlaybackOf(theMovie); playback != nullptr)
        playback->hints = (playback->hints & ~flagsMask) | (flags & flagsMask);
}

MovieRgnCoverUPP NewMovieRgnCoverUPP(MovieRgnCoverProcPtr routine) {
    // The procedure pointer itself serves as the UPP, so nothing is allocated and the dispose call
    // has nothing to release.
    return routine;
}

void DisposeMovieRgnCoverUPP(MovieRgnCoverUPP) {}

void SetMovieCoverProcs(Movie theMovie, MovieRgnCoverUPP uncoverProc, MovieRgnCoverUPP coverProc, long refcon) {
    Playback* playback = PlaybackOf(theMovie);
    if (playback == nullptr) return;
    // Either procedure may be null, and Cover then leaves out that call. The uncover procedure
    // comes first in the arguments, and both share one refcon.
    playback->uncoverProc = uncoverProc;
    playback->coverProc = coverProc;
    playback->coverRefCon = refcon;
}

namespace toolbox::quicktime {

UInt32 MoviePlayHintsOf(Movie theMovie) {
    Playback* playback = PlaybackOf(theMovie);
    return playback == nullptr ? 0 : playback->hints;
}

} // namespace toolbox::quicktime
