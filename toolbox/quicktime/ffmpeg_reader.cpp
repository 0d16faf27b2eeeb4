// An FFmpeg demuxer over bytes in memory, bounded by them.
#include "quicktime/ffmpeg_reader.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace toolbox::quicktime {

namespace {

constexpr int kIOBufferSize = 4096;

} // namespace

// Sets FFmpeg's log level once (see the header).
void QuietenFFmpegOnce() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

FormatReader::FormatReader(std::span<const unsigned char> bytes, const char* demuxer) : bytes_(bytes) {
    QuietenFFmpegOnce();
    const AVInputFormat* format = av_find_input_format(demuxer);
    if (format == nullptr) return;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIOBufferSize));
    if (buffer == nullptr) return;
    io_ =
        avio_alloc_context(buffer, kIOBufferSize, 0, this, &FormatReader::Read, nullptr, &FormatReader::Seek);
    if (io_ == nullptr) {
        av_free(buffer);
        return;
    }
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) return;
    context->pb = io_;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context and leaves our I/O context alone.
    if (avformat_open_input(&context, nullptr, format, nullptr) < 0) return;
    context_ = context;
    headerEnd_ = avio_tell(io_);
}

FormatReader::~FormatReader() {
    if (context_ != nullptr) avformat_close_input(&context_);
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

AVStream* FormatReader::FirstAudioStream() const {
    if (context_ == nullptr) return nullptr;
    for (unsigned index = 0; index < context_->nb_streams; ++index)
        if (context_->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return context_->streams[index];
    return nullptr;
}

// Copies up to size bytes from the current position; end-of-file at the end of the bytes.
int FormatReader::Read(void* opaque, unsigned char* buffer, int size) {
    auto* reader = static_cast<FormatReader*>(opaque);
    if (size <= 0 || reader->position_ >= reader->bytes_.size()) return AVERROR_EOF;
    const std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(size), reader->bytes_.size() - reader->position_);
    std::memcpy(buffer, reader->bytes_.data() + reader->position_, count);
    reader->position_ += count;
    return static_cast<int>(count);
}

// Moves to any position from the start on; reads past the bytes' end then answer
// end-of-file, as a file whose remaining bytes have not arrived. Answers their size for
// AVSEEK_SIZE.
SInt64 FormatReader::Seek(void* opaque, SInt64 offset, int whence) {
    auto* reader = static_cast<FormatReader*>(opaque);
    const auto size = static_cast<SInt64>(reader->bytes_.size());
    if ((whence & AVSEEK_SIZE) != 0) return size;
    SInt64 base = 0;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<SInt64>(reader->position_);
        break;
    case SEEK_END:
        base = size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if ((offset > 0 && offset > INT64_MAX - base) || (offset < 0 && -offset > base)) return AVERROR(EINVAL);
    reader->position_ = static_cast<std::size_t>(base + offset);
    return base + offset;
}

} // namespace toolbox::quicktime
