// Sample descriptions and FFmpeg's codecs, both ways.
#include "quicktime/codec_mapping.h"

#include <toolbox/image_compression.h>
#include <toolbox/sound.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <span>

namespace toolbox::quicktime {

namespace {

// The array of 5 admits only four-character literals with their terminator, so a code such as 'raw
// ' must be written with its trailing space.
constexpr OSType Code(const char (&text)[5]) {
    return MakeFourCharCode(std::string_view(text, 4));
}

// One row ties a description's format to a decoder. The format alone is not a key: 'raw ' stands
// once for video and once for sound, so lookups compare the video flag too.
struct FormatCodec {
    OSType format;
    AVCodecID codec;
    bool video;
    OSType extraAtom; // where the description keeps the decoder's extra data; 0: 'glbl'
};

// The first row of a codec is the format an imported stream of that codec gets.
const FormatCodec kFormats[] = {
    {Code("avc1"), AV_CODEC_ID_H264, true, Code("avcC")},
    {Code("avc3"), AV_CODEC_ID_H264, true, Code("avcC")},
    {Code("hvc1"), AV_CODEC_ID_HEVC, true, Code("hvcC")},
    {Code("hev1"), AV_CODEC_ID_HEVC, true, Code("hvcC")},
    {Code("mp4v"), AV_CODEC_ID_MPEG4, true, Code("esds")},
    {Code("jpeg"), AV_CODEC_ID_MJPEG, true, 0},
    {Code("mjpa"), AV_CODEC_ID_MJPEG, true, 0},
    {Code("mp1v"), AV_CODEC_ID_MPEG1VIDEO, true, 0},
    {Code("mp2v"), AV_CODEC_ID_MPEG2VIDEO, true, 0},
    {Code("dvc "), AV_CODEC_ID_DVVIDEO, true, 0},
    {Code("dvcp"), AV_CODEC_ID_DVVIDEO, true, 0},
    {Code("raw "), AV_CODEC_ID_RAWVIDEO, true, 0},
    {Code("png "), AV_CODEC_ID_PNG, true, 0},
    {Code("cvid"), AV_CODEC_ID_CINEPAK, true, 0},
    {Code("SVQ1"), AV_CODEC_ID_SVQ1, true, 0},
    {Code("SVQ3"), AV_CODEC_ID_SVQ3, true, 0},
    {Code("rle "), AV_CODEC_ID_QTRLE, true, 0},
    {Code("rpza"), AV_CODEC_ID_RPZA, true, 0},
    {Code("smc "), AV_CODEC_ID_SMC, true, 0},
    {Code("h263"), AV_CODEC_ID_H263, true, 0},
    {Code("VP80"), AV_CODEC_ID_VP8, true, 0},
    {Code("vp09"), AV_CODEC_ID_VP9, true, Code("vpcC")},
    {Code("av01"), AV_CODEC_ID_AV1, true, Code("av1C")},
    {Code("apch"), AV_CODEC_ID_PRORES, true, 0},
    {Code("mp4a"), AV_CODEC_ID_AAC, false, Code("esds")},
    {Code(".mp3"), AV_CODEC_ID_MP3, false, 0},
    {Code(".mp2"), AV_CODEC_ID_MP2, false, 0},
    {Code("ac-3"), AV_CODEC_ID_AC3, false, 0},
    {Code("twos"), AV_CODEC_ID_PCM_S16BE, false, 0},
    {Code("sowt"), AV_CODEC_ID_PCM_S16LE, false, 0},
    {Code("raw "), AV_CODEC_ID_PCM_U8, false, 0},
    {Code("in24"), AV_CODEC_ID_PCM_S24BE, false, 0},
    {Code("in32"), AV_CODEC_ID_PCM_S32BE, false, 0},
    {Code("fl32"), AV_CODEC_ID_PCM_F32BE, false, 0},
    {Code("fl64"), AV_CODEC_ID_PCM_F64BE, false, 0},
    {Code("ulaw"), AV_CODEC_ID_PCM_MULAW, false, 0},
    {Code("alaw"), AV_CODEC_ID_PCM_ALAW, false, 0},
    {Code("ima4"), AV_CODEC_ID_ADPCM_IMA_QT, false, 0},
    {0x6D730011, AV_CODEC_ID_ADPCM_IMA_WAV, false, 0},
    {0x6D730002, AV_CODEC_ID_ADPCM_MS, false, 0},
    {Code("alac"), AV_CODEC_ID_ALAC, false, Code("alac")},
    {Code("Opus"), AV_CODEC_ID_OPUS, false, Code("dOps")},
    {Code("fLaC"), AV_CODEC_ID_FLAC, false, Code("dfLa")},
    {Code("vorb"), AV_CODEC_ID_VORBIS, false, 0},
};

// The atoms after the fixed part of a description: the body of the first of a type,
// searched also inside a 'wave' atom; false when there is none.
bool FindExtension(std::span<const unsigned char> atoms, OSType type, std::span<const unsigned char>& body,
                   int depth = 0) {
    std::size_t offset = 0;
    // offset never passes the end, so the subtraction cannot wrap. Fewer than 8 bytes left cannot
    // hold an atom header, and end the search without a match.
    while (atoms.size() - offset >= 8) {
        const UInt32 size = ReadBigEndian32(atoms.data() + offset);
        const OSType atomType = ReadBigEndian32(atoms.data() + offset + 4);
        // The size includes the 8-byte header. Refusing less than 8 keeps the subtraction below
        // from wrapping and guarantees that the loop advances.
        if (size < 8 || size > atoms.size() - offset) return false;
        const std::span<const unsigned char> inside = atoms.subspan(offset + 8, size - 8);
        if (atomType == type) {
            body = inside;
            return true;
        }
        // Only a 'wave' at the outer level is entered, so the recursion goes one level deep. If it
        // lacks the type, the search goes on with the atoms after it.
        if (atomType == Code("wave") && depth == 0 && FindExtension(inside, type, body, 1)) return true;
        offset += size;
    }
    return false;
}

// The length of an MPEG-4 descriptor (1 to 4 bytes of 7 bits each); false past the end.
bool DescriptorLength(std::span<const unsigned char> bytes, std::size_t& at, std::size_t& length) {
    length = 0;
    for (int count = 0; count < 4; ++count) {
        if (at >= bytes.size()) return false;
        const unsigned char byte = bytes[at++];
        // The high bit says that another byte follows, and the low seven bits are appended: 0x81
        // 0x05 gives 1 * 128 + 5 = 133. After four bytes the length is taken as it stands, at most
        // 2^28 - 1.
        length = (length << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) return true;
    }
    return true;
}

// The decoder-specific information (tag 5) of an elementary stream descriptor atom's body
// (version and flags, then the descriptors).
bool DecoderSpecificInfo(std::span<const unsigned char> esds, std::vector<unsigned char>& info) {
    // Nested descriptors are walked in one flat loop: for tags 3 and 4 only the fixed fields are
    // stepped over, so the next tag read is their first inner descriptor. Descriptors with other
    // tags are skipped whole.
    std::size_t at = 4;
    while (at < esds.size()) {
        const unsigned char tag = esds[at++];
        std::size_t length = 0;
        if (!DescriptorLength(esds, at, length)) return false;
        if (tag == 3) { // ES descriptor: id, flags, then optional parts
            if (esds.size() - at < 3) return false;
            const unsigned char flags = esds[at + 2];
            at += 3;
            // These steps may carry at past the end. The test before the next read, or the loop
            // condition, catches that before a byte is touched.
            if (flags & 0x80) at += 2;
            if (flags & 0x40) {
                if (at >= esds.size()) return false;
                // This optional part is a string led by its own length byte, hence one more than
                // the length.
                at += 1 + esds[at];
            }
            if (flags & 0x20) at += 2;
            continue;
        }
        if (tag == 4) { // decoder configuration: 13 bytes, then its own descriptors
            at += 13;
            continue;
        }
        if (tag == 5) {
            // The length comes from the data, so it is held against the bytes left before copying.
            // A length of 0 succeeds with empty info.
            if (length > esds.size() - at) return false;
            info.assign(esds.begin() + static_cast<std::ptrdiff_t>(at),
                        esds.begin() + static_cast<std::ptrdiff_t>(at + length));
            return true;
        }
        if (length > esds.size() - at) return false;
        at += length;
    }
    return false;
}

// Appends an atom.
void AppendAtom(std::vector<unsigned char>& bytes, OSType type, std::span<const unsigned char> body) {
    unsigned char header[8];
    WriteBigEndian32(header, static_cast<UInt32>(8 + body.size()));
    WriteBigEndian32(header + 4, type);
    bytes.insert(bytes.end(), header, header + 8);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// An 'esds' body holding extra data as the decoder-specific information.
std::vector<unsigned char> EsdsOf(std::span<const unsigned char> extra, bool video) {
    // Writes the length in four bytes even when it is small, the first three with their
    // continuation bit set, which DescriptorLength reads back. A body of 200 bytes gets 0x80 0x80
    // 0x81 0x48, as 200 = 1 * 128 + 72.
    auto sized = [](unsigned char tag, std::vector<unsigned char> body) {
        std::vector<unsigned char> out{tag, 0x80, 0x80, 0x80, static_cast<unsigned char>(body.size() & 0x7F)};
        out[1] = static_cast<unsigned char>(0x80 | ((body.size() >> 21) & 0x7F));
        out[2] = static_cast<unsigned char>(0x80 | ((body.size() >> 14) & 0x7F));
        out[3] = static_cast<unsigned char>(0x80 | ((body.size() >> 7) & 0x7F));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    };
    // These are the 13 fixed bytes that DecoderSpecificInfo steps over after tag 4, so the count
    // must stay the same on both sides. Only the first two depend on the kind of stream.
    std::vector<unsigned char> config{static_cast<unsigned char>(video ? 0x20 : 0x40),
                                      static_cast<unsigned char>(video ? 0x11 : 0x15),
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0};
    // Built from the inside out, since a descriptor's length must be known before it is wrapped.
    // Two bytes of extra data make 7 here, 25 with the configuration, 39 as the outer descriptor
    // and 43 with the leading version and flags.
    const std::vector<unsigned char> specific = sized(5, {extra.begin(), extra.end()});
    config.insert(config.end(), specific.begin(), specific.end());
    // The third byte is the flags. Zero announces no optional parts, so the reader finds the next
    // tag right after these three bytes.
    std::vector<unsigned char> es{0, 1, 0};
    const std::vector<unsigned char> configuration = sized(4, config);
    es.insert(es.end(), configuration.begin(), configuration.end());
    const std::vector<unsigned char> sl = sized(6, {2});
    es.insert(es.end(), sl.begin(), sl.end());
    std::vector<unsigned char> body{0, 0, 0, 0};
    const std::vector<unsigned char> descriptor = sized(3, es);
    body.insert(body.end(), descriptor.begin(), descriptor.end());
    return body;
}

} // namespace

OSErr CodecOfDescription(OSType mediaType, const std::vector<unsigned char>& description,
                         CodecChoice& choice) {
    // Reset first, so nothing from an earlier call survives. On a later error the choice may be
    // partly filled, for instance with a size but no codec, so callers must go by the result.
    choice = CodecChoice{};
    // Any media type other than sound is read with the image description layout.
    const bool video = mediaType != SoundMediaType;
    if (description.size() < 16) return badFileFormat;
    OSType format = 0;
    std::size_t fixed = 0;
    if (video) {
        if (description.size() < image_description::kSize) return badFileFormat;
        format = ReadBigEndian32(description.data() + image_description::kCodecType);
        choice.width = ReadBigEndian16(description.data() + image_description::kWidth);
        choice.height = ReadBigEndian16(description.data() + image_description::kHeight);
        choice.bitsPerCodedSample = ReadBigEndian16(description.data() + image_description::kDepth);
        fixed = image_description::kSize;
    } else {
        // The test comes before the copy, which reads a full SoundDescription from the bytes.
        if (description.size() < sizeof(SoundDescription)) return badFileFormat;
        SoundDescription sound;
        std::memcpy(&sound, description.data(), sizeof sound);
        format = sound.dataFormat;
        choice.channels = sound.numChannels;
        // The rate is 16.16 fixed point, so the shift keeps whole hertz: 0xAC440000 gives 44100.
        choice.sampleRate = static_cast<int>(sound.sampleRate >> 16);
        choice.bitsPerCodedSample = sound.sampleSize;
        // The version decides how long the fixed part is, and so where the extension atoms begin.
        fixed = sound.version == 1   ? sizeof(SoundDescriptionV1)
                : sound.version == 2 ? 72
                                     : sizeof(SoundDescription);
        // Only the basic structure's length was checked above. Without this limit a short version
        // 1 or 2 description would wrap the size of the atoms span below; with it the span is just
        // empty.
        fixed = std::min(fixed, description.size());
    }
    const FormatCodec* found = nullptr;
    for (const FormatCodec& row : kFormats)
        if (row.format == format && row.video == video) {
            found = &row;
            break;
        }
    if (found == nullptr) return cantFindHandler;
    choice.codecId = found->codec;
    const std::span<const unsigned char> atoms(description.data() + fixed, description.size() - fixed);
    std::span<const unsigned char> body;
    // An 'esds' is unwrapped to its decoder-specific bytes, other atoms are taken whole. If it is
    // missing or malformed, the extra data stays empty and the call still succeeds.
    if (found->extraAtom == Code("esds")) {
        if (FindExtension(atoms, Code("esds"), body)) DecoderSpecificInfo(body, choice.extraData);
    } else if (found->extraAtom != 0 && FindExtension(atoms, found->extraAtom, body)) {
        choice.extraData.assign(body.begin(), body.end());
    } else if (FindExtension(atoms, Code("glbl"), body)) {
        choice.extraData.assign(body.begin(), body.end());
    }
    return noErr;
}

// The first matching row wins, so the table's order decides: H.264 gives 'avc1' rather than
// 'avc3'. Zero means that no row fits, and DescriptionOfStream then turns to the stream's tag.
OSType FormatOfCodec(int codecId, bool video) {
    for (const FormatCodec& row : kFormats)
        if (row.codec == codecId && row.video == video) return row.format;
    return 0;
}

OSErr DescriptionOfStream(const AVCodecParameters& codec, OSType& mediaType,
                          std::vector<unsigned char>& description) {
    const bool video = codec.codec_type == AVMEDIA_TYPE_VIDEO;
    // Streams that are neither video nor audio are refused, and both failure returns come before
    // mediaType or description is written.
    if (!video && codec.codec_type != AVMEDIA_TYPE_AUDIO) return badFileFormat;
    OSType format = FormatOfCodec(codec.codec_id, video);
    if (format == 0 && codec.codec_tag != 0) // the container's own tag, as four characters
        format = video ? __builtin_bswap32(codec.codec_tag) : codec.codec_tag;
    if (format == 0) return badFileFormat;
    // Looked up by format, so a format taken from the stream's tag can match a row as well.
    // Without a match it stays 0 and the extra data goes into a 'glbl' atom, where
    // CodecOfDescription looks last.
    OSType extraAtom = 0;
    for (const FormatCodec& row : kFormats)
        if (row.format == format && row.video == video) extraAtom = row.extraAtom;
    // A null pointer is paired with length 0 whatever extradata_size says, and the empty span then
    // adds no atom.
    const std::span<const unsigned char> extra(codec.extradata,
                                               codec.extradata != nullptr ? codec.extradata_size : 0);
    std::vector<unsigned char> atoms;
    if (!extra.empty()) {
        if (extraAtom == Code("esds"))
            AppendAtom(atoms, Code("esds"), EsdsOf(extra, video));
        else
            AppendAtom(atoms, extraAtom != 0 ? extraAtom : Code("glbl"), extra);
    }
    if (video) {
        // Fields not set below stay zero, and whatever the caller's vector held is discarded.
        description.assign(image_description::kSize, 0);
        unsigned char* bytes = description.data();
        WriteBigEndian32(bytes + image_description::kCodecType, format);
        WriteBigEndian16(bytes + 14, 1); // data reference index
        WriteBigEndian16(bytes + image_description::kWidth,
                         static_cast<UInt16>(std::clamp(codec.width, 0, 32767)));
        WriteBigEndian16(bytes + image_description::kHeight,
                         static_cast<UInt16>(std::clamp(codec.height, 0, 32767)));
        // 72 pixels per inch in 16.16 fixed point.
        WriteBigEndian32(bytes + image_description::kHorizontalResolution, 72 << 16);
        WriteBigEndian32(bytes + image_description::kVerticalResolution, 72 << 16);
        WriteBigEndian16(bytes + image_description::kFrameCount, 1);
        WriteBigEndian16(bytes + image_description::kDepth, 24);
        // As a signed 16-bit value this is -1, QuickTime's mark for an image without a colour
        // table of its own.
        WriteBigEndian16(bytes + image_description::kColorTableID, 0xFFFF);
        description.insert(description.end(), atoms.begin(), atoms.end());
        // Written last because the size covers the atoms too. The pointer is fetched again, since
        // the insertion may have moved the vector's storage.
        WriteBigEndian32(bytes = description.data(), static_cast<UInt32>(description.size()));
        mediaType = VideoMediaType;
        return noErr;
    }
    SoundDescription sound;
    sound.dataFormat = format;
    sound.dataRefIndex = 1;
    sound.numChannels = static_cast<SInt16>(std::clamp(codec.ch_layout.nb_channels, 0, 32767));
    // Linear formats say their sample size; compressed ones decode to 16 bits.
    const int linearBits = av_get_bits_per_sample(codec.codec_id);
    sound.sampleSize = static_cast<SInt16>(linearBits > 0 ? linearBits : 16);
    sound.compressionID = linearBits > 0 && FormatOfCodec(codec.codec_id, false) != 0 ? 0 : -2;
    // The whole part of the fixed-point rate has 16 bits, so 96000 Hz is stored as 65535. The cast
    // to unsigned comes before the shift because 48000 << 16 exceeds a signed 32-bit value.
    sound.sampleRate = static_cast<UnsignedFixed>(std::clamp(codec.sample_rate, 0, 65535)) << 16;
    // Counts the atoms appended below, so it has to be set before the structure is copied out.
    sound.descSize = static_cast<SInt32>(sizeof sound + atoms.size());
    // Shrinks or grows the vector to exactly the structure, so that the atoms follow it directly,
    // where CodecOfDescription looks for them.
    description.resize(sizeof sound);
    std::memcpy(description.data(), &sound, sizeof sound);
    description.insert(description.end(), atoms.begin(), atoms.end());
    mediaType = SoundMediaType;
    return noErr;
}

} // namespace toolbox::quicktime
