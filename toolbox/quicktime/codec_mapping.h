// Sample descriptions and FFmpeg's codecs: which codec decodes a media's samples and with
// what parameters, and the description an imported stream gets.
//
// Video: the description's data format names the codec ('avc1', 'mp4v', 'jpeg'...); its
// width and height come from the image description, and the decoder's extra data from
// the extension atom the format keeps it in ('avcC', 'hvcC', 'av1C', 'vpcC', 'glbl', or
// the decoder-specific information inside 'esds'). Sound: the data format names the
// codec, the sound description gives channels and rate, and extra data comes from 'esds'
// or 'glbl', directly or inside the 'wave' extension. Formats outside the table map to
// no codec.
#pragma once

#include <toolbox/movies.h>

#include <vector>

struct AVCodecParameters;

namespace toolbox::quicktime {

// What a decoder needs to know of a description.
struct CodecChoice {
    int codecId = 0;                  // an AVCodecID; 0 (AV_CODEC_ID_NONE) when unknown
    int width = 0, height = 0;        // video
    int channels = 0, sampleRate = 0; // sound
    int bitsPerCodedSample = 0;
    std::vector<unsigned char> extraData; // the decoder's extra data, or empty
};

// The codec and parameters of a model description of a media type; badFileFormat when
// the description is too short, cantFindHandler when no codec decodes its format.
OSErr CodecOfDescription(OSType mediaType, const std::vector<unsigned char>& description,
                         CodecChoice& choice);

// The data format that names a codec in a description; 0 when it has none here.
OSType FormatOfCodec(int codecId, bool video);

// A model description for an FFmpeg stream's parameters (video: an image description
// with the extra data in the atom its format keeps it in; sound: a version 0 sound
// description with the extra data in 'glbl'); badFileFormat for other media.
OSErr DescriptionOfStream(const AVCodecParameters& codec, OSType& mediaType,
                          std::vector<unsigned char>& description);

} // namespace toolbox::quicktime
