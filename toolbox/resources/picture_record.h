// Picture records: building them around PNG bytes and decoding their image.
#pragma once

#include <toolbox/pictures.h>

#include <span>
#include <string>
#include <vector>

namespace toolbox::resources {

// True when bytes begin with the PNG signature.
bool HasPNGSignature(std::span<const unsigned char> bytes);

// Decodes a PNG stream into premultiplied ARGB pixels. False with a short reason in
// error when the stream is not a PNG, is damaged, or exceeds kPictureMaximumPixels.
bool DecodePNG(std::span<const unsigned char> png, PicturePixels& pixels, std::string& error);

// Builds the picture record (size, frame, PNG bytes) for a PNG stream, decoding it once
// to prove it sound. False with a reason when it cannot be decoded or is wider or
// taller than a 16-bit frame can say.
bool BuildPictureRecord(std::span<const unsigned char> png, std::vector<unsigned char>& record,
                        std::string& error);

} // namespace toolbox::resources
