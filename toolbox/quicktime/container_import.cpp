// Importers of other containers (libavformat) and of our own movie files.
#include "quicktime/container_import.h"

#include "quicktime/codec_mapping.h"
#include "quicktime/ffmpeg_reader.h"
#include "quicktime/movie_reader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace toolbox::quicktime {

namespace {

// The demuxers each kind takes (the first name of libavformat's list for the format).
constexpr std::string_view kVideoDemuxers[] = {"avi", "mov", "matroska", "dv", "flv", "asf", "ogg"};
// Besides the two MPEG containers this takes bare video streams. The names are compared with the
// first one in libavformat's list, so an alias from further down that list would not match here.
constexpr std::string_view kMpegDemuxers[] = {"mpeg", "mpegts", "mpegvideo", "m4v", "h264", "hevc"};

// Most bytes a probe looks at.
constexpr std::size_t kProbeBytes = 1 << 20;

// The demuxer libavformat picks for bytes among a kind's, or null.
const AVInputFormat* DemuxerOf(std::span<const unsigned char> bytes, ContainerKind kind) {
    QuietenFFmpegOnce();
    const std::size_t count = std::min(bytes.size(), kProbeBytes);
    if (count < 16) return nullptr;
    // libavformat's probes may read past the data and require AVPROBE_PADDING_SIZE zero bytes
    // there. The caller's bytes give no such room, hence the copy; buf_size leaves the padding
    // out.
    std::vector<unsigned char> padded(count + AVPROBE_PADDING_SIZE, 0);
    std::memcpy(padded.data(), bytes.data(), count);
    AVProbeData probe{};
    probe.buf = padded.data();
    probe.buf_size = static_cast<int>(count);
    probe.filename = "";
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    // Guesses below a quarter of the top score are dropped. The top score is 100, so 25 passes and
    // 24 does not.
    if (format == nullptr || score < AVPROBE_SCORE_MAX / 4) return nullptr;
    const std::string_view name(format->name);
    // A demuxer's name may be a list of aliases: "matroska,webm" is cut to "matroska". A name
    // without a comma stays whole.
    const std::string_view first = name.substr(0, name.find(','));
    const auto& names = kind == ContainerKind::Video ? std::span<const std::string_view>(kVideoDemuxers)
                                                     : std::span<const std::string_view>(kMpegDemuxers);
    return std::find(names.begin(), names.end(), first) != names.end() ? format : nullptr;
}

// One stream's samples as they are read.
struct StreamSamples {
    std::unique_ptr<TrackRecord> track;
    SInt64 lastDts = AV_NOPTS_VALUE;
    // The length so far in units of the media's time scale, and so also the media time of the next
    // sample.
    SInt64 total = 0;
};

// Appends one packet as a sample of a stream's media.
OSErr AddPacket(StreamSamples& stream, const AVPacket& packet, AddedSamples& data, SInt64 timeScaleFactor) {
    MediaRecord& media = stream.track->media;
    // Packet durations count units of the stream's time base, num/den seconds. The media's time
    // scale is den, so the factor passed in is num: with 1001/30000, a duration of 1 becomes 1001
    // units at 30000 per second.
    SInt64 duration = packet.duration > 0 ? packet.duration * timeScaleFactor : 0;
    // Without a duration a sample lasts until the next one; the first guess is the last one's.
    if (duration == 0) duration = media.samples.empty() ? 1 : media.samples.back().sampleDuration;
    // Tested before anything is appended, since media times are 32-bit. At 90000 units per second
    // the limit is reached after about 6.6 hours, and the whole import then fails.
    if (duration > INT32_MAX || stream.total + duration > INT32_MAX) return badFileFormat;
    const SInt64 offset = data.Append({packet.data, static_cast<std::size_t>(packet.size)});
    // The number the new sample will have, counting from 1. It must be taken before the run is
    // pushed.
    const SInt64 number = SampleCountOf(media) + 1;
    SampleRun run;
    run.mediaTime = static_cast<TimeValue>(stream.total);
    run.sampleDuration = static_cast<TimeValue>(duration);
    run.dataOffset = offset;
    run.sampleSize = packet.size;
    run.sampleCount = 1;
    media.samples.push_back(run);
    // No sync list is kept while every sample is a key frame. The first one that is not turns it
    // on, and the earlier samples, all key frames, are entered then. Key, key, delta, key gives 1,
    // 2 at the third packet and 1, 2, 4 after the fourth.
    if ((packet.flags & AV_PKT_FLAG_KEY) == 0 && media.allSync) {
        media.allSync = false;
        for (SInt64 earlier = 1; earlier < number; ++earlier)
            media.syncSamples.push_back(static_cast<SInt32>(earlier));
    }
    if (!media.allSync && (packet.flags & AV_PKT_FLAG_KEY) != 0)
        media.syncSamples.push_back(static_cast<SInt32>(number));
    stream.total += duration;
    return noErr;
}

// The movie is left alone until all packets are read, so an error returns with no track added to
// it.
OSErr ImportContainer(std::span<const unsigned char> bytes, MovieRecord& movie, ContainerKind kind) {
    const AVInputFormat* format = DemuxerOf(bytes, kind);
    if (format == nullptr) return badFileFormat;
    const std::string name(
        std::string_view(format->name).substr(0, std::string_view(format->name).find(',')));
    FormatReader reader(bytes, name.c_str());
    if (!reader.Opened()) return badFileFormat;
    AVFormatContext* context = reader.Context();
    // Reads ahead to fill in codec parameters that some formats, MPEG streams among them, do not
    // state in a header. DescriptionOfStream depends on them.
    if (avformat_find_stream_info(context, nullptr) < 0) return badFileFormat;

    // One sample store for all streams. Each track's media shares ownership of it, and its
    // samples' offsets point into it.
    auto data = std::make_shared<AddedSamples>();
    std::map<int, StreamSamples> streams;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return memFullErr;
    OSErr result = noErr;
    // A negative result, whether the end of the data or a read error, ends the loop, and the
    // samples read so far are kept.
    while (result == noErr && av_read_frame(context, packet) >= 0) {
        const int index = packet->stream_index;
        AVStream* stream = index >= 0 && static_cast<unsigned>(index) < context->nb_streams
                               ? context->streams[index]
                               : nullptr;
        if (stream != nullptr && packet->size > 0 && stream->time_base.den > 0 && stream->time_base.num > 0) {
            auto found = streams.find(index);
            // A track is made at its stream's first usable packet, so a stream without packets
            // leaves no empty track. When the stream has no description, found stays at the end
            // and the packet is skipped.
            if (found == streams.end()) {
                OSType mediaType = 0;
                std::vector<unsigned char> description;
                if (DescriptionOfStream(*stream->codecpar, mediaType, description) == noErr) {
                    auto track = std::make_unique<TrackRecord>();
                    track->media.mediaType = mediaType;
                    track->media.timeScale = stream->time_base.den;
                    track->media.sampleDescriptions.push_back(std::move(description));
                    track->media.source = data;
                    if (mediaType == VideoMediaType) {
                        // Track sizes are 16.16 fixed point: 720 becomes 47185920. The clamp to
                        // 32767 keeps the shift within 32 bits.
                        track->width = std::clamp(stream->codecpar->width, 0, 32767) << 16;
                        track->height = std::clamp(stream->codecpar->height, 0, 32767) << 16;
                    } else {
                        track->volume = 0x100;
                    }
                    found = streams.emplace(index, StreamSamples{std::move(track)}).first;
                }
            }
            if (found != streams.end())
                result = AddPacket(found->second, *packet, *data, stream->time_base.num);
        }
        // Runs for skipped packets too, because the next read would otherwise overwrite a
        // reference still held.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (result != noErr) return result;
    if (streams.empty()) return badFileFormat;
    // Tracks in stream order; ids follow the movie's.
    for (auto& [index, stream] : streams) {
        MediaRecord& media = stream.track->media;
        media.duration = static_cast<TimeValue>(stream.total);
        // Converts from media to movie time in 64 bits, then caps the result. 450000 units at
        // 90000 per second are 5 seconds, or 3000 in a movie with time scale 600.
        stream.track->duration = static_cast<TimeValue>(
            std::min<SInt64>(stream.total * movie.timeScale / std::max(media.timeScale, 1), INT32_MAX));
        AdoptTrack(movie, std::move(stream.track));
    }
    return noErr;
}

} // namespace

// The demuxer must be one of the kind's own list, or the answer is false whatever the bytes are.
bool RecognisesContainer(std::span<const unsigned char> bytes, ContainerKind kind, std::string_view demuxer) {
    const AVInputFormat* format = DemuxerOf(bytes, kind);
    if (format == nullptr) return false;
    const std::string_view name(format->name);
    return name.substr(0, name.find(',')) == demuxer;
}

OSErr ImportVideoContainer(std::span<const unsigned char> bytes, MovieRecord& movie) {
    return ImportContainer(bytes, movie, ContainerKind::Video);
}

OSErr ImportMpegStream(std::span<const unsigned char> bytes, MovieRecord& movie) {
    return ImportContainer(bytes, movie, ContainerKind::Mpeg);
}

bool RecognisesMovieFile(std::span<const unsigned char> bytes) {
    // The first top-level atom is one a movie file starts with, and a movie atom follows
    // somewhere (in the bytes given, or after them: a probe sees only a file's start).
    UInt32 type = 0;
    // An atom starts with a 4-byte size, then its type at offset 4. Fewer than 8 bytes cannot hold
    // both and are refused.
    if (!ReadBigEndian32At(bytes, 4, type)) return false;
    constexpr OSType kFirstAtoms[] = {MakeFourCharCode("moov"), MakeFourCharCode("mdat"),
                                      MakeFourCharCode("wide"), MakeFourCharCode("free"),
                                      MakeFourCharCode("skip"), MakeFourCharCode("pnot")};
    if (std::find(std::begin(kFirstAtoms), std::end(kFirstAtoms), type) != std::end(kFirstAtoms)) return true;
    // An 'ftyp' of QuickTime's own brand.
    UInt32 brand = 0;
    return type == MakeFourCharCode("ftyp") && ReadBigEndian32At(bytes, 8, brand) &&
           brand == MakeFourCharCode("qt  ");
}

OSErr ImportMovieFile(std::span<const unsigned char> bytes, MovieRecord& movie) {
    MovieRecord read;
    read.timeScale = movie.timeScale;
    // The file is read into a movie of its own, so a failure leaves the target unchanged. Bytes
    // without a movie get the same error as the other importers give for a format they do not
    // take.
    if (OSErr result = ReadMovieFrom(MemorySource(bytes), 0, false, read); result != noErr)
        return result == noMovieFound ? OSErr{badFileFormat} : result;
    // Tracks get the movie's next ids; references follow them.
    std::map<SInt32, SInt32> ids;
    // New ids are settled for all tracks before a reference is changed, since a reference may
    // point to a later track. With tracks 1 and 5 and a next id of 3, 1 becomes 3 and 5 becomes 4,
    // and a reference to 5 then says 4.
    SInt32 next = movie.nextTrackID;
    for (const auto& track : read.tracks)
        ids[track->id] = next++;
    for (auto& track : read.tracks) {
        for (auto& [type, referenced] : track->references)
            for (SInt32& id : referenced)
                if (auto found = ids.find(id); found != ids.end()) id = found->second;
        // Track and edit durations are in movie time, so they are rescaled from the file's time
        // scale to the target's. The product is taken in 64 bits because it can exceed 32 before
        // the division.
        track->duration = static_cast<TimeValue>(std::min<SInt64>(
            SInt64{track->duration} * movie.timeScale / std::max(read.timeScale, 1), INT32_MAX));
        for (EditEntry& edit : track->edits)
            edit.duration =
                static_cast<TimeValue>(SInt64{edit.duration} * movie.timeScale / std::max(read.timeScale, 1));
        // The lookup needs the id from the file, so the track keeps it until this point. Ownership
        // then passes to the movie, which leaves an empty pointer behind in the list.
        track->id = ids[track->id];
        AdoptTrack(movie, std::move(track));
    }
    return noErr;
}

} // namespace toolbox::quicktime
